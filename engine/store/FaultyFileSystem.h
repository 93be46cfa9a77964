// A file system for tests that passes every call to another one and makes
// chosen calls fail, the way a full disk or an I/O error would. Only the
// calls that change or flush the disk are counted and can fail (open, write,
// sync, close, rename, syncFolder, remove, makeFolders); reads of existing
// files fail only when told to with failReads().
//
// It can also play a power cut: after trackDurability(folder) it remembers,
// for the files of that folder, what a sudden loss of power would leave
// (the data of each file as of its last sync, the folder's entries as of its
// last syncFolder), and powerLoss() puts the real disk in that state.
// Calls may come from several threads.
#pragma once

#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/FileSystem.h"

namespace engine {

class FaultyFileSystem final : public FileSystem {
public:
    static constexpr std::size_t never = std::numeric_limits<std::size_t>::max();

    explicit FaultyFileSystem(std::shared_ptr<FileSystem> inner = FileSystem::real());

    // Makes the call with this index fail (indices count from 0 since
    // construction or the last resetCount()); only that one call.
    void failCall(std::size_t index) { failOnly_ = index; }
    // Makes every counted call from this index on fail (a full disk).
    void failFrom(std::size_t index) { failFrom_ = index; }
    // Makes the next `count` reads of existing files fail (all of them by default).
    void failReads(std::size_t count = never) { readFailures_ = count; }
    // Back to passing everything through; the count goes on.
    void heal();
    void resetCount() {
        std::lock_guard lock(mutex_);
        count_ = 0;
        log_.clear();
    }

    [[nodiscard]] std::size_t calls() const { return count_; }
    // The names of the counted calls, in order ("write", "rename" ...).
    [[nodiscard]] const std::vector<std::string>& log() const { return log_; }

    // What a power cut does to data that was written but not synced.
    enum class Unsynced {
        lost,     // the file holds what it held at its last sync (nothing if never synced)
        halfKept, // the first half of the unsynced bytes reached the disk
        kept,     // all of it reached the disk
    };
    // Passes no sync to the real disk: when a test plays power cuts itself,
    // real fsyncs only cost time.
    void skipRealSyncs() { skipRealSyncs_ = true; }
    // Starts following the files of `folder`; those there now count as
    // synced, data and entries.
    void trackDurability(const std::string& folder);
    // Rewrites the followed folder as a power cut now would leave it: the
    // entries as of the folder's last sync (or, with `entriesKept`, as they
    // are), each file's data as `unsynced` says. Then heals, and the files
    // count as synced again.
    void powerLoss(Unsynced unsynced, bool entriesKept);

    ReadResult readFile(const std::string& path, std::size_t maxBytes) override;
    bool isFile(const std::string& path) override { return inner_->isFile(path); }
    bool isFolder(const std::string& path) override { return inner_->isFolder(path); }
    bool exists(const std::string& path) override { return inner_->exists(path); }
    Handle openForWrite(const std::string& path) override;
    // A failing write leaves the first half of the data behind, as a disk
    // that fills up in the middle of a write does.
    bool write(Handle file, std::string_view data) override;
    bool sync(Handle file) override;
    bool close(Handle file) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool syncFolder(const std::string& path) override;
    bool remove(const std::string& path) override;
    bool makeFolders(const std::string& path) override;

private:
    // Counts a call and says whether it is to fail.
    bool fails(const char* name);

    struct Node {
        std::string data;                  // as the running system sees it
        std::optional<std::string> synced; // as of the last sync
    };
    [[nodiscard]] bool followed(const std::string& path) const;

    std::shared_ptr<FileSystem> inner_;
    std::mutex mutex_;
    std::size_t count_ = 0;
    std::size_t failOnly_ = never;
    std::size_t failFrom_ = never;
    std::size_t readFailures_ = 0;
    std::vector<std::string> log_;

    bool skipRealSyncs_ = false;
    std::string folder_;                                         // followed folder ("" when none)
    std::map<std::string, std::shared_ptr<Node>> entries_;       // path -> file, now
    std::map<std::string, std::shared_ptr<Node>> syncedEntries_; // path -> file, as of the last syncFolder
    std::map<Handle, std::shared_ptr<Node>> open_;
};

} // namespace engine
