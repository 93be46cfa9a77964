// The settings store: a persistent, typed key-value map in one file of the
// writable folder ("UserDefault.xml", written by SettingsCodec).
//
// A read of an absent key gives the default (false, 0, 0.0, ""); a key stored
// with another type converts as its text would (see the getters). Every set
// traces "store.set" (key, type, value) and stays in memory until flush(). A
// key or string that is not valid UTF-8 is refused (traced, nothing stored),
// so the file always is what its header says.
//
// flush() replaces the file atomically, so a crash at any moment leaves the
// old or the new content. How it guards against a power cut is the store's
// Durability: each flush fsynced (the file it replaces kept as `path`.bak,
// one generation back), or fsyncs batched off the calling thread (the last
// synced version kept as `path`.bak until the next one is synced). A file
// found corrupt on opening (it fails its checksum, is not a regular file, is
// too large) is moved aside to `path`.corrupt and the store opens the backup
// instead, empty only when there is none. A file that exists but cannot be
// read is never touched: the session's values stay in memory and a later
// launch that can read it finds it as it was. Each of these is traced once as
// "store.error" (file, reason, fallback), which the runners say on stderr. A failing flush leaves
// the old content on disk, keeps the values in memory, traces "store.error"
// once until a flush succeeds again, and the next good flush writes them all;
// a good one traces "file.write".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Threading.h"
#include "engine/store/FileSystem.h"
#include "engine/store/SettingsCodec.h"

namespace engine {

class UserDefault {
public:
    using Value = SettingsValue;
    using Map = SettingsMap;

    // Larger files are refused when read and never written.
    static constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;
    // The name of the process-wide store's file in the writable folder.
    static constexpr const char* kFileName = "UserDefault.xml";

    // Where the values came from when the store was opened.
    enum class Source { none, file, backup };

    // What a flush promises once it returns.
    enum class Durability {
        // The new file and the folder entry are fsynced: it survives a power
        // cut (two fsyncs and two renames a flush).
        eachFlush,
        // The file is replaced, which survives a kill of the process; a sync
        // round makes it survive a power cut. endFrame() starts at most one
        // round, on a worker thread, when something was flushed since the
        // last; syncNow() runs one at once. After a power cut the store opens
        // the newest complete version, no older than the last round.
        batched,
    };

    // Why the values reach no file for now.
    enum class MemoryOnly {
        no,
        noFolder,     // the writable folder is not known yet; they go to its file once it is
        unreadable,   // the file (or its backup) exists but cannot be read; it is left as it is
        flushFailing, // the disk refuses the writes; each flush tries again
    };

    // Opens the store at `path` (the file is created on the first flush); file
    // access goes through `fs` (the real file system when null).
    explicit UserDefault(std::string path, std::shared_ptr<FileSystem> fs = nullptr,
                         Durability durability = Durability::eachFlush);
    // A store with no file yet: values stay in memory until place().
    [[nodiscard]] static std::unique_ptr<UserDefault> unplaced(std::shared_ptr<FileSystem> fs = nullptr,
                                                               Durability durability = Durability::batched);
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;
    // Makes what was flushed durable before the store goes.
    ~UserDefault();

    // Numbers and booleans convert into each other (true is 1, non-zero is
    // true, a float is truncated into the int range, NaN gives the default);
    // a string converts when it is exactly such a number or "true"/"false".
    [[nodiscard]] bool getBoolForKey(std::string_view key, bool defaultValue = false) const;
    [[nodiscard]] int getIntegerForKey(std::string_view key, int defaultValue = 0) const;
    [[nodiscard]] float getFloatForKey(std::string_view key, float defaultValue = 0.0f) const;
    [[nodiscard]] double getDoubleForKey(std::string_view key, double defaultValue = 0.0) const;
    // Numbers read as their shortest exact text, booleans as "true"/"false".
    [[nodiscard]] std::string getStringForKey(std::string_view key, std::string_view defaultValue = {}) const;

    void setBoolForKey(std::string_view key, bool value);
    void setIntegerForKey(std::string_view key, int value);
    void setFloatForKey(std::string_view key, float value);
    void setDoubleForKey(std::string_view key, double value);
    void setStringForKey(std::string_view key, std::string_view value);

    // Writes every value to disk; true when the file holds them (also when
    // nothing changed since the last good flush), false while memoryOnly().
    bool flush();

    // Once per frame (batched): collects the outcome of the last sync round
    // and starts the next when something was flushed since.
    void endFrame();
    // Makes everything flushed so far durable before it returns (the app
    // goes to the background or quits); true when it is.
    bool syncNow();
    // Waits for the round in flight, if any, and collects its outcome.
    void waitForSync();
    // Sync rounds on a thread of their own (Worker) or inside endFrame() and
    // syncNow() (Inline); the build's choice unless set before the first round.
    void setSyncThreading(Threading threading) { syncThreading_ = threading; }
    // The number of good flushes so far and, of those, the newest made durable.
    [[nodiscard]] std::uint64_t flushCount() const { return flushed_; }
    [[nodiscard]] std::uint64_t syncedFlushCount() const { return synced_; }

    // Gives an unplaced store its file: opens it and lays the values set so
    // far over what it holds, then flushes them.
    void place(std::string path);

    [[nodiscard]] bool hasKey(std::string_view key) const;
    [[nodiscard]] const Map& values() const { return values_; }
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] std::string backupPath() const { return path_ + ".bak"; }
    [[nodiscard]] std::string corruptPath() const { return path_ + ".corrupt"; }
    [[nodiscard]] Source openedFrom() const { return source_; }
    [[nodiscard]] Durability durability() const { return durability_; }
    // True when some value was set after the last good flush.
    [[nodiscard]] bool hasUnsavedChanges() const { return !inSync_; }
    // Whether, and why, the values live only in memory for now; the reason
    // is one line for a person ("" when they reach the file).
    [[nodiscard]] MemoryOnly memoryOnly() const { return memoryOnly_; }
    [[nodiscard]] const std::string& memoryOnlyReason() const { return memoryReason_; }

    // The process-wide store, in FileUtils' writable folder, with batched
    // syncs. Before that folder is set it keeps its values in memory; when it
    // is set (or changes) the store moves there, keeping what was set.
    [[nodiscard]] static UserDefault& instance();
    static void setInstance(std::unique_ptr<UserDefault> store);
    // Closes the process-wide store (without flushing); the next instance() reopens it.
    static void destroyInstance();
    // Moves the process-wide store, if open, to FileUtils' writable folder.
    static void writableFolderChanged();
    // endFrame() / syncNow() of the process-wide store, when there is one.
    static void instanceEndFrame();
    static void syncInstance();

private:
    class Syncer;
    struct Unplaced {};
    UserDefault(Unplaced, std::shared_ptr<FileSystem> fs, Durability durability);

    void open();
    void set(std::string_view key, Value value);
    // Moves a corrupt file out of the way so the next flush can take its place.
    void moveAside(const std::string& file);
    bool flushFailed(std::string_view reason);
    bool flushEach(const std::string& data);
    bool flushBatched(const std::string& data);
    void goMemoryOnly(MemoryOnly why, std::string reason);
    // Takes the outcome of the last round (waiting for it if asked) and says a failure once.
    void collect(bool wait);

    std::string path_;
    std::shared_ptr<FileSystem> fs_;
    Durability durability_;
    Map values_;
    Source source_ = Source::none;
    bool inSync_ = true;      // the file holds exactly values_
    bool fileIsGood_ = false; // the file at path_ is a good copy worth keeping as backup
    bool reportedFailure_ = false;
    bool reportedSyncFailure_ = false;
    bool followsFolder_ = false; // instance() moves it with the writable folder
    MemoryOnly memoryOnly_ = MemoryOnly::no;
    std::string memoryReason_;

    // Batched syncs: the bytes of the newest flush, and flush counts.
    std::shared_ptr<const std::string> latest_;
    std::string unprotected_; // a good file found on opening that no synced backup holds yet
    std::uint64_t flushed_ = 0;
    std::uint64_t synced_ = 0;
    std::unique_ptr<Syncer> syncer_;
    Threading syncThreading_ = kBuildThreading;
};

} // namespace engine
