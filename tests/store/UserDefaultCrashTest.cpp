// Kills a writing process at seeded moments and checks what the next one
// finds: the store must always open, holding exactly the values of the last
// acknowledged flush or of the one in flight. With batched syncs the sync
// rounds run on their own thread beside the writes, and are killed too.
#include "engine/store/UserDefault.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/store/PosixFileSystem.h"
#include "tests/store/StoreTestSupport.h"

using engine::FileSystem;
using engine::UserDefault;
namespace fs = std::filesystem;

namespace {

// Counts the moments at which the process may die (before each set, before
// and after each disk call, on any thread) and dies with SIGKILL at the
// chosen one.
class KillSwitch {
public:
    KillSwitch(long at, std::size_t partialBytes) : at_(at), partial_(partialBytes) {}
    void moment() {
        if (++count_ == at_) ::raise(SIGKILL);
    }
    // True for the one caller that takes the next moment as the last: it
    // does its part of a write and then dies with die().
    [[nodiscard]] bool claimTheEnd() {
        long expected = at_ - 1;
        return count_.compare_exchange_strong(expected, at_);
    }
    [[noreturn]] static void die() {
        ::raise(SIGKILL);
        std::abort();
    }
    [[nodiscard]] std::size_t partialBytes() const { return partial_; }

private:
    long at_;
    std::atomic<long> count_ = 0;
    std::size_t partial_;
};

// The real file system, with a kill switch around every call that changes the
// disk. A write chosen to be the last one leaves a seeded part of its data.
class DyingFileSystem final : public FileSystem {
public:
    explicit DyingFileSystem(KillSwitch& kill) : kill_(kill) {}

private:
    template <typename F> auto around(F call) {
        kill_.moment();
        auto result = call();
        kill_.moment();
        return result;
    }

public:
    ReadResult readFile(const std::string& p, std::size_t max) override { return real_.readFile(p, max); }
    bool isFile(const std::string& p) override { return real_.isFile(p); }
    bool isFolder(const std::string& p) override { return real_.isFolder(p); }
    bool exists(const std::string& p) override { return real_.exists(p); }
    Handle openForWrite(const std::string& p) override {
        return around([&] { return real_.openForWrite(p); });
    }
    bool write(Handle f, std::string_view data) override {
        if (kill_.claimTheEnd()) {
            (void)real_.write(f, data.substr(0, kill_.partialBytes() % (data.size() + 1)));
            KillSwitch::die();
        }
        return around([&] { return real_.write(f, data); });
    }
    bool sync(Handle f) override {
        return around([&] { return real_.sync(f); });
    }
    bool close(Handle f) override {
        return around([&] { return real_.close(f); });
    }
    bool rename(const std::string& a, const std::string& b) override {
        return around([&] { return real_.rename(a, b); });
    }
    bool syncFolder(const std::string& p) override {
        return around([&] { return real_.syncFolder(p); });
    }
    bool remove(const std::string& p) override {
        return around([&] { return real_.remove(p); });
    }
    bool makeFolders(const std::string& p) override {
        return around([&] { return real_.makeFolders(p); });
    }

private:
    KillSwitch& kill_;
    engine::PosixFileSystem real_;
};

struct Step {
    bool flush = false;
    std::string key;
    UserDefault::Value value;
};

std::vector<Step> makePlan(std::mt19937_64& rng, int flushes, int keys) {
    std::vector<Step> plan;
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int f = 0; f < flushes; ++f) {
        for (int n = pick(1, 6); n > 0; --n) {
            Step s;
            s.key = "k" + std::to_string(pick(0, keys - 1));
            switch (pick(0, 4)) {
            case 0:
                s.value = pick(0, 1) == 1;
                break;
            case 1:
                s.value = pick(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
                break;
            case 2:
                s.value = static_cast<float>(pick(-100000, 100000)) / 64.0f;
                break;
            case 3:
                s.value = static_cast<double>(pick(-1000000, 1000000)) / 3.0;
                break;
            default: {
                std::string text;
                for (int i = pick(0, 40); i > 0; --i)
                    text += static_cast<char>(pick(0, 127));
                s.value = std::move(text);
            }
            }
            plan.push_back(std::move(s));
        }
        plan.push_back(Step{true, {}, {}});
    }
    return plan;
}

void apply(UserDefault& store, const Step& step) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                store.setBoolForKey(step.key, v);
            else if constexpr (std::is_same_v<T, int>)
                store.setIntegerForKey(step.key, v);
            else if constexpr (std::is_same_v<T, float>)
                store.setFloatForKey(step.key, v);
            else if constexpr (std::is_same_v<T, double>)
                store.setDoubleForKey(step.key, v);
            else
                store.setStringForKey(step.key, v);
        },
        step.value);
}

// Runs the plan until the kill switch fires; writes the index of every
// acknowledged flush to `ack`; a batched store ends a frame after each
// flush. Never returns.
[[noreturn]] void runChild(const std::string& path, UserDefault::Durability durability,
                           const UserDefault::Map& expectedStart, const std::vector<Step>& plan, long killAt,
                           std::size_t partial, int ack) {
    engine::Trace::detachAll();
    KillSwitch kill(killAt, partial);
    UserDefault store(path, std::make_shared<DyingFileSystem>(kill), durability);
    if (store.values() != expectedStart) ::_exit(2);
    std::uint32_t flushIndex = 0;
    for (const Step& step : plan) {
        if (step.flush) {
            if (!store.flush()) ::_exit(3);
            if (::write(ack, &flushIndex, sizeof flushIndex) != sizeof flushIndex) ::_exit(4);
            ++flushIndex;
            store.endFrame();
        } else {
            kill.moment();
            apply(store, step);
        }
    }
    ::_exit(0);
}

struct KillFigures {
    int kills = 0, inFlightSeen = 0, openedFromBackup = 0, flushesAcknowledged = 0;
};

class UserDefaultCrashTest : public storetest::StoreTest {
protected:
    void killRounds(UserDefault::Durability durability, std::uint64_t seed, int rounds, KillFigures& figures);
    static constexpr int kRounds = 200;
};

void UserDefaultCrashTest::killRounds(UserDefault::Durability durability, std::uint64_t seed, int rounds,
                                      KillFigures& figures) {
    constexpr int kFlushesPerRound = 20;
    const std::string path = this->path("UserDefault.xml");
    std::mt19937_64 rng(seed);
    // About two moments per disk call: seven calls a flush when each is
    // synced; four a flush and six a round when batched, where a frame whose
    // round is still running starts none. Most kills land inside a flush or
    // a round.
    const long momentsPerFlush = durability == UserDefault::Durability::eachFlush ? 13 : 11;

    UserDefault::Map onDisk; // what the last check found
    int& kills = figures.kills;
    int& inFlightSeen = figures.inFlightSeen;
    int& openedFromBackup = figures.openedFromBackup;
    int& flushesAcknowledged = figures.flushesAcknowledged;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<Step> plan = makePlan(rng, kFlushesPerRound, 24);
        const long moments = static_cast<long>(plan.size()) + momentsPerFlush * kFlushesPerRound;
        const long killAt = std::uniform_int_distribution<long>(1, moments)(rng);
        const std::size_t partial = rng();

        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFds[0]);
            runChild(path, durability, onDisk, plan, killAt, partial, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        long acknowledged = -1;
        std::uint32_t index = 0;
        while (::read(pipeFds[0], &index, sizeof index) == sizeof index)
            acknowledged = index;
        ::close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "child status " << status << " (exit 2: wrong start values, 3: flush failed)";
        kills += killed;
        flushesAcknowledged += static_cast<int>(acknowledged + 1);

        // The values after each flush of the plan, starting from what was on disk.
        std::vector<UserDefault::Map> after;
        UserDefault::Map current = onDisk;
        for (const Step& step : plan) {
            if (step.flush)
                after.push_back(current);
            else
                current[step.key] = step.value;
        }
        const UserDefault::Map& lastAcknowledged = acknowledged < 0 ? onDisk : after[acknowledged];
        const UserDefault::Map* inFlight =
            acknowledged + 1 < static_cast<long>(after.size()) ? &after[acknowledged + 1] : nullptr;

        trace_.records.clear();
        UserDefault reopened(path);
        const bool isAcknowledged = reopened.values() == lastAcknowledged;
        const bool isInFlight = inFlight && reopened.values() == *inFlight;
        ASSERT_TRUE(isAcknowledged || isInFlight) << "acknowledged flush " << acknowledged;
        inFlightSeen += !isAcknowledged;
        openedFromBackup += reopened.openedFrom() == UserDefault::Source::backup;
        // A crash may leave the file missing for a moment, never broken.
        ASSERT_FALSE(fs::exists(reopened.corruptPath()));
        ASSERT_FALSE(fs::exists(reopened.backupPath() + ".corrupt"));
        for (const auto& e : traced("store.error"))
            EXPECT_EQ(e.get("reason"), "missing");
        onDisk = reopened.values();
    }
}

TEST_F(UserDefaultCrashTest, KilledWriterAlwaysLeavesTheAcknowledgedOrTheInFlightValues) {
    KillFigures figures;
    killRounds(UserDefault::Durability::eachFlush, 20261222, kRounds, figures);
    const auto [kills, inFlightSeen, openedFromBackup, flushesAcknowledged] = figures;
    // The seeds reach every kind of moment: kills, flushes caught half-way
    // through, and the gap between the two renames.
    EXPECT_GT(kills, kRounds * 9 / 10);
    EXPECT_GT(flushesAcknowledged, 1000);
    EXPECT_GT(inFlightSeen, 0);
    EXPECT_GT(openedFromBackup, 0);
    RecordProperty("kills", kills);
    RecordProperty("flushes", flushesAcknowledged);
    RecordProperty("in_flight_kept", inFlightSeen);
    RecordProperty("opened_from_backup", openedFromBackup);
}

// Batched: a flush is one rename, so a killed writer never leaves the file
// missing, and the backup is never needed.
TEST_F(UserDefaultCrashTest, KilledBatchedWriterKeepsEveryReturnedFlush) {
    KillFigures figures;
    killRounds(UserDefault::Durability::batched, 20261225, 250, figures);
    EXPECT_GE(figures.kills, 200);
    EXPECT_GT(figures.flushesAcknowledged, 1000);
    EXPECT_GT(figures.inFlightSeen, 0);
    EXPECT_EQ(figures.openedFromBackup, 0);
    RecordProperty("kills", figures.kills);
    RecordProperty("flushes", figures.flushesAcknowledged);
    RecordProperty("in_flight_kept", figures.inFlightSeen);
}

} // namespace
