// A file system for tests that passes every call to another one and makes
// chosen calls fail, the way a full disk or an I/O error would. Only the
// calls that change or flush the disk are counted and can fail (open, write,
// sync, close, rename, syncFolder, remove, makeFolders); reads of existing
// files fail only when told to with failReads().
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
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
        count_ = 0;
        log_.clear();
    }

    [[nodiscard]] std::size_t calls() const { return count_; }
    // The names of the counted calls, in order ("write", "rename" ...).
    [[nodiscard]] const std::vector<std::string>& log() const { return log_; }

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

    std::shared_ptr<FileSystem> inner_;
    std::size_t count_ = 0;
    std::size_t failOnly_ = never;
    std::size_t failFrom_ = never;
    std::size_t readFailures_ = 0;
    std::vector<std::string> log_;
};

} // namespace engine
