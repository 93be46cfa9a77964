#include "engine/store/UserDefault.h"

#include "engine/base/Chars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/Trace.h"
#include "engine/resources/Utf8.h"

namespace engine {

namespace {

std::unique_ptr<UserDefault>& slot() {
    static std::unique_ptr<UserDefault> instance;
    return instance;
}

template <typename T> bool parseWhole(std::string_view text, T& out) {
    const auto [end, ec] = fromChars(text.data(), text.data() + text.size(), out);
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
    std::string bytes;              // the file as read, when good
    std::vector<std::string> notes; // what was mended while reading
};

Attempt readStore(FileSystem& fs, const std::string& path) {
    auto read = fs.readFile(path, UserDefault::kMaxFileBytes);
    // A read error may pass; opening without the file would lose it at the next flush.
    for (int retry = 0; retry < 2 && read.status == FileSystem::ReadStatus::failed; ++retry)
        read = fs.readFile(path, UserDefault::kMaxFileBytes);
    using S = FileSystem::ReadStatus;
    switch (read.status) {
    case S::missing:
        return {Attempt::Outcome::missing, {}, "missing", {}, {}};
    case S::failed:
        return {Attempt::Outcome::unreadable, {}, "unreadable", {}, {}};
    case S::notAFile:
    case S::tooLarge:
        return {Attempt::Outcome::corrupt, {}, describe(read.status), {}, {}};
    case S::ok:
        break;
    }
    auto decoded = SettingsCodec::decode(read.data);
    if (!decoded.ok) return {Attempt::Outcome::corrupt, {}, std::move(decoded.error), {}, {}};
    return {Attempt::Outcome::good,
            std::move(decoded.values),
            {},
            std::move(read.data),
            std::move(decoded.notes)};
}

// Says a problem once, on the trace; the runners say each one on stderr.
void traceProblem(const std::string& path, std::string_view reason, std::string_view fallback) {
    Trace::line("store.error")
        .str("file", FileUtils::instance().traceName(path))
        .str("reason", reason)
        .str("fallback", fallback);
}

std::string joined(const std::vector<std::string>& notes) {
    std::string out;
    for (const auto& n : notes)
        out += (out.empty() ? "" : "; ") + n;
    return out;
}

} // namespace

// Sync rounds of a batched store, one at a time, on a thread of their own
// (started with the first round). A round writes the newest flushed bytes as
// a fresh backup, fsyncs it, renames it over the old backup and fsyncs the
// folder: the backup is always a complete synced version, whatever the main
// file holds after a power cut. The main thread never touches the backup and
// the worker never touches the main file. Inline, each round runs at once
// inside start(), on the main thread.
class UserDefault::Syncer {
public:
    struct Job {
        std::shared_ptr<const std::string> data;
        std::uint64_t flush = 0; // the flush whose bytes these are
        std::string backup;
        std::string folder;
    };
    struct Outcome {
        std::uint64_t flush = 0;
        bool ok = false;
        std::string reason;
    };

    Syncer(std::shared_ptr<FileSystem> fs, Threading threading) : fs_(std::move(fs)), threading_(threading) {}
    Syncer(const Syncer&) = delete;
    Syncer& operator=(const Syncer&) = delete;
    // Finishes the round in flight.
    ~Syncer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    static Outcome run(FileSystem& fs, const Job& job) {
        const std::string tmp = job.backup + ".tmp";
        if (!fs.writeFileDurably(tmp, *job.data)) return {job.flush, false, "sync: cannot write the backup"};
        if (!fs.rename(tmp, job.backup)) {
            fs.remove(tmp);
            return {job.flush, false, "sync: cannot replace the backup"};
        }
        if (!fs.syncFolder(job.folder)) return {job.flush, false, "sync: cannot sync the folder"};
        return {job.flush, true, {}};
    }

    [[nodiscard]] bool busy() {
        std::lock_guard lock(mutex_);
        return job_.has_value();
    }
    void start(Job job) {
        if (threading_ == Threading::Inline) {
            Outcome outcome = run(*fs_, job);
            std::lock_guard lock(mutex_);
            done_ = std::move(outcome);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            job_ = std::move(job);
            if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
        }
        changed_.notify_all();
    }
    // The outcome of the last round, once it is done.
    std::optional<Outcome> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(done_, std::nullopt);
    }
    std::optional<Outcome> wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !job_; });
        return std::exchange(done_, std::nullopt);
    }

private:
    void loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stop_ || job_; });
            if (!job_) return; // stopped with nothing left to do
            const Job job = *job_;
            lock.unlock();
            Outcome outcome = run(*fs_, job);
            lock.lock();
            done_ = std::move(outcome);
            job_.reset();
            changed_.notify_all();
        }
    }

    std::shared_ptr<FileSystem> fs_;
    const Threading threading_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Job> job_; // set from start() until the round is done
    std::optional<Outcome> done_;
    bool stop_ = false;
    std::thread thread_;
};

UserDefault::UserDefault(std::string path, std::shared_ptr<FileSystem> fs, Durability durability)
    : path_(std::move(path)), fs_(fs ? std::move(fs) : FileSystem::real()), durability_(durability) {
    open();
}

UserDefault::UserDefault(Unplaced, std::shared_ptr<FileSystem> fs, Durability durability)
    : fs_(fs ? std::move(fs) : FileSystem::real()), durability_(durability) {
    memoryOnly_ = MemoryOnly::noFolder;
    memoryReason_ = "no writable folder yet; the settings stay in memory until it is known";
}

std::unique_ptr<UserDefault> UserDefault::unplaced(std::shared_ptr<FileSystem> fs, Durability durability) {
    return std::unique_ptr<UserDefault>(new UserDefault(Unplaced{}, std::move(fs), durability));
}

UserDefault::~UserDefault() {
    if (durability_ != Durability::batched || !latest_) return;
    if (syncer_) {
        if (auto outcome = syncer_->wait(); outcome && outcome->ok)
            synced_ = std::max(synced_, outcome->flush);
    }
    if (synced_ < flushed_)
        (void)Syncer::run(*fs_, {latest_, flushed_, backupPath(), FileSystem::folderOf(path_)});
}

void UserDefault::goMemoryOnly(MemoryOnly why, std::string reason) {
    memoryOnly_ = why;
    memoryReason_ = std::move(reason);
}

void UserDefault::open() {
    using O = Attempt::Outcome;
    const std::string backup = backupPath();
    Attempt main = readStore(*fs_, path_);
    if (main.outcome == O::unreadable) {
        // Never replaced: the player's saves are in it, and a later launch
        // that can read it gets them back. The backup stands in meanwhile.
        Attempt older = readStore(*fs_, backup);
        if (older.outcome == O::good) {
            values_ = std::move(older.values);
            source_ = Source::backup;
        }
        inSync_ = true;
        goMemoryOnly(MemoryOnly::unreadable, "the settings file cannot be read; it is left as it is and this "
                                             "session's settings stay in memory");
        traceProblem(path_, "unreadable; left as it is for a later run", "memory");
        return;
    }
    if (main.outcome == O::good) {
        values_ = std::move(main.values);
        source_ = Source::file;
        fileIsGood_ = true;
        inSync_ = main.notes.empty(); // mended values are written back at the next flush
        if (!main.notes.empty()) traceProblem(path_, joined(main.notes), "replaced");
        if (durability_ == Durability::batched) {
            // A batched flush replaces the file without keeping it; until a
            // synced backup holds the same bytes, it may be the only durable copy.
            auto copy = fs_->readFile(backup, kMaxFileBytes);
            if (copy.status != FileSystem::ReadStatus::ok || copy.data != main.bytes)
                unprotected_ = std::move(main.bytes);
        }
        return;
    }
    if (main.outcome == O::corrupt) moveAside(path_);

    Attempt older = readStore(*fs_, backup);
    if (older.outcome == O::good) {
        values_ = std::move(older.values);
        source_ = Source::backup;
        inSync_ = false; // the main file has to be written again
        traceProblem(path_, main.reason, "backup");
        if (!older.notes.empty()) traceProblem(backup, joined(older.notes), "replaced");
        return;
    }
    if (older.outcome == O::unreadable) {
        if (main.outcome != O::missing) traceProblem(path_, main.reason, "none");
        inSync_ = true;
        goMemoryOnly(MemoryOnly::unreadable,
                     "the settings backup cannot be read; it is left as it is and this "
                     "session's settings stay in memory");
        traceProblem(backup, "unreadable; left as it is for a later run", "memory");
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

void UserDefault::place(std::string path) {
    Map early = std::move(values_);
    values_.clear();
    path_ = std::move(path);
    memoryOnly_ = MemoryOnly::no;
    memoryReason_.clear();
    source_ = Source::none;
    inSync_ = true;
    fileIsGood_ = false;
    reportedFailure_ = false;
    unprotected_.clear();
    open();
    // What was set before the folder was known is newer than the file.
    for (auto& [key, value] : early)
        values_.insert_or_assign(key, std::move(value));
    if (!early.empty()) inSync_ = false;
    flush();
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
    const auto* text = std::get_if<std::string>(&value);
    if (!isValidUtf8(key) || (text && !isValidUtf8(*text))) {
        // The file says it is UTF-8; a value that is not would make it lie.
        Trace::line("store.error")
            .str("file", FileUtils::instance().traceName(path_))
            .str("key", repairUtf8(key))
            .str("reason",
                 std::string("set: the ") + (isValidUtf8(key) ? "value" : "key") + " is not valid UTF-8")
            .str("fallback", "refused");
        return;
    }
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
    goMemoryOnly(MemoryOnly::flushFailing, "the settings cannot be written (" + std::string(reason) +
                                               "); they stay in memory and each save tries again");
    return false;
}

bool UserDefault::flush() {
    if (memoryOnly_ == MemoryOnly::noFolder || memoryOnly_ == MemoryOnly::unreadable) return false;
    if (inSync_) return true;
    const std::string data = SettingsCodec::encode(values_);
    if (data.size() > kMaxFileBytes) return flushFailed("flush: too large to store");
    if (!(durability_ == Durability::eachFlush ? flushEach(data) : flushBatched(data))) return false;

    inSync_ = true;
    reportedFailure_ = false;
    if (memoryOnly_ == MemoryOnly::flushFailing) goMemoryOnly(MemoryOnly::no, {});
    ++flushed_;
    if (durability_ == Durability::eachFlush) synced_ = flushed_;
    Trace::line("file.write").str("path", FileUtils::instance().traceName(path_));
    return true;
}

bool UserDefault::flushEach(const std::string& data) {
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
    return fs_->syncFolder(FileSystem::folderOf(path_)) || flushFailed("flush: cannot sync the folder");
}

bool UserDefault::flushBatched(const std::string& data) {
    if (!unprotected_.empty()) {
        // The file found on opening may be the only durable copy of its
        // values: make it the synced backup before it is replaced.
        auto kept = std::make_shared<const std::string>(std::move(unprotected_));
        unprotected_.clear();
        const auto outcome = Syncer::run(*fs_, {kept, 0, backupPath(), FileSystem::folderOf(path_)});
        if (!outcome.ok) {
            unprotected_ = *kept;
            return flushFailed("flush: cannot keep the last good file");
        }
    }
    // No fsync: once renamed, the new file survives a kill of the process;
    // the next sync round makes it survive a power cut.
    const std::string tmp = path_ + ".tmp";
    const FileSystem::Handle file = fs_->openForWrite(tmp);
    if (file < 0) return flushFailed("flush: cannot write the new file");
    bool ok = fs_->write(file, data);
    ok = fs_->close(file) && ok;
    if (!ok) {
        fs_->remove(tmp);
        return flushFailed("flush: cannot write the new file");
    }
    if (!fs_->rename(tmp, path_)) {
        fs_->remove(tmp);
        return flushFailed("flush: cannot replace the file");
    }
    fileIsGood_ = true;
    latest_ = std::make_shared<const std::string>(data);
    return true;
}

void UserDefault::collect(bool wait) {
    if (!syncer_) return;
    std::optional<Syncer::Outcome> outcome = wait ? syncer_->wait() : syncer_->take();
    if (!outcome) return;
    if (outcome->ok) {
        synced_ = std::max(synced_, outcome->flush);
        reportedSyncFailure_ = false;
    } else if (!reportedSyncFailure_) {
        traceProblem(backupPath(), outcome->reason, "retried");
        reportedSyncFailure_ = true;
    }
}

void UserDefault::endFrame() {
    if (durability_ != Durability::batched || !latest_) return;
    collect(false);
    if (synced_ >= flushed_) return;
    if (!syncer_) syncer_ = std::make_unique<Syncer>(fs_, syncThreading_);
    if (syncer_->busy()) return;
    syncer_->start({latest_, flushed_, backupPath(), FileSystem::folderOf(path_)});
}

void UserDefault::waitForSync() {
    collect(true);
}

bool UserDefault::syncNow() {
    if (durability_ != Durability::batched || !latest_) return synced_ >= flushed_;
    waitForSync();
    if (synced_ < flushed_) {
        if (!syncer_) syncer_ = std::make_unique<Syncer>(fs_, syncThreading_);
        syncer_->start({latest_, flushed_, backupPath(), FileSystem::folderOf(path_)});
        waitForSync();
    }
    return synced_ >= flushed_;
}

UserDefault& UserDefault::instance() {
    auto& s = slot();
    const std::string& folder = FileUtils::instance().getWritablePath();
    if (s && s->followsFolder_ && !folder.empty() && s->path_ != folder + kFileName) {
        if (s->memoryOnly_ == MemoryOnly::noFolder)
            s->place(folder + kFileName);
        else
            s.reset(); // syncs what it flushed, then the store reopens in the new folder
    }
    if (!s) {
        // No file in the process's working folder: until the writable folder
        // is known, the values wait in memory.
        s = folder.empty() ? unplaced()
                           : std::make_unique<UserDefault>(folder + kFileName, nullptr, Durability::batched);
        s->followsFolder_ = true;
    }
    return *s;
}

void UserDefault::setInstance(std::unique_ptr<UserDefault> store) {
    slot() = std::move(store);
}

void UserDefault::destroyInstance() {
    slot().reset();
}

void UserDefault::writableFolderChanged() {
    if (slot() && slot()->followsFolder_) (void)instance();
}

void UserDefault::instanceEndFrame() {
    if (auto& s = slot()) s->endFrame();
}

void UserDefault::syncInstance() {
    if (auto& s = slot()) s->syncNow();
}

} // namespace engine
