// End-to-end: `salon --headless` on the example scripts, checked by exit code,
// output, screenshots and trace.
#include "tests/runners/TraceFile.h"

#include "engine/resources/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

namespace salon::headless::test {
namespace {

using engine::TraceRecord;

const std::string kScripts = std::string(SALON_SOURCE_DIR) + "/tests/scripts/";

std::vector<TraceRecord> traceOf(const std::vector<TraceRecord>& all, std::string_view kind,
                                 std::string_view key = {}, std::string_view value = {}) {
    std::vector<TraceRecord> out;
    for (const auto& r : all)
        if (r.kind == kind && (key.empty() || r.get(key) == value)) out.push_back(r);
    return out;
}

// Index of the first record at or after `from` that matches, or -1.
long indexOf(const std::vector<TraceRecord>& all, std::string_view kind, std::string_view key = {},
             std::string_view value = {}, long from = 0) {
    for (long i = std::max(from, 0L); i < static_cast<long>(all.size()); ++i)
        if (all[i].kind == kind && (key.empty() || all[i].get(key) == value)) return i;
    return -1;
}

std::optional<engine::Image> readPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return std::nullopt;
    return engine::decodePng(bytes);
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

struct ScriptRun {
    RunResult result;
    std::vector<TraceRecord> trace;
};

ScriptRun runScript(const std::string& script, const TempFolder& dir, const std::string& data) {
    ScriptRun run;
    run.result = runSalon({"--headless", "--script", script, "--trace", dir / "trace.jsonl", "--shots",
                           dir / "shots", "--data", data});
    // A script that does not parse stops before the trace is opened.
    if (run.result.exitCode == 2) return run;
    std::string why;
    auto trace = readTrace(dir / "trace.jsonl", &why);
    EXPECT_TRUE(trace.has_value()) << why;
    if (trace) run.trace = std::move(*trace);
    return run;
}

TEST(ScriptRuns, SoundSwitchesLifecycleSdkReportAndAppOpenGate) {
    TempFolder dir;
    ScriptRun run = runScript(kScripts + "sound_and_sdk.salon", dir, dir / "data");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const auto& t = run.trace;

    auto scenes = traceOf(t, "scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.front().get("name"), "LodingScreen_PortraitQuorvel");
    EXPECT_EQ(scenes.front().t, 0.0);

    // The SDK's report comes once, at the frame boundary 2 s after launch.
    auto loaded = traceOf(t, "native", "method", "PelloraOnRewardADLoaded");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_NEAR(loaded[0].t, 2.0, 1e-3);

    long off = indexOf(t, "native", "method", "soundOff");
    ASSERT_GE(off, 0);
    EXPECT_NEAR(t[off].t, 3.0, 1e-3);
    long offMusic = indexOf(t, "music.volume", {}, {}, off);
    long offEffects = indexOf(t, "effects.volume", {}, {}, off);
    ASSERT_GE(offMusic, 0);
    ASSERT_GE(offEffects, 0);
    EXPECT_EQ(t[offMusic].get("value"), "0");
    EXPECT_EQ(t[offEffects].get("value"), "0");
    long on = indexOf(t, "native", "method", "soundOn", off);
    ASSERT_GT(on, offEffects);
    long onMusic = indexOf(t, "music.volume", {}, {}, on);
    long onEffects = indexOf(t, "effects.volume", {}, {}, on);
    ASSERT_GE(onMusic, 0);
    ASSERT_GE(onEffects, 0);
    EXPECT_EQ(t[onMusic].get("value"), "0.1");
    EXPECT_EQ(t[onEffects].get("value"), "0.7");

    // Background: the loop stops and the director pauses; five seconds in the
    // background add no game time.
    long pause = indexOf(t, "director", "event", "pause", on);
    long stop = indexOf(t, "director", "event", "stop", on);
    long resume = indexOf(t, "director", "event", "resume", on);
    long start = indexOf(t, "director", "event", "start", on);
    ASSERT_GE(pause, 0);
    ASSERT_GE(stop, 0);
    ASSERT_GT(resume, std::max(pause, stop));
    ASSERT_GT(start, std::max(pause, stop));
    EXPECT_NEAR(t[resume].t, 3.0, 1e-3);

    // App-open gate: refused with the network off, refused right after an
    // app-open ad closed, allowed once the wall clock moved 61 s.
    auto asks = traceOf(t, "native", "method", "oppenAdAnroid");
    ASSERT_EQ(asks.size(), 3u);
    for (const auto& a : asks)
        EXPECT_NEAR(a.t, 4.0, 1e-3);
    long firstAsk = indexOf(t, "native", "method", "oppenAdAnroid");
    long probe = indexOf(t, "host.call", "method", "NetworkisConnected", firstAsk);
    ASSERT_GE(probe, 0);
    EXPECT_EQ(t[probe].get("answer"), "false");
    auto shown = traceOf(t, "host.call", "method", "showAdIfAvailable");
    ASSERT_EQ(shown.size(), 1u);
    long lastAsk = indexOf(t, "native", "method", "oppenAdAnroid",
                           indexOf(t, "native", "method", "oppenAdAnroid", firstAsk + 1) + 1);
    EXPECT_GT(indexOf(t, "host.call", "method", "showAdIfAvailable"), lastAsk);

    // A banner of 96 px on a 960 px window: every scene at 0.9 from now on.
    auto scale = traceOf(t, "store.set", "key", "AdScale");
    ASSERT_FALSE(scale.empty());
    EXPECT_EQ(scale.back().get("value"), "0.9");
    EXPECT_FALSE(traceOf(t, "log", "text", "set View Scale 0.900000 = 2").empty());
}

TEST(ScriptRuns, LaunchReachesTheMainScreenWithScreenshotsOfBoth) {
    TempFolder dir;
    ScriptRun run = runScript(kScripts + "main_screen.salon", dir, dir / "data");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;

    auto scenes = traceOf(run.trace, "scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0].get("name"), "LodingScreen_PortraitQuorvel");
    EXPECT_EQ(scenes[1].get("name"), "MainScreen");
    // The interstitial is ready from 3 s, found at the 3.5 s query, and the
    // bar fills fast from there: the main screen comes at about 8.5 s.
    EXPECT_GT(scenes[1].t, 7.5);
    EXPECT_LT(scenes[1].t, 9.5);
    auto appOpen = traceOf(run.trace, "host.call", "method", "AppOpenMethod");
    ASSERT_EQ(appOpen.size(), 1u);
    EXPECT_LE(appOpen[0].t, scenes[1].t);

    auto loading = readPng(dir / "shots/loading.png"), main = readPng(dir / "shots/main.png");
    ASSERT_TRUE(loading.has_value());
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(loading->width, 540);
    EXPECT_EQ(loading->height, 960);
    // Two different screens were drawn, neither of them blank.
    auto distinctColours = [](const engine::Image& img) {
        std::set<std::uint32_t> seen;
        for (std::size_t i = 0; i + 3 < img.pixels.size() && seen.size() < 100; i += 4 * 97)
            seen.insert(img.pixels[i] | img.pixels[i + 1] << 8 | img.pixels[i + 2] << 16);
        return seen.size();
    };
    EXPECT_GE(distinctColours(*loading), 20u);
    EXPECT_GE(distinctColours(*main), 20u);
    EXPECT_NE(loading->pixels, main->pixels);
}

TEST(ScriptRuns, ASecondRunWithTheSameDataIsASecondLaunch) {
    TempFolder dir, data;
    std::string script = dir / "short.salon";
    writeText(script, "launch\nwait 0.5\n");
    ScriptRun first = runScript(script, dir, data.path());
    ASSERT_EQ(first.result.exitCode, 0) << first.result.err;
    EXPECT_EQ(traceOf(first.trace, "store.set", "key", "isGameLaunchFirstTime1").size(), 1u);
    ScriptRun second = runScript(script, dir, data.path());
    ASSERT_EQ(second.result.exitCode, 0) << second.result.err;
    EXPECT_TRUE(traceOf(second.trace, "store.set", "key", "isGameLaunchFirstTime1").empty());
    EXPECT_FALSE(traceOf(second.trace, "store.set", "key", "GameStartNewDay").empty());
}

struct Failing {
    const char* name;
    const char* script; // written to <dir>/bad.salon
    int exitCode;
    const char* message; // a part of stderr; "@" stands for the script's path
};

class ScriptRunsFailing : public ::testing::TestWithParam<Failing> {};

TEST_P(ScriptRunsFailing, StopWithTheirExitCodeAndMessageAndRunNoFurther) {
    const Failing& c = GetParam();
    TempFolder dir;
    std::string script = dir / "bad.salon";
    writeText(script, c.script);
    ScriptRun run = runScript(script, dir, dir / "data");
    EXPECT_EQ(run.result.exitCode, c.exitCode) << run.result.err;
    std::string message = c.message;
    if (auto at = message.find('@'); at != std::string::npos) message.replace(at, 1, script);
    EXPECT_NE(run.result.err.find(message), std::string::npos) << "stderr: " << run.result.err;
    // The marker line after the failure never runs.
    EXPECT_TRUE(traceOf(run.trace, "native", "method", "soundOff").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptRunsFailing,
    ::testing::Values(Failing{"malformed", "launch\nwait 1\njump 3\nnative soundOff\n", 2,
                              "@:3: unknown command 'jump'"},
                      Failing{"expect", "launch\nwait 0.5\nexpect scene MainScreen\nnative soundOff\n", 1,
                              "@:3: expected scene MainScreen, running is LodingScreen_PortraitQuorvel"},
                      Failing{"quit", "launch\nquit\nnative soundOff\n", 0, ""},
                      Failing{"nothing after the end", "launch\nwait 0.1\n", 0, ""}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST(ScriptRuns, BadArgumentsAndMissingScriptsExitWithTwo) {
    TempFolder dir;
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    for (const Case& c : {Case{{"--headless"}, "--headless needs --script FILE"},
                          Case{{"--headless", "--script", dir / "none.salon"}, "cannot read the script"},
                          Case{{"--frobnicate"}, "unknown argument '--frobnicate'"},
                          Case{{"--size", "540by960"}, "--size needs WIDTHxHEIGHT"}}) {
        RunResult r = runSalon(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(ScriptRuns, ScreenshotsAreReadBackPngsOfTheWindowSize) {
    TempFolder dir;
    std::string script = dir / "shot.salon";
    writeText(script, "window 320 480\nlaunch\nwait 0.2\nscreenshot first.png\n");
    ScriptRun run = runScript(script, dir, dir / "data");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    auto png = readPng(dir / "shots/first.png");
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 320);
    EXPECT_EQ(png->height, 480);
    EXPECT_NE(run.result.out.find("shots/first.png"), std::string::npos);
}

TEST(ScriptRuns, WithoutADisplayTheDesktopPlaysTheDemoAndSaysWhereItsOutputWent) {
    TempFolder data;
    RunResult r = runSalon({"--data", data.path()}, {"-DISPLAY", "-WAYLAND_DISPLAY"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("demo.salon"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(data / "demo-shots"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(data / "demo-trace.jsonl"), std::string::npos) << r.out;
    for (const char* shot : {"01-loading.png", "02-main.png", "03-girls.png", "04-map.png"})
        EXPECT_TRUE(readPng(data / (std::string("demo-shots/") + shot)).has_value()) << shot;
    auto trace = readTrace(data / "demo-trace.jsonl");
    ASSERT_TRUE(trace.has_value());
    auto scenes = traceOf(*trace, "scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back().get("name"), "LevelScreen");
}

TEST(ScriptRuns, DesktopCaptureMatchesTheHeadlessScreenshotOfTheSameMoment) {
#ifndef SALON_TEST_DESKTOP
    GTEST_SKIP() << "salon was built without the desktop window";
#endif
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    TempFolder dir;
    RunResult window =
        runSalon({"--size", "270x480", "--screenshot-after", "45", dir / "window.png", "--data", dir / "d1"},
                 {}, {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"});
    ASSERT_EQ(window.exitCode, 0) << window.out << window.err;
    std::string script = dir / "same.salon";
    writeText(script, "window 270 480\nlaunch\nwait 0.75\nscreenshot headless.png\n");
    ScriptRun headless = runScript(script, dir, dir / "d2");
    ASSERT_EQ(headless.result.exitCode, 0) << headless.result.err;

    auto a = readPng(dir / "window.png"), b = readPng(dir / "shots/headless.png");
    ASSERT_TRUE(a.has_value());
    ASSERT_TRUE(b.has_value());
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    int worst = 0;
    for (std::size_t i = 0; i < a->pixels.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(a->pixels[i] - b->pixels[i]));
    EXPECT_LE(worst, 8);
}

} // namespace
} // namespace salon::headless::test
