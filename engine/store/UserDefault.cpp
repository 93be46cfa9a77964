#include "engine/store/UserDefault.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/base/FileUtils.h"
#include "engine/base/Trace.h"

namespace engine {

namespace {

std::unique_ptr<UserDefault>& slot() {
    static std::unique_ptr<UserDefault> instance;
    return instance;
}

template <typename T> bool parseWhole(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A stored value as a double, when it is a number or a boolean or a string
// that spells one.
std::optional<double> asNumber(const UserDefault::Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* d = std::get_if<double>(&v)) return *d;
    const auto& s = std::get<std::string>(v);
    if (s == "true") return 1.0;
    if (s == "false") return 0.0;
    double d = 0;
    if (parseWhole(s, d)) return d;
    return std::nullopt;
}

std::string describe(FileSystem::ReadStatus status) {
    switch (status) {
    case FileSystem::ReadStatus::missing:
        return "missing";
    case FileSystem::ReadStatus::notAFile:
        return "not a file";
    case FileSystem::ReadStatus::tooLarge:
        return "too large";
    case FileSystem::ReadStatus::failed:
        return "unreadable";
    case FileSystem::ReadStatus::ok:
        break;
    }
    return "ok";
}

struct Attempt {
    enum class Outcome { good, missing, corrupt, unreadable } outcome;
    SettingsMap values;
    std::string reason;
};

Attempt readStore(FileSystem& fs, const std::string& path) {
    auto read = fs.readFile(path, UserDefault::kMaxFileBytes);
    // A read error may pass; opening without the file would lose it at the next flush.
    for (int retry = 0; retry < 2 && read.status == FileSystem::ReadStatus::failed; ++retry)
        read = fs.readFile(path, UserDefault::kMaxFileBytes);
    using S = FileSystem::ReadStatus;
    switch (read.status) {
    case S::missing:
        return {Attempt::Outcome::missing, {}, "missing"};
    case S::failed:
        return {Attempt::Outcome::unreadable, {}, "unreadable"};
    case S::notAFile:
    case S::tooLarge:
        return {Attempt::Outcome::corrupt, {}, describe(read.status)};
    case S::ok:
        break;
    }
    auto decoded = SettingsCodec::decode(read.data);
    if (!decoded.ok) return {Attempt::Outcome::corrupt, {}, std::move(decoded.error)};
    return {Attempt::Outcome::good, std::move(decoded.values), {}};
}

void traceProblem(const std::string& path, std::string_view reason, std::string_view fallback) {
    Trace::line("store.error")
        .str("file", FileUtils::instance().traceName(path))
        .str("reason", reason)
        .str("fallback", fallback);
}

} // namespace

UserDefault::UserDefault(std::string path, std::shared_ptr<FileSystem> fs)
    : path_(std::move(path)), fs_(fs ? std::move(fs) : FileSystem::real()) {
    open();
}

void UserDefault::open() {
    using O = Attempt::Outcome;
    Attempt main = readStore(*fs_, path_);
    if (main.outcome == O::good) {
        values_ = std::move(main.values);
        source_ = Source::file;
        fileIsGood_ = true;
        inSync_ = true;
        return;
    }
    if (main.outcome == O::corrupt) moveAside(path_);

    const std::string backup = backupPath();
    Attempt older = readStore(*fs_, backup);
    if (older.outcome == O::good) {
        values_ = std::move(older.values);
        source_ = Source::backup;
        inSync_ = false; // the main file has to be written again
        traceProblem(path_, main.reason, "backup");
        return;
    }
    if (older.outcome == O::corrupt) {
        moveAside(backup);
        traceProblem(backup, older.reason, "none");
    }
    source_ = Source::none;
    // A fresh install has nothing to write; a broken file is replaced at the next flush.
    inSync_ = main.outcome == O::missing;
    if (main.outcome != O::missing) traceProblem(path_, main.reason, "empty");
}

void UserDefault::moveAside(const std::string& file) {
    const std::string aside = file + ".corrupt";
    fs_->remove(aside);
    if (!fs_->rename(file, aside)) fs_->remove(file);
}

bool UserDefault::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

bool UserDefault::getBoolForKey(std::string_view key, bool defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const auto n = asNumber(it->second);
    if (!n || std::isnan(*n)) return defaultValue;
    return *n != 0.0;
}

int UserDefault::getIntegerForKey(std::string_view key, int defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    const auto n = asNumber(it->second);
    if (!n || std::isnan(*n)) return defaultValue;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::trunc(std::clamp(*n, lo, hi)));
}

float UserDefault::getFloatForKey(std::string_view key, float defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    if (auto* s = std::get_if<std::string>(&it->second)) {
        // Parse as float directly so "0.1" reads as the nearest float, not a rounded double.
        float f = 0;
        if (parseWhole(*s, f)) return f;
    }
    const auto n = asNumber(it->second);
    return n ? static_cast<float>(*n) : defaultValue;
}

double UserDefault::getDoubleForKey(std::string_view key, double defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const auto n = asNumber(it->second);
    return n ? *n : defaultValue;
}

std::string UserDefault::getStringForKey(std::string_view key, std::string_view defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return SettingsCodec::formatNumber(it->second);
}

void UserDefault::set(std::string_view key, Value value) {
    {
        auto line = Trace::line("store.set");
        line.str("key", key).str("type", SettingsCodec::typeName(value));
        std::visit(
            [&line](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>)
                    line.boolean("value", v);
                else if constexpr (std::is_same_v<T, int>)
                    line.integer("value", v);
                else if constexpr (std::is_same_v<T, std::string>)
                    line.str("value", v);
                else
                    line.num("value", static_cast<double>(v));
            },
            value);
    }
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    inSync_ = false;
}

void UserDefault::setBoolForKey(std::string_view key, bool value) {
    set(key, value);
}
void UserDefault::setIntegerForKey(std::string_view key, int value) {
    set(key, value);
}
void UserDefault::setFloatForKey(std::string_view key, float value) {
    set(key, value);
}
void UserDefault::setDoubleForKey(std::string_view key, double value) {
    set(key, value);
}
void UserDefault::setStringForKey(std::string_view key, std::string_view value) {
    set(key, std::string(value));
}

bool UserDefault::flushFailed(std::string_view reason) {
    if (!reportedFailure_) traceProblem(path_, reason, "memory");
    reportedFailure_ = true;
    return false;
}

bool UserDefault::flush() {
    if (inSync_) return true;
    const std::string data = SettingsCodec::encode(values_);
    if (data.size() > kMaxFileBytes) return flushFailed("flush: too large to store");

    const std::string tmp = path_ + ".tmp";
    if (!fs_->writeFileDurably(tmp, data)) return flushFailed("flush: cannot write the new file");

    // The file being replaced becomes the backup; the rename keeps it whole,
    // and until the next rename the backup alone holds the last good content.
    const std::string backup = backupPath();
    bool backedUp = false;
    if (fileIsGood_ && fs_->exists(path_)) {
        if (!fs_->rename(path_, backup)) {
            fs_->remove(tmp);
            return flushFailed("flush: cannot keep the last good file");
        }
        backedUp = true;
    }
    if (!fs_->rename(tmp, path_)) {
        fs_->remove(tmp);
        // Put the old file back; if that fails too, opening finds it as the backup.
        if (backedUp && !fs_->rename(backup, path_)) fileIsGood_ = false;
        return flushFailed("flush: cannot replace the file");
    }
    fileIsGood_ = true;
    if (!fs_->syncFolder(FileSystem::folderOf(path_))) return flushFailed("flush: cannot sync the folder");

    inSync_ = true;
    reportedFailure_ = false;
    Trace::line("file.write").str("path", FileUtils::instance().traceName(path_));
    return true;
}

UserDefault& UserDefault::instance() {
    auto& s = slot();
    if (!s) s = std::make_unique<UserDefault>(FileUtils::instance().getWritablePath() + "UserDefault.xml");
    return *s;
}

void UserDefault::setInstance(std::unique_ptr<UserDefault> store) {
    slot() = std::move(store);
}

void UserDefault::destroyInstance() {
    slot().reset();
}

} // namespace engine
