// End-to-end: `salon --headless` on the example scripts, checked by exit code,
// output, screenshots and trace.
#include "tests/runners/TraceFile.h"

#include "engine/resources/Image.h"
#include "engine/store/SettingsCodec.h"
#include "engine/store/UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "salon/Version.h"

namespace salon::headless::test {
namespace {

using engine::TraceRecord;

const std::string kScripts = std::string(SALON_SOURCE_DIR) + "/tests/scripts/";

// Collects the matching records in trace order; leaving out the key matches on the kind alone.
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
    // A negative start is raised to 0, so the -1 of an earlier failed search begins again at the
    // front. Tests that depend on the order therefore check an index before they search from it.
    for (long i = std::max(from, 0L); i < static_cast<long>(all.size()); ++i)
        if (all[i].kind == kind && (key.empty() || all[i].get(key) == value)) return i;
    return -1;
}

// A missing file and an empty one both give nullopt, so callers need only one check before they
// use the picture.
std::optional<engine::Image> readPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return std::nullopt;
    return engine::decodePng(bytes);
}

// The temporary stream is closed at the end of the statement, so the file is complete before salon
// is started on it.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// What one run of the program left behind. The trace stays empty when the program exits with 2.
struct ScriptRun {
    RunResult result;
    std::vector<TraceRecord> trace;
};

// Trace and screenshots go to `dir`, while the data folder is passed separately so that two runs
// can share their saves. A second run with the same `dir` uses the same trace path, so copy out
// what is still needed from the files of the first.
ScriptRun runScript(const std::string& script, const TempFolder& dir, const std::string& data) {
    ScriptRun run;
    run.result = runSalon({"--headless", "--script", script, "--trace", dir / "trace.jsonl", "--shots",
                           dir / "shots", "--data", data});
    // A script that does not parse stops before the trace is opened.
    if (run.result.exitCode == 2) return run;
    std::string why;
    // With an exit code other than 2 the trace must exist and be readable, even when the script
    // failed on an expectation.
    auto trace = readTrace(dir / "trace.jsonl", &why);
    EXPECT_TRUE(trace.has_value()) << why;
    if (trace) run.trace = std::move(*trace);
    return run;
}

// Follows one script through its trace. Most searches start at the index of an earlier hit, so the
// checks cover the order of events as well as their presence.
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
    // Also places the effects volume of 0 before soundOn, so it belongs to soundOff.
    ASSERT_GT(on, offEffects);
    long onMusic = indexOf(t, "music.volume", {}, {}, on);
    long onEffects = indexOf(t, "effects.volume", {}, {}, on);
    ASSERT_GE(onMusic, 0);
    ASSERT_GE(onEffects, 0);
    // Switching the sound on brings back the game's own levels, not full volume. Values are
    // compared as the text in the trace.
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
    // The order of pause and stop between themselves is left open, and so is that of resume and
    // start. What counts is that both of the first pair come before both of the second.
    ASSERT_GT(resume, std::max(pause, stop));
    ASSERT_GT(start, std::max(pause, stop));
    EXPECT_NEAR(t[resume].t, 3.0, 1e-3);

    // App-open gate: refused with the network off, refused right after an
    // app-open ad closed, allowed once the wall clock moved 61 s.
    auto asks = traceOf(t, "native", "method", "oppenAdAnroid");
    // All three asks fall at 4.0 s of game time, because moving the wall clock on by 61 s adds no
    // frames.
    ASSERT_EQ(asks.size(), 3u);
    for (const auto& a : asks)
        EXPECT_NEAR(a.t, 4.0, 1e-3);
    long firstAsk = indexOf(t, "native", "method", "oppenAdAnroid");
    long probe = indexOf(t, "host.call", "method", "NetworkisConnected", firstAsk);
    // The first connection query after the first ask, which must have been answered with no
    // network.
    ASSERT_GE(probe, 0);
    EXPECT_EQ(t[probe].get("answer"), "false");
    auto shown = traceOf(t, "host.call", "method", "showAdIfAvailable");
    ASSERT_EQ(shown.size(), 1u);
    // The inner search finds the second ask and the outer one starts just behind it to find the
    // third. The single showAdIfAvailable call must come after that one.
    long lastAsk = indexOf(t, "native", "method", "oppenAdAnroid",
                           indexOf(t, "native", "method", "oppenAdAnroid", firstAsk + 1) + 1);
    EXPECT_GT(indexOf(t, "host.call", "method", "showAdIfAvailable"), lastAsk);

    // A banner of 96 px on a 960 px window: every scene at 0.9 from now on.
    auto scale = traceOf(t, "store.set", "key", "AdScale");
    ASSERT_FALSE(scale.empty());
    // The last write counts, as the scale may be stored more than once: 96 / 960 is 0.1, which
    // leaves 0.9 for the scenes.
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
    // The two bounds leave about a second on each side of the expected time.
    EXPECT_LT(scenes[1].t, 9.5);
    auto appOpen = traceOf(run.trace, "host.call", "method", "AppOpenMethod");
    ASSERT_EQ(appOpen.size(), 1u);
    // The app-open call must come no later than the switch to the main screen.
    EXPECT_LE(appOpen[0].t, scenes[1].t);

    auto loading = readPng(dir / "shots/loading.png"), main = readPng(dir / "shots/main.png");
    ASSERT_TRUE(loading.has_value());
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(loading->width, 540);
    EXPECT_EQ(loading->height, 960);
    // Two different screens were drawn, neither of them blank.
    auto distinctColours = [](const engine::Image& img) {
        std::set<std::uint32_t> seen;
        // Looks at every 97th pixel, four bytes each, and stops at 100 colours. 97 shares no
        // factor with the width of 540, so the samples wander across the columns instead of
        // staying in a few. A 540 x 960 picture gives about 5300 of them. Alpha is left out of the
        // packed colour.
        for (std::size_t i = 0; i + 3 < img.pixels.size() && seen.size() < 100; i += 4 * 97)
            seen.insert(img.pixels[i] | img.pixels[i + 1] << 8 | img.pixels[i + 2] << 16);
        return seen.size();
    };
    EXPECT_GE(distinctColours(*loading), 20u);
    EXPECT_GE(distinctColours(*main), 20u);
    // Both pictures could pass the colour count and still show the same screen; this rules that
    // out.
    EXPECT_NE(loading->pixels, main->pixels);
}

// Both runs share one data folder. The first stores isGameLaunchFirstTime1 once; the second finds
// it there and does not write it again, but does write GameStartNewDay. The second trace must
// replace the first in `dir`, or the old record would still be found.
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

// One script with the way its run must end. The script's path is known only when the test runs,
// hence the placeholder in `message`.
struct Failing {
    const char* name;
    const char* script; // written to <dir>/bad.salon
    int exitCode;
    const char* message; // a part of stderr; "@" stands for the script's path
};

// Shows a case by its name in test listings.
void PrintTo(const Failing& c, std::ostream* out) {
    *out << c.name;
}

class ScriptRunsFailing : public ::testing::TestWithParam<Failing> {};

// Most scripts have `native soundOff` behind the line that should stop them, so its trace record
// would show that the run went too far. A script that fails to parse gets an empty trace from
// runScript(), as nothing in it is played.
TEST_P(ScriptRunsFailing, StopWithTheirExitCodeAndMessageAndRunNoFurther) {
    const Failing& c = GetParam();
    TempFolder dir;
    std::string script = dir / "bad.salon";
    writeText(script, c.script);
    ScriptRun run = runScript(script, dir, dir / "data");
    EXPECT_EQ(run.result.exitCode, c.exitCode) << run.result.err;
    std::string message = c.message;
    // Replaces the first '@' only. For the malformed script the text becomes the full path
    // followed by `:3: unknown command 'jump'`.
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
        // gtest accepts only letters, digits and underscores in these names, so `nothing after the
        // end` becomes `nothing_after_the_end`.
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

// Wrong usage must end with code 2 and a message that names the problem. The cases cover absent
// and unsuitable files, folders in place of files and the reverse, malformed values, and options
// that do not go together.
TEST(ScriptRuns, BadArgumentsAndMissingScriptsExitWithTwo) {
    TempFolder dir;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    writeText(dir / "empty.salon", "# nothing but a comment\n\n");
    writeText(dir / "ok.salon", "launch\n");
    writeText(dir / "a-file", "x");
    const std::string ok = dir / "ok.salon";
    // `dir / name` gives a string and binds tighter than `+`, so the expected messages can be
    // joined around a path without brackets.
    for (const Case& c : {
             Case{{"--headless"}, "--headless needs --script FILE"},
             Case{{"--headless", "--script", dir / "none.salon"}, "cannot read the script"},
             Case{{"--headless", "--script", dir.path()}, "is a folder, not a file"},
             Case{{"--headless", "--script", dir / "empty.salon"}, "has no commands"},
             Case{{"--headless", "--script", ok, "--assets", dir / "no-such-art"}, "does not exist"},
             Case{{"--headless", "--script", ok, "--assets", dir / "a-file"}, "is not a folder"},
             Case{{"--assets", dir / "no-such-art"}, "--assets " + dir / "no-such-art" + " does not exist"},
             Case{{"--frobnicate"}, "unknown argument '--frobnicate'"},
             Case{{"--size", "540by960"}, "--size needs WIDTHxHEIGHT"},
             Case{{"--zoom", "0"}, "--zoom needs a factor"},
             Case{{"--headless", "--script", ok, "--zoom", "0.5"}, "are for the desktop window"},
         }) {
        // The display variables are removed, so an argument that is accepted by mistake cannot
        // open a window on the machine running the tests.
        RunResult r = runSalon(c.args, {"-DISPLAY", "-WAYLAND_DISPLAY"});
        EXPECT_EQ(r.exitCode, 2) << c.args.back();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(ScriptRuns, VersionPrintsTheProjectVersion) {
    RunResult r = runSalon({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    // SALON_VERSION has to be a string literal, since it is joined to the one before it at compile
    // time.
    EXPECT_TRUE(r.out.starts_with("salon " SALON_VERSION)) << r.out;
    // Exactly one newline: the version is the only line printed.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

// A picture of one colour at a file-system path.
void writePng(const std::string& path, int width, int height, std::array<std::uint8_t, 4> c) {
    engine::Image img;
    img.width = width;
    img.height = height;
    // The cast comes first so that the product is computed in size_t and not in int. Each pixel
    // takes four bytes, red, green, blue and alpha.
    img.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
        std::copy(c.begin(), c.end(), img.pixels.begin() + static_cast<std::ptrdiff_t>(i));
    }
    auto png = engine::encodePng(img);
    // A fatal failure only leaves this function: the caller goes on without the file and fails
    // later, when the picture does not show.
    ASSERT_TRUE(png.has_value());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

// Returns whole lines, so a line with the text in it twice counts once. The tests pass `salon: `
// to count the program's own warnings.
std::vector<std::string> linesWith(const std::string& text, std::string_view what) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(what) != std::string::npos) out.push_back(line);
    return out;
}

// Gives the studio folder one good picture and two broken ones. The good one must show on screen;
// each broken one must be named once and replaced by the placeholder from the build tree, without
// stopping the run.
TEST(ScriptRuns, AStudioFolderNamedRelativelyReplacesPicturesAndBrokenOnesFallBackWithOneWarningEach) {
    TempFolder dir;
    const std::string generated = std::string(SALON_BINARY_DIR) + "/assets/";
    auto placeholder = readPng(generated + "bg_quorvel.png");
    ASSERT_TRUE(placeholder.has_value());
    std::filesystem::create_directories(dir / "art");
    // The start-up screen's background in magenta, at the placeholder's size.
    writePng(dir / "art/bg_quorvel.png", placeholder->width, placeholder->height, {255, 0, 255, 255});
    // Its title cut short, and its bar's back part not a picture at all.
    std::ifstream title(generated + "title_quorvel.png", std::ios::binary);
    std::string titleBytes((std::istreambuf_iterator<char>(title)), std::istreambuf_iterator<char>());
    // A third of the file keeps the start of a real PNG but not the whole picture, so decoding
    // fails further in than it does for the HTML text below.
    writeText(dir / "art/title_quorvel.png", titleBytes.substr(0, titleBytes.size() / 3));
    writeText(dir / "art/progress_bar_back_part_quorvel.png", "<html>404</html>");
    writeText(dir / "shot.salon", "window 540 960\nlaunch\nwait 0.5\nscreenshot loading.png\n");

    // Every folder named relative to the folder salon runs in.
    RunResult r = runSalon({"--headless", "--script", "shot.salon", "--assets", "art", "--data", "data",
                            "--shots", "shots", "--trace", "trace.jsonl"},
                           {}, {"env", "-C", dir.path()});
    // `env -C` changes the folder before salon starts, so the relative names above resolve inside
    // `dir` and not in the test's own working folder.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto shot = readPng(dir / "shots/loading.png");
    ASSERT_TRUE(shot.has_value());
    int magenta = 0, samples = 0;
    // Samples a grid 40 pixels apart, which is 14 x 24 = 336 points on a 540 x 960 picture, so
    // more than 112 must be magenta. The rest may be covered by the title and the bar.
    for (int y = 20; y < shot->height; y += 40)
        for (int x = 10; x < shot->width; x += 40, ++samples) {
            const std::uint8_t* p = shot->row(y) + x * 4;
            // Wide limits instead of an exact match, so slight changes from filtering or blending
            // still count. The comparison adds 1 or 0.
            magenta += p[0] > 200 && p[1] < 60 && p[2] > 200;
        }
    EXPECT_GT(magenta, samples / 3) << "the studio's background shows";

    // Exactly two warnings: one for each broken picture, and none for the background that was
    // replaced properly.
    EXPECT_EQ(linesWith(r.err, "salon: ").size(), 2u) << r.err;
    EXPECT_EQ(linesWith(r.err, "art/title_quorvel.png does not decode").size(), 1u) << r.err;
    EXPECT_EQ(linesWith(r.err, "art/progress_bar_back_part_quorvel.png does not decode").size(), 1u) << r.err;
    auto trace = readTrace(dir / "trace.jsonl");
    ASSERT_TRUE(trace.has_value());
    EXPECT_EQ(traceOf(*trace, "asset.warning").size(), 2u);
    EXPECT_TRUE(traceOf(*trace, "asset.missing").empty()) << "the placeholders stood in";
}

// Reaching the main screen shows that the game plays on when its settings cannot be saved. A scene
// that did not match would give exit code 1.
TEST(ScriptRuns, AReadOnlyDataFolderIsSaidOnceAndTheGameGoesOn) {
    TempFolder dir;
    // Others may enter and read but not write (0755), because the run may take place under another
    // user who still has to reach the script and the data folder.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all &
                                                 ~std::filesystem::perms::group_write &
                                                 ~std::filesystem::perms::others_write);
    std::filesystem::create_directories(dir / "data");
    writeText(dir / "s.salon",
              "window 540 960\nsdk interstitial after 4\nlaunch\nwait 12\nexpect scene MainScreen\n");
    // Done after the files are in place: from here on nobody may create a file in the data folder,
    // not even its owner (0555).
    std::filesystem::permissions(
        dir / "data", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                          std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                          std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // The superuser writes anywhere: run as nobody then.
    std::vector<std::string> launcher;
    // setpriv changes the user and group and drops extra groups before it starts salon, so the
    // permission bits apply to that process.
    if (geteuid() == 0) launcher = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    RunResult r = runSalon({"--headless", "--script", dir / "s.salon", "--data", dir / "data"}, {}, launcher);
    // Made writable again before the checks, since a fatal one returns early and the temporary
    // folder must still be removable.
    std::filesystem::permissions(dir / "data", std::filesystem::perms::owner_all);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto said = linesWith(r.err, "salon: ");
    // The game may try to save many times during the 12 s, but the player is told once.
    ASSERT_EQ(said.size(), 1u) << r.err;
    EXPECT_NE(said[0].find("settings file " + dir / "data/UserDefault.xml"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("kept in memory"), std::string::npos) << said[0];
}

// A settings file the player cannot read (a restored backup with the wrong
// owner) is said once and left as it is; once readable, its values are all
// there. A FIFO in its place does not hold up the run and is moved aside.
TEST(ScriptRuns, AnUnreadableOrSpecialSettingsFileIsSaidOnceAndKept) {
    TempFolder dir;
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                        std::filesystem::perms::others_exec);
    std::filesystem::create_directories(dir / "data");
    // The folder itself is open to everyone, so the file's own permissions are what stands in the
    // way of reading it.
    std::filesystem::permissions(dir / "data", std::filesystem::perms::all);
    writeText(dir / "s.salon", "launch\nwait 3\n");
    const std::string file = dir / "data/UserDefault.xml";
    // Encoded with the engine's own codec, so the engine can read the file again at the end. The
    // text is kept to compare it byte for byte.
    const std::string saved =
        engine::SettingsCodec::encode({{"HairStyle_5", true}, {"isGameLaunchFirstTime1", true}});
    writeText(file, saved);
    // No permission bits at all, which shuts out the owner too, so the case also works when the
    // tests do not run as root.
    std::filesystem::permissions(file, std::filesystem::perms::none);
    std::vector<std::string> launcher;
    if (geteuid() == 0) launcher = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    RunResult r = runSalon({"--headless", "--script", dir / "s.salon", "--data", dir / "data"}, {}, launcher);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto said = linesWith(r.err, "salon: ");
    ASSERT_EQ(said.size(), 1u) << r.err;
    EXPECT_NE(said[0].find("settings file " + file + ": unreadable"), std::string::npos) << said[0];
    // The test needs to read the file again to see what the run left in it.
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ifstream in(file);
    // Unchanged text shows that the run neither replaced the file with fresh settings nor added to
    // it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), saved);
    EXPECT_TRUE(engine::UserDefault(file).getBoolForKey("HairStyle_5"));

    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    // Opening a FIFO to read normally blocks until someone opens it for writing, and nobody does
    // here. The run can end only if salon looks at the file type first or opens it without
    // waiting. It runs as the test's own user, as no permission is in play.
    r = runSalon({"--headless", "--script", dir / "s.salon", "--data", dir / "data"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    said = linesWith(r.err, "salon: ");
    ASSERT_EQ(said.size(), 1u) << r.err;
    EXPECT_NE(said[0].find("not a file"), std::string::npos) << said[0];
    // Moving it aside keeps what was there and frees the name, so the settings of this first
    // launch can be written to a real file, which the next line reads back.
    EXPECT_TRUE(std::filesystem::is_fifo(file + ".corrupt"));
    EXPECT_TRUE(engine::UserDefault(file).getBoolForKey("isGameLaunchFirstTime1"));
}

// The picture takes its size from the script's `window` line, and the program prints where it
// saved the file.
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

// With no display and no script given, the program falls back to its demo. Trace and screenshots
// land in the data folder, and the output must name both, or the player would not know where to
// look.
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
    // The demo ends on the map, so this matches the last screenshot in the list above.
    EXPECT_EQ(scenes.back().get("name"), "LevelScreen");
}

// Here the program is told of a display or a video driver, but no window that anyone could see can
// open. It must fall back to the demo and leave the player's saves alone.
TEST(ScriptRuns, WhenNoVisibleWindowOpensTheDemoPlaysInAFolderOfItsOwn) {
#ifndef SALON_TEST_DESKTOP
    // Returns from the test, so nothing below runs in a build without the desktop window.
    GTEST_SKIP() << "salon was built without the desktop window";
#endif
    // `-NAME` takes a variable out of the environment and `NAME=value` sets it.
    struct Case {
        const char* what;
        std::vector<std::string> env;
    };
    const Case cases[] = {
        {"a stale DISPLAY", {"-WAYLAND_DISPLAY", "DISPLAY=:97", "XDG_RUNTIME_DIR=/nonexistent"}},
        {"only the offscreen driver", {"-WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen", "DISPLAY=:97"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder data;
        // The player's saves, which the demo must neither read nor change.
        writeText(data / "UserDefault.xml", "the player's settings");
        // The demo's output still goes under the given data folder; only its settings are kept
        // elsewhere.
        RunResult r = runSalon({"--data", data.path()}, c.env);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("playing the headless demo script"), std::string::npos) << r.out;
        EXPECT_TRUE(readPng(data / "demo-shots/04-map.png").has_value());
        std::ifstream saved(data / "UserDefault.xml");
        std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
        // Any save written to the player's file would change this text.
        EXPECT_EQ(text, "the player's settings");
        auto trace = readTrace(data / "demo-trace.jsonl");
        // Fatal, because the next line dereferences the trace. A write of the first-launch key
        // shows that the demo began without any settings.
        ASSERT_TRUE(trace.has_value());
        EXPECT_FALSE(traceOf(*trace, "store.set", "key", "isGameLaunchFirstTime1").empty())
            << "the demo is a first launch";
    }
}

// The desktop window of a size in pixels captured after 45 frames under an
// X server of 1280 x 1024 pixels, and a headless screenshot of the same
// moment (0.75 s) at that size.
struct Capture {
    // Result of captureBoth(). A picture is nullopt when its file was not written or does not
    // decode, so tests check both before using them.
    RunResult window;
    std::optional<engine::Image> inWindow, headless;
};

// Windows can be captured only when the desktop part was built and xvfb-run is installed. Tests
// skip themselves when this is false.
bool canCaptureWindows() {
#ifndef SALON_TEST_DESKTOP
    return false;
#endif
    // `command -v` gives 0 only when the shell finds the program; its output is thrown away.
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// Starts the program twice, once with a window and once headless, each with its own data folder,
// so that both are first launches and show the same thing. Failures are recorded without stopping,
// so the caller still gets whatever was produced.
Capture captureBoth(const TempFolder& dir, int width, int height) {
    Capture out;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // `-a` lets xvfb-run pick a free display number, so tests can run side by side. The screen
    // size given here is the one that the test of the large phone size checks against.
    out.window =
        runSalon({"--size", size, "--screenshot-after", "45", dir / "window.png", "--data", dir / "d1"}, {},
                 {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"});
    EXPECT_EQ(out.window.exitCode, 0) << out.window.out << out.window.err;
    std::string script = dir / "same.salon";
    // 45 frames at 60 a second are 0.75 s, so the wait must change together with the frame count
    // above.
    writeText(script, "window " + std::to_string(width) + " " + std::to_string(height) +
                          "\nlaunch\nwait 0.75\nscreenshot headless.png\n");
    ScriptRun headless = runScript(script, dir, dir / "d2");
    EXPECT_EQ(headless.result.exitCode, 0) << headless.result.err;
    out.inWindow = readPng(dir / "window.png");
    out.headless = readPng(dir / "shots/headless.png");
    return out;
}

// Compares byte by byte, which works because 270 x 480 fits on the screen and is shown without
// scaling.
TEST(ScriptRuns, DesktopCaptureMatchesTheHeadlessScreenshotOfTheSameMoment) {
    if (!canCaptureWindows()) GTEST_SKIP() << "needs the desktop window and xvfb-run";
    TempFolder dir;
    Capture both = captureBoth(dir, 270, 480);
    auto &a = both.inWindow, &b = both.headless;
    ASSERT_TRUE(a && b);
    // The sizes must agree before the loop, which uses the same index for both pictures.
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    // Keeps the largest difference in a colour channel. Every fourth byte is alpha and is skipped.
    // A difference of up to 8 out of 255 is allowed, as two ways of drawing need not round alike.
    int worst = 0;
    for (std::size_t i = 0; i < a->pixels.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(a->pixels[i] - b->pixels[i]));
    EXPECT_LE(worst, 8);
}

// A channel of the picture at a point between pixel centres (bilinear).
double sample(const engine::Image& img, double x, double y, int channel) {
    // Points outside the picture are moved to its edge, so the mapping below may ask for slightly
    // negative positions.
    x = std::clamp(x, 0.0, img.width - 1.0);
    y = std::clamp(y, 0.0, img.height - 1.0);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    // In the last column or row the neighbour is the pixel itself, which keeps the read inside the
    // picture.
    const int x1 = std::min(x0 + 1, img.width - 1), y1 = std::min(y0 + 1, img.height - 1);
    // The weights of the right and lower neighbours. At x = 2.25 the result takes 0.75 of pixel 2
    // and 0.25 of pixel 3.
    const double fx = x - x0, fy = y - y0;
    auto at = [&](int px, int py) { return static_cast<double>(img.row(py)[px * 4 + channel]); };
    return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
           (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
}

// The window has to shrink to fit the screen, while the game keeps the size asked for. The test
// first checks the window's size and shape, then compares the pictures at the game's resolution.
TEST(ScriptRuns, APhoneSizeLargerThanTheDisplayOpensAWindowThatFitsAndShowsTheSamePicture) {
    if (!canCaptureWindows()) GTEST_SKIP() << "needs the desktop window and xvfb-run";
    TempFolder dir;
    Capture both = captureBoth(dir, 1080, 2340);
    auto &a = both.inWindow, &b = both.headless;
    ASSERT_TRUE(a && b);
    // The window's framebuffer: on the 1280 x 1024 screen, with the game's aspect.
    EXPECT_LE(a->width, 1280);
    EXPECT_LE(a->height, 1024 - 40) << "room for a title bar";
    // A tiny window would fit as well; this makes the program use at least half of the height.
    EXPECT_GT(a->height, 1024 / 2);
    // The aspect is about 2.167. A window 984 pixels high would be about 454 wide, and rounding to
    // whole pixels stays well within the tolerance.
    EXPECT_NEAR(static_cast<double>(a->height) / a->width, 2340.0 / 1080.0, 0.01);
    EXPECT_NE(both.window.out.find("the window shows it at " + std::to_string(a->width) + "x" +
                                   std::to_string(a->height)),
              std::string::npos)
        << both.window.out;
    ASSERT_EQ(b->width, 1080);
    ASSERT_EQ(b->height, 2340);
    // The window's picture scaled up to the game's pixels.
    double total = 0;
    // Window pixels per game pixel, below 1 here as the window is smaller; with a window of 454 x
    // 984 both are about 0.42.
    const double sx = static_cast<double>(a->width) / b->width,
                 sy = static_cast<double>(a->height) / b->height;
    // Goes through every pixel of the large picture and reads the matching point of the small one.
    // The half pixels line up the centres: at a scale of 0.42, pixel 0 maps to 0.5 x 0.42 - 0.5 =
    // -0.29, which sample() moves to the edge. Without them the pictures would be shifted against
    // each other and the mean would rise.
    for (int y = 0; y < b->height; ++y)
        for (int x = 0; x < b->width; ++x)
            for (int c = 0; c < 3; ++c)
                total += std::abs(sample(*a, (x + 0.5) * sx - 0.5, (y + 0.5) * sy - 0.5, c) -
                                  b->row(y)[x * 4 + c]);
    // Averaged over three channels per pixel. A largest difference, as in the unscaled comparison,
    // would not work here, because shrinking softens sharp edges and single pixels there can
    // differ a lot.
    const double mean = total / (3.0 * b->width * b->height);
    EXPECT_LE(mean, 3.0) << "mean absolute difference per channel";
    // Puts the measured value into gtest's XML report, so it can be followed even while the test
    // passes.
    RecordProperty("mean_difference", std::to_string(mean));
}

} // namespace
} // namespace salon::headless::test
