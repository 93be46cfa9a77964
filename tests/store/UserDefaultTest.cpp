/*
 * Drives a key-value settings store against real files in the fixture's folder and checks what
 * survives flushes, restarts, damage and disk faults. The data comes in three generations, kGen0,
 * kGen1 and gen2(), so the bytes of the main file and of its .bak tell which generation sits
 * where. Typically lay() puts a state on disk, a store object is built on it and flushed, and a
 * second object on the same path shows what a restart would find. Faults come from overwriting the
 * files or from a FaultyFileSystem given to the store, and reports are counted in the fixture's
 * trace records.
 */
#include "engine/store/UserDefault.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/store/FaultyFileSystem.h"
#include "tests/store/StoreTestSupport.h"

using engine::FaultyFileSystem;
using engine::SettingsCodec;
using engine::UserDefault;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// Picks the setter from the type the variant holds, so the store records the same type that the
// test data names. Tests rely on this when they compare values() or encoded bytes with the source
// map.
void put(UserDefault& store, const std::string& key, const UserDefault::Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The choice has to be made at compile time: with a plain if, every branch would be
            // compiled for every type, and a std::string does not convert to bool or int. The
            // final else takes what is left, here the strings.
            if constexpr (std::is_same_v<T, bool>)
                store.setBoolForKey(key, v);
            else if constexpr (std::is_same_v<T, int>)
                store.setIntegerForKey(key, v);
            else if constexpr (std::is_same_v<T, float>)
                store.setFloatForKey(key, v);
            else if constexpr (std::is_same_v<T, double>)
                store.setDoubleForKey(key, v);
            else
                store.setStringForKey(key, v);
        },
        value);
}

// Sets the given keys and removes none. Going from kGen0 to kGen1 to gen2() therefore ends in
// exactly the later map only because each one contains every key of the one before; keep that when
// changing the data.
void putAll(UserDefault& store, const UserDefault::Map& values) {
    for (const auto& [k, v] : values)
        put(store, k, v);
}

const UserDefault::Map kGen0 = {{"isMusicOn", true}, {"PrvDate", 1012026}};
// Both keys of kGen0 change value here, so the two generations differ in old entries as well as
// new ones. The time is a string because 1766400000000 does not fit a 32-bit int, whose maximum is
// 2147483647.
const UserDefault::Map kGen1 = {{"isMusicOn", false},
                                {"PrvDate", 22122026},
                                {"MusicSound", 0.1f},
                                {"HairStyle_4", true},
                                {"nextAdmobTime", "1766400000000"s}};
const std::string kFrameHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings format=\"1\">\n";
const std::string kFrameTail = "</settings>\n";

// kGen1 changed and grown, as the next flush would write it.
UserDefault::Map gen2() {
    // Works on a copy, so kGen1 stays usable as the expected old state. One value changes and two
    // keys are added, which makes 5 + 2 = 7 entries.
    UserDefault::Map m = kGen1;
    m["isMusicOn"] = true;
    m["SFXSound"] = 0.7f;
    m["BA_ThumbButtons3"] = 2;
    return m;
}

class UserDefaultTest : public storetest::StoreTest {
protected:
    [[nodiscard]] std::string store() const { return path("UserDefault.xml"); }

    // Puts the files of a store on disk as a flush would have left them.
    void lay(const UserDefault::Map* main, const UserDefault::Map* backup) {
        // Empties the folder first, so that .corrupt or .tmp leftovers of an earlier round cannot
        // satisfy or spoil a check. remove_all is needed because some rounds leave a folder with a
        // file inside.
        for (const auto& entry : fs::directory_iterator(dir_))
            fs::remove_all(entry.path());
        // A null pointer means that the file is absent, so lay(nullptr, nullptr) just leaves an
        // empty folder.
        if (main) storetest::writeBytes(store(), SettingsCodec::encode(*main));
        if (backup) storetest::writeBytes(store() + ".bak", SettingsCodec::encode(*backup));
    }
};

TEST_F(UserDefaultTest, AbsentKeysReadAsDefaultsAndReadingWritesNothing) {
    UserDefault s(store());
    EXPECT_EQ(s.openedFrom(), UserDefault::Source::none);
    EXPECT_FALSE(s.getBoolForKey("isGameLaunchFirstTime1"));
    EXPECT_TRUE(s.getBoolForKey("isGameLaunchFirstTime1", true));
    EXPECT_EQ(s.getIntegerForKey("SECOND_AFTER_AD"), 0);
    EXPECT_EQ(s.getIntegerForKey("SECOND_AFTER_AD", 60), 60);
    EXPECT_EQ(s.getFloatForKey("AdScale"), 0.0f);
    EXPECT_EQ(s.getFloatForKey("AdScale", 1.5f), 1.5f);
    EXPECT_EQ(s.getDoubleForKey("d"), 0.0);
    EXPECT_EQ(s.getStringForKey("nextAdmobTime"), "");
    EXPECT_EQ(s.getStringForKey("nextAdmobTime", "7"), "7");
    EXPECT_FALSE(s.hasKey("AdScale"));
    // With nothing set, a flush succeeds without creating a file. The two checks below also show
    // that a missing store is a normal start and not a reported error.
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_TRUE(trace_.records.empty());
}

TEST_F(UserDefaultTest, FlushedValuesSurviveARestartAndUnflushedOnesDoNot) {
    {
        UserDefault s(store());
        putAll(s, kGen1);
        s.setIntegerForKey("changesType", 5);
        // The second set replaces both the value and the type of the key, so the restart must find
        // the string and not the int 5.
        s.setStringForKey("changesType", "five");
        s.setDoubleForKey("precise", 0.1);
        ASSERT_TRUE(s.flush());
        // Set after the flush and then dropped with the object: the hasKey check below holds only
        // if the destructor does not write.
        s.setIntegerForKey("unflushed", 1);
    }
    UserDefault again(store());
    EXPECT_EQ(again.openedFrom(), UserDefault::Source::file);
    // The default is the opposite of the stored false, so falling back to it would fail the check.
    EXPECT_FALSE(again.getBoolForKey("isMusicOn", true));
    EXPECT_EQ(again.getIntegerForKey("PrvDate"), 22122026);
    EXPECT_EQ(again.getFloatForKey("MusicSound"), 0.1f);
    EXPECT_EQ(again.getDoubleForKey("precise"), 0.1);
    EXPECT_TRUE(again.getBoolForKey("HairStyle_4"));
    EXPECT_EQ(again.getStringForKey("nextAdmobTime"), "1766400000000");
    EXPECT_EQ(again.getStringForKey("changesType"), "five");
    EXPECT_FALSE(again.hasKey("unflushed"));
    EXPECT_FALSE(again.hasUnsavedChanges());
}

// Writes each value under one key and reads it back through four getters. The defaults true, -7,
// -7.5 and "dflt" are chosen to stand out: no numeric case stores -7 or -7.5, so seeing one means
// that the conversion was refused.
TEST_F(UserDefaultTest, ReadsConvertBetweenTypes) {
    constexpr int kMax = std::numeric_limits<int>::max();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        UserDefault::Value stored;
        bool asBool; // read with default true
        int asInt;   // read with default -7
        float asFloat;
        std::string asString;
    };
    // Floats lose their fraction towards zero when read as int, so 2.75 gives 2 and -2.75 gives
    // -2, while 1e20 is held at the int maximum and NaN gives the default. A string must be a
    // number as a whole: "123" gives 123, but "12abc" gives -7 and not 12. The string "false"
    // counts as 0, and an empty one falls back to the default except when read as a string.
    const Case cases[] = {
        {true, true, 1, 1.0f, "true"},       {false, false, 0, 0.0f, "false"},
        {42, true, 42, 42.0f, "42"},         {0, false, 0, 0.0f, "0"},
        {2.75f, true, 2, 2.75f, "2.75"},     {-2.75f, true, -2, -2.75f, "-2.75"},
        {1e20f, true, kMax, 1e20f, "1e+20"}, {nan, true, -7, nan, "nan"},
        {0.1, true, 0, 0.1f, "0.1"},         {"123"s, true, 123, 123.0f, "123"},
        {"0.1"s, true, 0, 0.1f, "0.1"},      {"false"s, false, 0, 0.0f, "false"},
        {"abc"s, true, -7, -7.5f, "abc"},    {"12abc"s, true, -7, -7.5f, "12abc"},
        {""s, true, -7, -7.5f, ""},
    };
    UserDefault s(store());
    for (const auto& c : cases) {
        put(s, "k", c.stored);
        const std::string what =
            "stored " + std::string(SettingsCodec::typeName(c.stored)) + " " + c.asString;
        EXPECT_EQ(s.getBoolForKey("k", true), c.asBool) << what;
        EXPECT_EQ(s.getIntegerForKey("k", -7), c.asInt) << what;
        const float f = s.getFloatForKey("k", -7.5f);
        // NaN compares unequal to itself, so EXPECT_EQ would fail even on the right result.
        if (std::isnan(c.asFloat)) {
            EXPECT_TRUE(std::isnan(f)) << what;
        } else {
            EXPECT_EQ(f, c.asFloat) << what;
        }
        EXPECT_EQ(s.getStringForKey("k", "dflt"), c.asString) << what;
    }
}

TEST_F(UserDefaultTest, SetsAndFileReplacementsAreTraced) {
    fs::create_directory(dir_ / "saves");
    UserDefault s(path("saves/UserDefault.xml"));
    s.setBoolForKey("isMusicOn", true);
    s.setIntegerForKey("PrvDate", 22122026);
    s.setFloatForKey("AdScale", 0.5f);
    s.setDoubleForKey("d", 2.25);
    s.setStringForKey("nextAdmobTime", "123");
    const auto sets = traced("store.set");
    // Must stop the test on a mismatch, because the loop below uses the same index into two arrays
    // of five.
    ASSERT_EQ(sets.size(), 5u);
    // Ints are expected as 64-bit values and floats as doubles. The float sample is 0.5 because it
    // widens exactly; 0.1f widened to double would not equal 0.1.
    const std::pair<const char*, engine::TraceValue> expected[] = {{"bool", true},
                                                                   {"int", std::int64_t{22122026}},
                                                                   {"float", 0.5},
                                                                   {"double", 2.25},
                                                                   {"string", "123"s}};
    const char* keys[] = {"isMusicOn", "PrvDate", "AdScale", "d", "nextAdmobTime"};
    for (std::size_t i = 0; i < sets.size(); ++i) {
        EXPECT_EQ(sets[i].get("key"), keys[i]);
        EXPECT_EQ(sets[i].get("type"), expected[i].first);
        ASSERT_NE(sets[i].find("value"), nullptr);
        EXPECT_EQ(*sets[i].find("value"), expected[i].second) << keys[i];
    }
    // Setters change memory and leave a trace, but no file is replaced before the flush.
    EXPECT_TRUE(traced("file.write").empty());
    ASSERT_TRUE(s.flush());
    ASSERT_TRUE(s.flush()); // nothing changed: no second write
    const auto writes = traced("file.write");
    ASSERT_EQ(writes.size(), 1u);
    // The traced path starts below the test folder, so the expected text does not depend on where
    // that folder is.
    EXPECT_EQ(writes[0].get("path"), "saves/UserDefault.xml");
}

TEST_F(UserDefaultTest, EachFlushKeepsTheFileItReplacesAsBackup) {
    UserDefault s(store());
    putAll(s, kGen0);
    ASSERT_TRUE(s.flush());
    // The first flush had no file to replace, so there is nothing to keep as backup yet.
    EXPECT_FALSE(fs::exists(store() + ".bak"));
    putAll(s, kGen1);
    ASSERT_TRUE(s.flush());
    // The backup is always one generation behind: after the second flush it holds kGen0 beside a
    // main file with kGen1, and after the third it holds kGen1 beside gen2().
    EXPECT_EQ(storetest::readBytes(store() + ".bak"), SettingsCodec::encode(kGen0));
    putAll(s, gen2());
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(storetest::readBytes(store() + ".bak"), SettingsCodec::encode(kGen1));
    EXPECT_EQ(storetest::readBytes(store()), SettingsCodec::encode(gen2()));
    EXPECT_FALSE(fs::exists(store() + ".tmp"));
}

// Every way the main file can be found broken: the store opens the backup
// when there is one, else nothing, moves the broken file aside, says so once,
// and its next flush puts a good file in place without losing the backup.
TEST_F(UserDefaultTest, BrokenFileFallsBackToTheLastGoodCopy) {
    const std::string good = SettingsCodec::encode(kGen1);
    struct Damage {
        std::string what;
        std::function<void(const std::string& file)> apply;
    };
    std::vector<Damage> damages;
    // Covers every shorter length, from the empty file at 0 to one byte short; the full length is
    // left out because that file is good. n is captured by value since the lambda runs after the
    // loop has ended, while good outlives the list and can be a reference.
    for (std::size_t n = 0; n < good.size(); ++n)
        damages.push_back({"truncated to " + std::to_string(n), [&good, n](const std::string& f) {
                               storetest::writeBytes(f, good.substr(0, n));
                           }});
    // Steps through every third byte and moves the flipped bit along with it: byte 0 gets bit 0,
    // byte 3 bit 3, byte 6 bit 6, byte 9 bit 1. As 3 and 8 share no factor, each bit position is
    // used once in every eight flips.
    for (std::size_t i = 0; i < good.size(); i += 3)
        damages.push_back({"bit flip at " + std::to_string(i), [&good, i](const std::string& f) {
                               std::string bad = good;
                               bad[i] = static_cast<char>(bad[i] ^ (1 << (i % 8)));
                               storetest::writeBytes(f, bad);
                           }});
    damages.push_back(
        {"sealed with a wrong type", [](const std::string& f) {
             // The text goes through seal() like a real one, so it is the entry itself, an int
             // holding "true", that has to cause the rejection.
             storetest::writeBytes(
                 f, SettingsCodec::seal(kFrameHead + "  <int key=\"PrvDate\">true</int>\n" + kFrameTail));
         }});
    damages.push_back({"all NUL bytes", [&good](const std::string& f) {
                           storetest::writeBytes(f, std::string(good.size(), '\0'));
                       }});
    damages.push_back({"a NUL byte inside", [&good](const std::string& f) {
                           std::string bad = good;
                           bad[good.size() / 2] = '\0';
                           storetest::writeBytes(f, bad);
                       }});
    damages.push_back({"NUL bytes appended", [&good](const std::string& f) {
                           storetest::writeBytes(f, good + std::string(64, '\0'));
                       }});
    damages.push_back({"huge", [](const std::string& f) {
                           storetest::writeBytes(f, "x");
                           fs::resize_file(f, std::uintmax_t{1} << 30); // sparse: costs no disk
                       }});
    damages.push_back({"an empty folder at its path", [](const std::string& f) { fs::create_directory(f); }});
    damages.push_back({"a full folder at its path", [](const std::string& f) {
                           fs::create_directory(f);
                           // A folder with content cannot be removed like a file, so the store has
                           // to move it aside whole.
                           storetest::writeBytes(f + "/inside", "x");
                       }});

    for (const bool withBackup : {true, false}) {
        for (const auto& damage : damages) {
            SCOPED_TRACE(damage.what + (withBackup ? " with backup" : " without backup"));
            lay(nullptr, withBackup ? &kGen0 : nullptr);
            damage.apply(store());
            // Earlier rounds leave their own error and write records; without clearing them the
            // check for exactly one error would fail from the second round on.
            trace_.records.clear();
            {
                UserDefault s(store());
                EXPECT_EQ(s.openedFrom(),
                          withBackup ? UserDefault::Source::backup : UserDefault::Source::none);
                EXPECT_EQ(s.values(), withBackup ? kGen0 : UserDefault::Map{});
                const auto errors = traced("store.error");
                ASSERT_EQ(errors.size(), 1u);
                EXPECT_EQ(errors[0].get("file"), "UserDefault.xml");
                EXPECT_EQ(errors[0].get("fallback"), withBackup ? "backup" : "empty");
                EXPECT_FALSE(fs::exists(store()));
                EXPECT_TRUE(fs::exists(s.corruptPath()));
                // Gives the flush something new to write, and a mark by which the reopened store
                // shows that it read the new file.
                s.setIntegerForKey("after", 1);
                ASSERT_TRUE(s.flush());
            }
            UserDefault reopened(store());
            EXPECT_EQ(reopened.openedFrom(), UserDefault::Source::file);
            EXPECT_EQ(reopened.getIntegerForKey("after"), 1);
            // With the backup the two entries of kGen0 are carried over, giving 2 + 1 = 3; without
            // it only "after" is there, giving 1.
            EXPECT_EQ(reopened.values().size(), (withBackup ? kGen0.size() : 0u) + 1);
            if (withBackup) {
                // The broken file was moved aside, so this flush had no main file to turn into a
                // backup and must leave the good copy alone.
                EXPECT_EQ(storetest::readBytes(store() + ".bak"), SettingsCodec::encode(kGen0));
            }
        }
    }
}

TEST_F(UserDefaultTest, OtherStatesOfTheTwoFiles) {
    // A crash between the two renames of a flush leaves only the backup.
    lay(nullptr, &kGen0);
    {
        UserDefault s(store());
        EXPECT_EQ(s.openedFrom(), UserDefault::Source::backup);
        EXPECT_EQ(s.values(), kGen0);
        EXPECT_TRUE(s.hasUnsavedChanges()); // the main file is written again at the next flush
    }
    // A broken backup does not matter while the main file is good.
    lay(&kGen1, nullptr);
    trace_.records.clear();
    storetest::writeBytes(store() + ".bak", "garbage");
    {
        UserDefault s(store());
        EXPECT_EQ(s.openedFrom(), UserDefault::Source::file);
        EXPECT_EQ(s.values(), kGen1);
        EXPECT_TRUE(traced("store.error").empty());
    }
    // Both broken: empty, both moved aside, each reported.
    lay(nullptr, nullptr);
    storetest::writeBytes(store(), "garbage");
    storetest::writeBytes(store() + ".bak", "garbage");
    trace_.records.clear();
    {
        UserDefault s(store());
        EXPECT_EQ(s.openedFrom(), UserDefault::Source::none);
        EXPECT_TRUE(s.values().empty());
        EXPECT_EQ(traced("store.error").size(), 2u);
        EXPECT_TRUE(fs::exists(store() + ".bak.corrupt"));
    }
    // A read error that passes is retried.
    lay(&kGen1, &kGen0);
    auto faulty = std::make_shared<FaultyFileSystem>();
    // Two failed reads are made up for by the third, so the main file still opens. With three, as
    // used further down, the store gives up on it, and the next read, that of the backup,
    // succeeds.
    faulty->failReads(2);
    EXPECT_EQ(UserDefault(store(), faulty).openedFrom(), UserDefault::Source::file);
    // A main file that stays unreadable is left where it is and the backup is opened.
    faulty->failReads(3);
    {
        UserDefault s(store(), faulty);
        EXPECT_EQ(s.openedFrom(), UserDefault::Source::backup);
        EXPECT_EQ(s.values(), kGen0);
        // Unreadable is not the same as broken: the content may be good, so it must not be renamed
        // to the corrupt path.
        EXPECT_EQ(storetest::readBytes(store()), SettingsCodec::encode(kGen1));
        EXPECT_FALSE(fs::exists(s.corruptPath()));
    }
    faulty->failReads();
    EXPECT_EQ(UserDefault(store(), faulty).openedFrom(), UserDefault::Source::none);
}

// A flush whose N-th disk call fails, for every N: the old file stays (only
// a failure of the final folder sync can leave the new one in place), the
// values stay in memory, one trace line says so, and once the disk works
// again the next flush writes everything, including what was set meanwhile.
TEST_F(UserDefaultTest, FailingFlushAtEveryStepKeepsTheOldFile) {
    // Found by a run without faults and then used as the loop bound, so the test follows the flush
    // if its number of disk calls changes.
    std::size_t steps = 0;
    {
        // Both files are present so that the flush has an old main file to keep and goes through
        // both renames.
        lay(&kGen1, &kGen0);
        auto counting = std::make_shared<FaultyFileSystem>();
        UserDefault s(store(), counting);
        putAll(s, gen2());
        ASSERT_TRUE(s.flush());
        steps = counting->calls();
        ASSERT_GE(steps, 7u); // open, write, sync, close, two renames, folder sync
    }
    const std::string oldMain = SettingsCodec::encode(kGen1);
    for (std::size_t n = 0; n < steps; ++n) {
        lay(&kGen1, &kGen0);
        trace_.records.clear();
        auto faulty = std::make_shared<FaultyFileSystem>();
        UserDefault s(store(), faulty);
        putAll(s, gen2());
        // The store has already used this file system to open its files. Counting from here makes
        // n the zero-based number of a call inside the flush, and the same n finds that call's
        // name in the log.
        faulty->resetCount();
        faulty->failCall(n);
        EXPECT_FALSE(s.flush()) << "step " << n;
        const std::string failed = faulty->log().at(n);
        SCOPED_TRACE("failing " + failed + " (step " + std::to_string(n) + ")");
        // The folder sync comes after the renames, so the new file is already in place when it
        // fails, although flush() returns false.
        const bool committed = failed == "syncFolder";
        EXPECT_EQ(UserDefault(store()).values(), committed ? gen2() : kGen1);
        if (!committed) {
            // If the second rename fails, the old file has already been renamed to the backup, so
            // it has to be back at its own path for this to hold.
            EXPECT_EQ(storetest::readBytes(store()), oldMain);
        }
        EXPECT_FALSE(fs::exists(store() + ".tmp"));
        EXPECT_EQ(s.values(), gen2());
        // This holds even when the new file is in place after a failed folder sync: a flush that
        // returned false leaves the changes marked as unsaved.
        EXPECT_TRUE(s.hasUnsavedChanges());

        // Still failing (a full disk): reported only once.
        s.setIntegerForKey("meanwhile", 9);
        // calls() is the number of calls made so far and so also the number of the next one: from
        // there on every call fails.
        faulty->failFrom(faulty->calls());
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(traced("store.error").size(), 1u);
        EXPECT_TRUE(traced("file.write").empty());

        faulty->heal();
        ASSERT_TRUE(s.flush());
        UserDefault::Map expected = gen2();
        expected["meanwhile"] = 9;
        UserDefault reopened(store());
        EXPECT_EQ(reopened.openedFrom(), UserDefault::Source::file);
        EXPECT_EQ(reopened.values(), expected);
        EXPECT_EQ(traced("file.write").size(), 1u);

        // A later failure is reported again.
        s.setIntegerForKey("later", 1);
        // The successful flush in between ends the silence, so this failure adds a second error
        // record to the first.
        faulty->failFrom(faulty->calls());
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(traced("store.error").size(), 2u);
    }
}

TEST_F(UserDefaultTest, StoreTooLargeForItsFileIsNotWritten) {
    lay(&kGen1, nullptr);
    UserDefault s(store());
    // The value alone is as long as the limit, so the key and the frame around it push the encoded
    // file over it.
    s.setStringForKey("huge", std::string(UserDefault::kMaxFileBytes, 'x'));
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(storetest::readBytes(store()), SettingsCodec::encode(kGen1));
    EXPECT_EQ(traced("store.error").size(), 1u);
}

TEST_F(UserDefaultTest, ProcessWideStoreLivesInTheWritableFolder) {
    // Drops an instance that may remain from earlier, so that the next instance() call creates one
    // for this test's folder.
    UserDefault::destroyInstance();
    UserDefault::instance().setIntegerForKey("PrvDate", 5);
    ASSERT_TRUE(UserDefault::instance().flush());
    EXPECT_EQ(UserDefault::instance().path(), path("UserDefault.xml"));
    // Forces the next instance() to read from disk, so the 5 below comes from the file and not
    // from memory.
    UserDefault::destroyInstance();
    EXPECT_EQ(UserDefault::instance().getIntegerForKey("PrvDate"), 5);

    UserDefault::setInstance(std::make_unique<UserDefault>(path("other.xml")));
    EXPECT_EQ(UserDefault::instance().getIntegerForKey("PrvDate"), 0);
    // Leaves no process-wide store behind that still points into this test's folder.
    UserDefault::destroyInstance();
}

} // namespace
