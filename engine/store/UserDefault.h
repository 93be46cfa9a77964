// The settings store: a persistent, typed key-value map in one file of the
// writable folder.
//
// Reads of absent keys give false, 0, 0.0 and "" (a read never writes).
// flush() replaces the file atomically and keeps the previous good file as one
// generation back, so a crash at any moment leaves the old or the new content,
// and a corrupt file falls back to the last good copy (empty only when there is
// none). A failing flush keeps the values in memory and the old file on disk.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "engine/store/FileSystem.h"

namespace engine {

class UserDefault {
public:
    using Value = std::variant<bool, std::int64_t, double, std::string>;

    // Opens (or creates on first flush) the store at `path`; file access goes
    // through `fs` (the real file system when null).
    explicit UserDefault(std::string path, std::shared_ptr<FileSystem> fs = nullptr);

    [[nodiscard]] bool getBoolForKey(std::string_view key, bool defaultValue = false) const;
    [[nodiscard]] int getIntegerForKey(std::string_view key, int defaultValue = 0) const;
    [[nodiscard]] float getFloatForKey(std::string_view key, float defaultValue = 0.0f) const;
    [[nodiscard]] double getDoubleForKey(std::string_view key, double defaultValue = 0.0) const;
    [[nodiscard]] std::string getStringForKey(std::string_view key, std::string_view defaultValue = {}) const;

    void setBoolForKey(std::string_view key, bool value);
    void setIntegerForKey(std::string_view key, int value);
    void setFloatForKey(std::string_view key, float value);
    void setDoubleForKey(std::string_view key, double value);
    void setStringForKey(std::string_view key, std::string_view value);

    // Writes every value to disk; false when the write failed (the values stay
    // in memory and the next good flush writes them all).
    bool flush();

    [[nodiscard]] bool hasKey(std::string_view key) const;
    [[nodiscard]] const std::map<std::string, Value, std::less<>>& values() const { return values_; }
    [[nodiscard]] const std::string& path() const { return path_; }

    // The process-wide store, opened in FileUtils' writable folder on first use.
    [[nodiscard]] static UserDefault& instance();
    static void setInstance(std::unique_ptr<UserDefault> store);
    // Closes the process-wide store; the next instance() reopens it.
    static void destroyInstance();

private:
    void load();

    std::string path_;
    std::shared_ptr<FileSystem> fs_;
    std::map<std::string, Value, std::less<>> values_;
    bool reportedFailure_ = false;
};

} // namespace engine
