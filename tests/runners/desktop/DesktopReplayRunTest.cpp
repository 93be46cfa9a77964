// The desktop window driven by a replay: `salon` opens its real SDL window
// (under the X server the tests run in, or one of its own through xvfb-run)
// and the replay's events arrive through the window's event queue. The
// trace shows where the clicks and keys took the game, and a replay run is
// the same run every time.
#include "tests/runners/TraceFile.h"

#include "engine/resources/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

namespace salon::headless::test {
namespace {

// The window's size and, in it, the main screen's play button (window
// coordinates).
constexpr const char* kSize = "540x960";
constexpr int kPlayX = 175, kPlayY = 568;

// How to reach a display: none needed when the tests have one, else
// xvfb-run; nullopt when neither is there.
std::optional<std::vector<std::string>> displayLauncher() {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return std::vector<std::string>{};
    if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0)
        return std::vector<std::string>{"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"};
    return std::nullopt;
}

struct ReplayRun {
    RunResult result;
    std::vector<engine::TraceRecord> trace;
};

ReplayRun runReplay(const TempFolder& dir, const std::string& name, const std::string& replay,
                    const std::vector<std::string>& launcher) {
    std::ofstream(dir / (name + ".replay")) << replay;
    ReplayRun run;
    run.result = runSalon({"--size", kSize, "--replay", dir / (name + ".replay"), "--trace",
                           dir / (name + ".jsonl"), "--data", dir / (name + "-data")},
                          {}, launcher);
    std::string why;
    if (auto trace = readTrace(dir / (name + ".jsonl"), &why))
        run.trace = std::move(*trace);
    else
        ADD_FAILURE() << name << ": " << why;
    return run;
}

std::vector<std::string> lines(const std::vector<engine::TraceRecord>& trace) {
    std::vector<std::string> out;
    for (const auto& r : trace)
        out.push_back(r.toJson());
    return out;
}

// One field of the records of one kind, in order.
std::vector<std::string> values(const std::vector<engine::TraceRecord>& trace, std::string_view kind,
                                std::string_view field) {
    std::vector<std::string> out;
    for (const auto& r : trace)
        if (r.kind == kind) out.push_back(r.get(field));
    return out;
}

TEST(DesktopReplayRun, ClicksThroughTheMainScreenToTheGirlSelectionTheSameWayEachTime) {
    auto launcher = displayLauncher();
    if (!launcher) GTEST_SKIP() << "no display and no xvfb-run";
    TempFolder dir;
    // The main screen is up after about 8.5 s; a click at 15 s presses play.
    // Then B twice sends the app to the background and back.
    const std::string play = std::to_string(kPlayX) + " " + std::to_string(kPlayY);
    const std::string replay = "300 click " + play + "   # still the start-up screen: nothing\n" +
                               "900 click " + play + "\n1000 key b\n1030 key b\n1100 quit\n";
    ReplayRun first = runReplay(dir, "first", replay, *launcher);
    ASSERT_EQ(first.result.exitCode, 0) << first.result.out << first.result.err;
    EXPECT_EQ(values(first.trace, "scene", "name"),
              (std::vector<std::string>{"LodingScreen_PortraitQuorvel", "MainScreen", "GirlSelection"}));
    for (const auto& r : first.trace) {
        if (r.kind == "scene" && r.get("name") == "GirlSelection") {
            EXPECT_GE(r.t, 15.0) << "the selection follows the click at frame 900";
        }
    }
    EXPECT_EQ(values(first.trace, "director", "event"),
              (std::vector<std::string>{"stop", "pause", "resume", "start"}))
        << "B in the window: the application's hook stops the frames, the director pauses; on return it "
           "resumes "
           "and the hook starts them";
    EXPECT_EQ(values(first.trace, "native", "method").back(), "oppenAdAnroid")
        << "the host asks for an app-open ad on return";

    ReplayRun second = runReplay(dir, "second", replay, *launcher);
    ASSERT_EQ(second.result.exitCode, 0) << second.result.err;
    EXPECT_EQ(lines(second.trace), lines(first.trace)) << "fixed frames, clock and seed";
}

TEST(DesktopReplayRun, EscapeOnTheMainScreenAsksToQuitAndYQuits) {
    auto launcher = displayLauncher();
    if (!launcher) GTEST_SKIP() << "no display and no xvfb-run";
    TempFolder dir;
    ReplayRun run = runReplay(dir, "back", "600 key escape\n660 key y\n3000 quit\n", *launcher);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.out << run.result.err;
    bool asked = false;
    for (const auto& r : run.trace)
        asked = asked || (r.kind == "host.call" && r.get("method") == "AlertDialougeBox");
    EXPECT_TRUE(asked) << "the back key on the main screen opens the host's quit dialog";
    EXPECT_EQ(values(run.trace, "director", "event"), std::vector<std::string>{"end"});
    ASSERT_FALSE(run.trace.empty());
    EXPECT_LT(run.trace.back().t, 12.0) << "Y ended the game long before the replay's quit";
}

TEST(DesktopReplayRun, ClicksOnAWindowZoomedBelowTheGamesSizeLandWhereTheControlsAreDrawn) {
    auto launcher = displayLauncher();
    if (!launcher) GTEST_SKIP() << "no display and no xvfb-run";
    TempFolder dir;
    // A 1080 x 2340 phone shown at a quarter: a 270 x 585 window. The main
    // screen's play button stands at (210, 555) in design units there, which
    // is (354.4, 1403.4) in the game's pixels and a quarter of that in the
    // window.
    std::ofstream(dir / "zoomed.replay") << "900 click 89 351\n1100 quit\n";
    RunResult r = runSalon({"--size", "1080x2340", "--zoom", "0.25", "--replay", dir / "zoomed.replay",
                            "--trace", dir / "zoomed.jsonl", "--data", dir / "data"},
                           {}, *launcher);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    auto trace = readTrace(dir / "zoomed.jsonl");
    ASSERT_TRUE(trace.has_value());
    EXPECT_EQ(values(*trace, "scene", "name"),
              (std::vector<std::string>{"LodingScreen_PortraitQuorvel", "MainScreen", "GirlSelection"}));
}

TEST(DesktopReplayRun, AResizedWindowTakesBackTheGamesAspect) {
    auto launcher = displayLauncher();
    if (!launcher) GTEST_SKIP() << "no display and no xvfb-run";
    TempFolder dir;
    // The player drags the 540 x 960 window to a square; it keeps the width
    // and takes the height that the game's 9:16 needs.
    std::ofstream(dir / "resize.replay") << "10 resize 400 400\n80 quit\n";
    RunResult r = runSalon({"--size", kSize, "--replay", dir / "resize.replay", "--screenshot-after", "60",
                            dir / "resized.png", "--data", dir / "data"},
                           {}, *launcher);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    std::ifstream in(dir / "resized.png", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto shot = engine::decodePng(bytes);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width, 400);
    EXPECT_NEAR(shot->height, 400 * 960 / 540, 1);
}

TEST(DesktopReplayRun, SettingsThatCannotBeSavedAreSaidOnceAndShownInTheWindow) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    TempFolder dir;
    namespace fs = std::filesystem;
    const auto readable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir.path(), readable | fs::perms::owner_write);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "shots");
    fs::permissions(dir / "data", readable);
    fs::permissions(dir / "shots", fs::perms::all);
    // Under an X server of its own that any user may reach; the superuser
    // writes anywhere, so the game runs as nobody then.
    std::vector<std::string> launcher = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -ac"};
    if (geteuid() == 0)
        for (const char* a : {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"})
            launcher.emplace_back(a);
    RunResult r =
        runSalon({"--screenshot-after", "120", dir / "shots/shot.png", "--data", dir / "data"}, {}, launcher);
    fs::permissions(dir / "data", fs::perms::owner_all);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    std::istringstream err(r.err);
    std::vector<std::string> said;
    for (std::string line; std::getline(err, line);)
        if (line.starts_with("salon: ")) said.push_back(line);
    ASSERT_EQ(said.size(), 1u) << r.err;
    EXPECT_NE(said[0].find("kept in memory"), std::string::npos) << said[0];

    std::ifstream in(dir / "shots/shot.png", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto shot = engine::decodePng(bytes);
    ASSERT_TRUE(shot.has_value());
    // A dark red strip across the bottom of the window.
    int red = 0;
    const int y = shot->height * 88 / 100;
    for (int x = 0; x < shot->width; x += 10) {
        const std::uint8_t* p = shot->row(y) + x * 4;
        red += p[0] < 140 && p[0] > p[1] + 30 && p[0] > p[2] + 30;
    }
    EXPECT_GT(red, shot->width / 10 / 2) << "the notice is on screen";
}

TEST(DesktopReplayRun, AReplayThatDoesNotParseEndsTheRunWithCode2) {
    auto launcher = displayLauncher();
    if (!launcher) GTEST_SKIP() << "no display and no xvfb-run";
    TempFolder dir;
    std::ofstream(dir / "bad.replay") << "10 click 1 2\n5 quit\n";
    RunResult run = runSalon({"--replay", dir / "bad.replay", "--data", dir / "data"}, {}, *launcher);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("bad.replay: line 2: frame 5 is earlier"), std::string::npos) << run.err;
}

} // namespace
} // namespace salon::headless::test
