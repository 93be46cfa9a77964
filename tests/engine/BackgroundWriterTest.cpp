// The writer thread: order, the bound on what waits in memory, and failures
// that leave the earlier file whole; the same with the writes run inline, as
// a build without threads runs them.
#include "engine/base/BackgroundWriter.h"
#include "engine/store/FaultyFileSystem.h"
#include "engine/store/FileSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace engine {
namespace {

class BackgroundWriterTest : public ::testing::TestWithParam<Threading> {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "salon-writer-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    [[nodiscard]] std::string contents(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static BackgroundWriter::Produce bytes(std::string text) {
        return [text](std::string*) {
            return std::optional(std::vector<std::uint8_t>(text.begin(), text.end()));
        };
    }
    std::string dir_;
};

// Counts the pictures alive: each queued write holds one until it is written.
struct Held {
    static inline std::atomic<int> alive{0}, most{0};
    Held() { note(++alive); }
    Held(const Held&) { note(++alive); }
    ~Held() { --alive; }
    static void note(int n) {
        for (int m = most.load(); n > m && !most.compare_exchange_weak(m, n);) {
        }
    }
};

TEST_P(BackgroundWriterTest, WritesInOrderAndHoldsOnlyAFewPicturesHoweverManyAreQueued) {
    const std::string path = dir_ + "/shot.png";
    Held::most = 0;
    {
        BackgroundWriter writer(GetParam());
        std::vector<std::shared_ptr<BackgroundWriter::Ticket>> tickets;
        for (int i = 0; i < 40; ++i) {
            auto held = std::make_shared<Held>();
            tickets.push_back(writer.write(path, FileSystem::real(), [held, i](std::string*) {
                const std::string text = "picture " + std::to_string(i);
                return std::optional(std::vector<std::uint8_t>(text.begin(), text.end()));
            }));
            // Inline, the file is there when write() returns.
            if (GetParam() == Threading::Inline) {
                EXPECT_TRUE(tickets.back()->done());
            }
        }
        writer.waitFor(path);
        EXPECT_FALSE(writer.pending(path));
        for (auto& t : tickets)
            EXPECT_TRUE(t->done() && t->succeeded());
    }
    EXPECT_EQ(contents(path), "picture 39"); // the last write wins
    // The one being written and the one the caller is handing over.
    EXPECT_LE(Held::most.load(), static_cast<int>(BackgroundWriter::kMaxUnfinished) + 1);
    EXPECT_EQ(Held::alive.load(), 0);
}

TEST_P(BackgroundWriterTest, FailuresKeepTheEarlierFileAndSayWhy) {
    const std::string path = dir_ + "/photo.png";
    auto faulty = std::make_shared<FaultyFileSystem>();
    BackgroundWriter writer(GetParam());
    ASSERT_TRUE(writer.write(path, faulty, bytes("old"))->wait());

    struct Case {
        const char* name;
        std::function<void()> arrange;
        BackgroundWriter::Produce produce;
        const char* reason;
    };
    const Case cases[] = {
        {"the disk refuses the write", [&] { faulty->failFrom(faulty->calls()); }, bytes("new"), "written"},
        {"the picture does not encode", [] {},
         [](std::string* error) -> std::optional<std::vector<std::uint8_t>> {
             *error = "too large";
             return std::nullopt;
         },
         "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        auto ticket = writer.write(path, faulty, c.produce);
        EXPECT_FALSE(ticket->wait());
        faulty->heal();
        EXPECT_NE(ticket->error().find(c.reason), std::string::npos) << ticket->error();
        EXPECT_EQ(contents(path), "old");
    }
}

// A file that need only survive a kill is put in place without any fsync;
// whichever of its steps fails, the earlier file stays whole and no
// temporary file is left behind.
TEST_P(BackgroundWriterTest, AWriteForKillsOnlySyncsNothingAndFailsWhole) {
    const std::string path = dir_ + "/shot.png";
    auto faulty = std::make_shared<FaultyFileSystem>();
    BackgroundWriter writer(GetParam());
    constexpr auto kill = BackgroundWriter::Durability::kill;
    ASSERT_TRUE(writer.write(path, faulty, bytes("old"), kill)->wait());
    const std::vector<std::string> steps = {"open", "write", "close", "rename"};
    EXPECT_EQ(faulty->log(), steps);

    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i]);
        faulty->resetCount();
        faulty->failCall(i);
        EXPECT_FALSE(writer.write(path, faulty, bytes("new"), kill)->wait());
        faulty->heal();
        EXPECT_EQ(contents(path), "old");
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
    EXPECT_TRUE(writer.write(path, faulty, bytes("new"), kill)->wait());
    EXPECT_EQ(contents(path), "new");
}

INSTANTIATE_TEST_SUITE_P(Threading, BackgroundWriterTest,
                         ::testing::Values(Threading::Worker, Threading::Inline), [](const auto& info) {
                             return info.param == Threading::Worker ? "Worker" : "Inline";
                         });

} // namespace
} // namespace engine
