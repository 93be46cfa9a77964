// What a failing phone or a careless host throws at the store: files that
// exist but cannot be read, special files where the settings file should be,
// writes before the writable folder is known, and text that is not UTF-8.
#include "engine/store/UserDefault.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "engine/store/FaultyFileSystem.h"
#include "tests/store/StoreTestSupport.h"

using engine::FaultyFileSystem;
using engine::SettingsCodec;
using engine::UserDefault;
using Durability = UserDefault::Durability;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

const UserDefault::Map kSaved = {{"HairStyle_4", true}, {"PrvDate", 22122026}, {"isMusicOn", false}};
const UserDefault::Map kOlder = {{"PrvDate", 1012026}, {"isMusicOn", true}};

class UserDefaultRobustnessTest : public storetest::StoreTest {
protected:
    [[nodiscard]] std::string store() const { return path("UserDefault.xml"); }
};

// A file that exists but cannot be read is the player's saves: it is never
// replaced, whatever the session writes, and comes back once it is readable.
TEST_F(UserDefaultRobustnessTest, UnreadableFileIsNeverOverwrittenAndComesBack) {
    struct Blocker {
        const char* what;
        bool needsNonRoot;   // root reads through permissions
        bool backupReadable; // the blocker leaves the backup alone
        std::function<void(FaultyFileSystem&, const std::string&)> block, unblock;
    };
    const Blocker blockers[] = {
        {"no read permission", true, true,
         [](FaultyFileSystem&, const std::string& f) { ::chmod(f.c_str(), 0); },
         [](FaultyFileSystem&, const std::string& f) { ::chmod(f.c_str(), 0644); }},
        {"an I/O error on every read", false, false,
         [](FaultyFileSystem& d, const std::string&) { d.failReads(); },
         [](FaultyFileSystem& d, const std::string&) { d.heal(); }},
    };
    for (const auto& blocker : blockers) {
        if (blocker.needsNonRoot && ::geteuid() == 0) continue;
        for (const bool withBackup : {false, true}) {
            for (const Durability durability : {Durability::eachFlush, Durability::batched}) {
                SCOPED_TRACE(std::string(blocker.what) + (withBackup ? ", with backup" : "") +
                             (durability == Durability::batched ? ", batched" : ""));
                fs::remove_all(dir_);
                fs::create_directory(dir_);
                storetest::writeBytes(store(), SettingsCodec::encode(kSaved));
                if (withBackup) storetest::writeBytes(store() + ".bak", SettingsCodec::encode(kOlder));
                auto disk = std::make_shared<FaultyFileSystem>();
                blocker.block(*disk, store());
                trace_.records.clear();
                {
                    UserDefault s(store(), disk, durability);
                    EXPECT_EQ(s.memoryOnly(), UserDefault::MemoryOnly::unreadable);
                    EXPECT_FALSE(s.memoryOnlyReason().empty());
                    // The backup stands in for the session when there is one.
                    EXPECT_EQ(s.values(), withBackup && blocker.backupReadable ? kOlder : UserDefault::Map{});
                    s.setIntegerForKey("PrvDate", 5);
                    s.setBoolForKey("later", true);
                    EXPECT_FALSE(s.flush());
                    s.endFrame();
                    s.syncNow();
                    EXPECT_EQ(s.getIntegerForKey("PrvDate"), 5); // the session goes on in memory
                    EXPECT_FALSE(s.flush());
                }
                const auto errors = traced("store.error");
                ASSERT_EQ(errors.size(), 1u);
                EXPECT_EQ(errors[0].get("file"), "UserDefault.xml");
                EXPECT_EQ(errors[0].get("fallback"), "memory");
                blocker.unblock(*disk, store());
                EXPECT_EQ(storetest::readBytes(store()), SettingsCodec::encode(kSaved));
                EXPECT_FALSE(fs::exists(store() + ".corrupt"));
                if (withBackup) {
                    EXPECT_EQ(storetest::readBytes(store() + ".bak"), SettingsCodec::encode(kOlder));
                }
                UserDefault later(store(), disk, durability);
                EXPECT_EQ(later.openedFrom(), UserDefault::Source::file);
                EXPECT_EQ(later.values(), kSaved);
                EXPECT_EQ(later.memoryOnly(), UserDefault::MemoryOnly::no);
            }
        }
    }
}

// Only regular files are opened: a FIFO would block the launch for ever, a
// device or socket is no settings file. Each is moved aside like any corrupt
// file, said once, and the store opens the backup or nothing.
TEST_F(UserDefaultRobustnessTest, SpecialFilesAreMovedAsideWithoutBeingOpened) {
    struct Special {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Special specials[] = {
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
        {"a device", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }},
        {"a socket",
         [](const std::string& f) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(f.size(), sizeof address.sun_path);
             f.copy(address.sun_path, f.size());
             ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(s);
         }},
    };
    for (const auto& special : specials) {
        for (const bool withBackup : {false, true}) {
            SCOPED_TRACE(std::string(special.what) + (withBackup ? " with backup" : ""));
            fs::remove_all(dir_);
            fs::create_directory(dir_);
            if (withBackup) storetest::writeBytes(store() + ".bak", SettingsCodec::encode(kOlder));
            special.make(store());
            trace_.records.clear();
            // Opened on another thread so that a store that blocks fails
            // the test instead of hanging it.
            auto opening = std::async(std::launch::async, [this] {
                return std::make_unique<UserDefault>(store(), nullptr, Durability::batched);
            });
            if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                const int unblock = ::open(store().c_str(), O_WRONLY | O_NONBLOCK);
                if (unblock >= 0) ::close(unblock);
                opening.wait();
                ADD_FAILURE() << "opening the store blocked";
                continue;
            }
            auto s = opening.get();
            EXPECT_EQ(s->values(), withBackup ? kOlder : UserDefault::Map{});
            ASSERT_EQ(traced("store.error").size(), 1u);
            EXPECT_EQ(traced("store.error")[0].get("reason"), "not a file");
            EXPECT_TRUE(fs::exists(fs::symlink_status(s->corruptPath())));
            EXPECT_FALSE(fs::exists(fs::symlink_status(store())));
            s->setIntegerForKey("after", 1);
            ASSERT_TRUE(s->flush());
            s.reset();
            EXPECT_TRUE(fs::is_regular_file(store()));
            EXPECT_EQ(UserDefault(store()).getIntegerForKey("after"), 1);
        }
    }
}

// A host may deliver a reward before it tells the game its writable folder:
// those values wait in memory (no file in the process's working folder) and
// land in the real file, over what it held, once the folder is set.
TEST_F(UserDefaultRobustnessTest, ValuesSetBeforeTheFolderIsKnownReachTheRealFile) {
    const fs::path work = dir_ / "work";
    const fs::path saves = dir_ / "saves";
    fs::create_directories(work);
    fs::create_directories(saves);
    storetest::writeBytes(saves / "UserDefault.xml", SettingsCodec::encode(kSaved));
    const fs::path before = fs::current_path();
    fs::current_path(work);
    engine::FileUtils::destroyInstance(); // no writable folder yet
    UserDefault::destroyInstance();

    UserDefault& early = UserDefault::instance();
    EXPECT_EQ(early.memoryOnly(), UserDefault::MemoryOnly::noFolder);
    early.setBoolForKey("IsVideoComplated", true);
    early.setIntegerForKey("PrvDate", 7);
    EXPECT_FALSE(early.flush());
    UserDefault::instanceEndFrame();
    EXPECT_TRUE(early.getBoolForKey("IsVideoComplated"));
    EXPECT_TRUE(fs::is_empty(work));

    engine::FileUtils::instance().setWritablePath(saves.string());
    UserDefault::writableFolderChanged();
    UserDefault& placed = UserDefault::instance();
    EXPECT_EQ(&placed, &early);
    EXPECT_EQ(placed.memoryOnly(), UserDefault::MemoryOnly::no);
    EXPECT_EQ(placed.path(), (saves / "UserDefault.xml").string());
    UserDefault::Map expected = kSaved;
    expected["IsVideoComplated"] = true;
    expected["PrvDate"] = 7; // set later than the file was written
    EXPECT_EQ(placed.values(), expected);
    UserDefault::destroyInstance();
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(work));
    EXPECT_EQ(UserDefault((saves / "UserDefault.xml").string()).values(), expected);
}

// The file's header says UTF-8: text that is not is refused at the setter,
// and a file holding some (from an older build) loads mended and is written
// back valid.
TEST_F(UserDefaultRobustnessTest, TextThatIsNotUtf8NeverReachesTheFile) {
    UserDefault s(store());
    const std::pair<std::string, std::string> refused[] = {
        {"k", "\xff"},         {"k", "caf\xe9"},          {"k", "\xc0\x80"},
        {"k", "\xed\xa0\x80"}, {"k", "\xf4\x90\x80\x80"}, {"k\xfe", "value"},
        {"k", "ab\xe2\x82"},
    };
    for (const auto& [key, value] : refused) {
        trace_.records.clear();
        s.setStringForKey(key, value);
        EXPECT_FALSE(s.hasKey(key));
        ASSERT_EQ(traced("store.error").size(), 1u);
        EXPECT_EQ(traced("store.error")[0].get("fallback"), "refused");
        EXPECT_TRUE(traced("store.set").empty());
    }
    s.setIntegerForKey("k\xff", 1);
    EXPECT_TRUE(s.values().empty());
    s.setStringForKey("k", "caf\xc3\xa9 \xf0\x9f\x98\x80");
    EXPECT_EQ(s.getStringForKey("k"), "caf\xc3\xa9 \xf0\x9f\x98\x80");

    storetest::writeBytes(store(),
                          SettingsCodec::seal("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings "
                                              "format=\"1\">\n  <string key=\"name\">x\xffy</string>\n"
                                              "</settings>\n"));
    trace_.records.clear();
    UserDefault mended(store());
    EXPECT_EQ(mended.getStringForKey("name"), "x\xEF\xBF\xBDy");
    ASSERT_EQ(traced("store.error").size(), 1u);
    EXPECT_EQ(traced("store.error")[0].get("fallback"), "replaced");
    EXPECT_TRUE(mended.hasUnsavedChanges());
    ASSERT_TRUE(mended.flush());
    const auto reread = SettingsCodec::decode(storetest::readBytes(store()));
    ASSERT_TRUE(reread.ok);
    EXPECT_TRUE(reread.notes.empty());
}

} // namespace
