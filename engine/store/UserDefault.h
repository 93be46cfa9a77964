// The settings store: a persistent, typed key-value map in one file of the
// writable folder ("UserDefault.xml", written by SettingsCodec).
//
// A read of an absent key gives the default (false, 0, 0.0, ""); a key stored
// with another type converts as its text would (see the getters). Every set
// traces "store.set" (key, type, value) and stays in memory until flush().
//
// flush() replaces the file atomically and keeps the file it replaces as
// `path`.bak, one generation back. So a crash at any moment leaves the old or
// the new content, and a file found corrupt on opening (it fails its
// checksum, cannot be read as a file, is too large) is moved aside to
// `path`.corrupt and the store opens the last good copy instead, empty only
// when there is none. A failing flush leaves the old content on disk, keeps
// the values in memory, traces "store.error" once until a flush succeeds
// again, and the next good flush writes them all; a good one traces
// "file.write".
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/store/FileSystem.h"
#include "engine/store/SettingsCodec.h"

namespace engine {

class UserDefault {
public:
    using Value = SettingsValue;
    using Map = SettingsMap;

    // Larger files are refused when read and never written.
    static constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;

    // Where the values came from when the store was opened.
    enum class Source { none, file, backup };

    // Opens the store at `path` (the file is created on the first flush); file
    // access goes through `fs` (the real file system when null).
    explicit UserDefault(std::string path, std::shared_ptr<FileSystem> fs = nullptr);
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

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
    // nothing changed since the last good flush).
    bool flush();

    [[nodiscard]] bool hasKey(std::string_view key) const;
    [[nodiscard]] const Map& values() const { return values_; }
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] std::string backupPath() const { return path_ + ".bak"; }
    [[nodiscard]] std::string corruptPath() const { return path_ + ".corrupt"; }
    [[nodiscard]] Source openedFrom() const { return source_; }
    // True when some value was set after the last good flush.
    [[nodiscard]] bool hasUnsavedChanges() const { return !inSync_; }

    // The process-wide store, opened in FileUtils' writable folder on first use.
    [[nodiscard]] static UserDefault& instance();
    static void setInstance(std::unique_ptr<UserDefault> store);
    // Closes the process-wide store (without flushing); the next instance() reopens it.
    static void destroyInstance();

private:
    void open();
    void set(std::string_view key, Value value);
    // Moves a corrupt file out of the way so the next flush can take its place.
    void moveAside(const std::string& file);
    bool flushFailed(std::string_view reason);

    std::string path_;
    std::shared_ptr<FileSystem> fs_;
    Map values_;
    Source source_ = Source::none;
    bool inSync_ = true;      // the file holds exactly values_
    bool fileIsGood_ = false; // the file at path_ is a good copy worth keeping as backup
    bool reportedFailure_ = false;
};

} // namespace engine
