// Batched syncs: a flush costs no fsync, a frame costs at most one sync
// round, and a power cut at any step leaves a complete version no older than
// the last round.
#include "engine/store/UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/store/FaultyFileSystem.h"
#include "tests/store/StoreTestSupport.h"

using engine::FaultyFileSystem;
using engine::SettingsCodec;
using engine::UserDefault;
using Durability = UserDefault::Durability;
using Unsynced = FaultyFileSystem::Unsynced;
namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

const UserDefault::Map kOlder = {{"PrvDate", 1012026}, {"isMusicOn", true}};
const UserDefault::Map kSaved = {{"HairStyle_4", true}, {"PrvDate", 22122026}, {"isMusicOn", false}};

std::size_t countOf(const std::vector<std::string>& log, std::string_view call) {
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), call));
}

class UserDefaultDurabilityTest : public storetest::StoreTest {
protected:
    [[nodiscard]] std::string store() const { return path("UserDefault.xml"); }

    void lay(const UserDefault::Map& main, const UserDefault::Map& backup) {
        for (const auto& entry : fs::directory_iterator(dir_))
            fs::remove_all(entry.path());
        storetest::writeBytes(store(), SettingsCodec::encode(main));
        storetest::writeBytes(store() + ".bak", SettingsCodec::encode(backup));
    }
};

TEST_F(UserDefaultDurabilityTest, FlushesCostNoFsyncAndAFrameOneRound) {
    auto disk = std::make_shared<FaultyFileSystem>();
    UserDefault s(store(), disk, Durability::batched);
    // A first launch: every write flushed, all inside one frame.
    for (int i = 0; i < 23; ++i) {
        s.setIntegerForKey("key" + std::to_string(i), i);
        ASSERT_TRUE(s.flush());
    }
    EXPECT_EQ(countOf(disk->log(), "sync") + countOf(disk->log(), "syncFolder"), 0u);
    EXPECT_EQ(countOf(disk->log(), "rename"), 23u);
    EXPECT_EQ(s.flushCount(), 23u);
    EXPECT_EQ(s.syncedFlushCount(), 0u);
    EXPECT_EQ(UserDefault(store()).values(), s.values()); // a kill now loses nothing

    disk->resetCount();
    s.endFrame();
    s.waitForSync();
    EXPECT_EQ(disk->log(),
              (std::vector<std::string>{"open", "write", "sync", "close", "rename", "syncFolder"}));
    EXPECT_EQ(s.syncedFlushCount(), 23u);
    EXPECT_EQ(storetest::readBytes(store() + ".bak"), storetest::readBytes(store()));

    // A frame with nothing flushed costs nothing; going to the background
    // syncs at once.
    disk->resetCount();
    s.endFrame();
    s.waitForSync();
    EXPECT_EQ(disk->calls(), 0u);
    s.setBoolForKey("late", true);
    ASSERT_TRUE(s.flush());
    EXPECT_TRUE(s.syncNow());
    EXPECT_EQ(s.syncedFlushCount(), 24u);
    EXPECT_EQ(countOf(disk->log(), "sync"), 1u);
    EXPECT_EQ(UserDefault(store() + ".bak").values(), s.values());
}

// A flush that finds a file no synced backup holds yet (left by a killed
// session, or one generation ahead of its backup) keeps it durable first.
TEST_F(UserDefaultDurabilityTest, AFileFoundUnsyncedIsKeptBeforeItIsReplaced) {
    lay(kSaved, kOlder);
    auto disk = std::make_shared<FaultyFileSystem>();
    UserDefault s(store(), disk, Durability::batched);
    s.setIntegerForKey("PrvDate", 3);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(storetest::readBytes(store() + ".bak"), SettingsCodec::encode(kSaved));
    EXPECT_EQ(countOf(disk->log(), "sync"), 1u);
    // Once it is, later flushes are cheap again.
    disk->resetCount();
    s.setIntegerForKey("PrvDate", 4);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(countOf(disk->log(), "sync"), 0u);
}

// Each call of a flush and of its sync round fails in turn: the file on disk
// is the old or the new version, whole; the values stay in memory; a failing
// round is said once and tried again; once the disk heals all is written.
TEST_F(UserDefaultDurabilityTest, AFailureAtEveryStepOfAFlushOrARoundLosesNothing) {
    // On the sync thread, and inline as a build without threads runs the rounds.
    for (const engine::Threading threading : {engine::Threading::Worker, engine::Threading::Inline}) {
        SCOPED_TRACE(threading == engine::Threading::Worker ? "worker" : "inline");
        UserDefault::Map next = kSaved;
        next["PrvDate"] = 5;
        next["SFXSound"] = 0.7f;
        std::size_t steps = 0;
        {
            lay(kSaved, kSaved);
            auto counting = std::make_shared<FaultyFileSystem>();
            UserDefault s(store(), counting, Durability::batched);
            s.setSyncThreading(threading);
            counting->resetCount();
            s.setIntegerForKey("PrvDate", 5);
            s.setFloatForKey("SFXSound", 0.7f);
            ASSERT_TRUE(s.flush());
            s.endFrame();
            s.waitForSync();
            steps = counting->calls();
            ASSERT_EQ(steps, 10u); // open write close rename | open write sync close rename syncFolder
        }
        for (std::size_t n = 0; n < steps; ++n) {
            lay(kSaved, kSaved);
            trace_.records.clear();
            auto disk = std::make_shared<FaultyFileSystem>();
            UserDefault s(store(), disk, Durability::batched);
            s.setSyncThreading(threading);
            disk->failCall(n);
            s.setIntegerForKey("PrvDate", 5);
            s.setFloatForKey("SFXSound", 0.7f);
            const bool flushed = s.flush();
            s.endFrame();
            s.waitForSync();
            SCOPED_TRACE("failing " + disk->log().at(n) + " (step " + std::to_string(n) + ")");
            EXPECT_EQ(flushed, n >= 4);
            EXPECT_EQ(s.memoryOnly(),
                      flushed ? UserDefault::MemoryOnly::no : UserDefault::MemoryOnly::flushFailing);
            EXPECT_EQ(s.syncedFlushCount(), 0u);
            EXPECT_EQ(traced("store.error").size(), 1u);
            const UserDefault::Map onDisk = UserDefault(store()).values();
            EXPECT_TRUE(onDisk == kSaved || onDisk == next);
            // Only a failing folder sync leaves the new backup in place.
            const UserDefault::Map backup = UserDefault(store() + ".bak").values();
            EXPECT_TRUE(backup == kSaved || (backup == next && disk->log().at(n) == "syncFolder"));
            EXPECT_FALSE(fs::exists(s.corruptPath()));
            EXPECT_EQ(s.values(), next);

            disk->heal();
            ASSERT_TRUE(s.flush());
            s.endFrame();
            s.waitForSync();
            EXPECT_EQ(s.syncedFlushCount(), s.flushCount());
            EXPECT_EQ(UserDefault(store()).values(), next);
            EXPECT_EQ(UserDefault(store() + ".bak").values(), next);
            EXPECT_EQ(traced("store.error").size(), 1u);
        }
    }
}

// A power cut after every disk call of a run of flushes and frames, with
// the unsynced data lost, torn or kept and the folder's unsynced entries
// undone or kept: the store opens a complete version no older than the last
// sync (never nothing), and the game goes on writing.
TEST_F(UserDefaultDurabilityTest, PowerCutAtEveryStepLeavesACompleteVersionNoOlderThanTheLastSync) {
    // The versions in order: what was on disk, then one per flush.
    std::vector<UserDefault::Map> versions{kSaved};
    const int kFlushes = 5;
    for (int f = 1; f <= kFlushes; ++f) {
        UserDefault::Map m = versions.back();
        m["BA_ThumbButtons" + std::to_string(f % 3)] = f;
        m["PrvDate"] = 22122026 + f;
        versions.push_back(std::move(m));
    }
    // Flushes 1, 3 and 5 end a frame; the round of the first frame is waited for.
    struct Run {
        std::size_t calls = 0;
        std::size_t synced = 0; // the newest version made durable before the cut
    };
    auto play = [&](Durability durability, std::size_t cut, FaultyFileSystem& disk) {
        Run run;
        UserDefault s(store(), std::shared_ptr<FaultyFileSystem>(&disk, [](FaultyFileSystem*) {}),
                      durability);
        disk.resetCount();
        disk.failFrom(cut);
        auto noteSynced = [&] {
            if (disk.calls() <= cut) run.synced = std::max<std::size_t>(run.synced, s.syncedFlushCount());
        };
        for (int f = 1; f <= kFlushes; ++f) {
            for (const auto& [k, v] : versions[f])
                if (versions[f - 1].count(k) == 0 || versions[f - 1].at(k) != v)
                    s.setIntegerForKey(k, std::get<int>(v));
            (void)s.flush();
            noteSynced();
            if (f % 2 == 1) {
                s.endFrame();
                s.waitForSync();
                noteSynced();
            }
        }
        run.calls = disk.calls();
        return run;
    };
    int cuts = 0, fromBackup = 0;
    for (const Durability durability : {Durability::eachFlush, Durability::batched}) {
        std::size_t total = 0;
        {
            lay(kSaved, kOlder);
            FaultyFileSystem disk;
            total = play(durability, FaultyFileSystem::never, disk).calls;
        }
        for (std::size_t cut = 0; cut <= total; ++cut) {
            for (const Unsynced unsynced : {Unsynced::lost, Unsynced::halfKept, Unsynced::kept}) {
                for (const bool entriesKept : {false, true}) {
                    SCOPED_TRACE((durability == Durability::batched ? "batched, cut after "s
                                                                    : "each flush, cut after "s) +
                                 std::to_string(cut) + " calls, data " +
                                 std::to_string(static_cast<int>(unsynced)) +
                                 (entriesKept ? ", entries kept" : ", entries undone"));
                    lay(kSaved, kOlder);
                    FaultyFileSystem disk;
                    disk.skipRealSyncs();
                    disk.trackDurability(dir_.string());
                    const Run run = play(durability, cut, disk);
                    disk.powerLoss(unsynced, entriesKept);
                    ++cuts;

                    trace_.records.clear();
                    auto fast = std::make_shared<FaultyFileSystem>();
                    fast->skipRealSyncs();
                    UserDefault after(store(), fast, Durability::batched);
                    ASSERT_NE(after.openedFrom(), UserDefault::Source::none);
                    fromBackup += after.openedFrom() == UserDefault::Source::backup;
                    const auto found = std::find(versions.begin(), versions.end(), after.values());
                    ASSERT_NE(found, versions.end()) << "not a version that was flushed";
                    EXPECT_GE(static_cast<std::size_t>(found - versions.begin()), run.synced);

                    after.setBoolForKey("goesOn", true);
                    ASSERT_TRUE(after.flush());
                    ASSERT_TRUE(after.syncNow());
                    EXPECT_TRUE(UserDefault(store()).getBoolForKey("goesOn"));
                }
            }
        }
    }
    EXPECT_GT(fromBackup, 0); // some cuts tore the main file
    RecordProperty("power_cuts", cuts);
}

} // namespace
