/*
 * Feeds whole script texts to ScriptParser::parse and checks what comes back, without running a
 * game. A well-formed text must give one record per command, holding its source line number and a
 * typed command; a faulty one must give a line, a message and no records. The helper `as` fetches
 * a record's command as a concrete type, so the indexes in these tests count commands from zero,
 * not source lines. Native commands are compared with NativeMethodTable by address, which ties the
 * parser to that table's entries. Faulty texts sit in one table that a single parameterised test
 * walks through.
 */
#include "platform/headless/ScriptParser.h"
#include "platform/headless/NativeMethodTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace salon::headless {
namespace {

// Fetches command `index` as a T. A wrong type is reported and a default T returned, so the test
// goes on to its other checks. An index past the end is reported too, but then at() throws, which
// ends the test. The reference points into `p`, so it must not outlive the ParsedScript.
template <class T> const T& as(const ParsedScript& p, std::size_t index) {
    EXPECT_LT(index, p.script.lines.size());
    const T* cmd = std::get_if<T>(&p.script.lines.at(index).command);
    EXPECT_NE(cmd, nullptr) << "line " << index << " has another command type";
    // Static because the function returns a reference to it; each T has its own, and each T used
    // here must be default constructible.
    static const T fallback{};
    return cmd ? *cmd : fallback;
}

TEST(ScriptParser, ReadsEveryCommandWithItsValuesAndLineNumbers) {
    const char* text = "# set-up\n"
                       "window 720 1280\n"
                       "clock 2027-03-05 08:30:15   # local time\n"
                       "seed 18446744073709551615\n"
                       "host network off\n"
                       "sdk interstitial after 3.5\n"
                       "sdk rewarded never\n"
                       "sdk reward fail\n"
                       "sdk icon on\n"
                       "sdk banner-height 150\n"
                       "\n"
                       "launch\n"
                       "wait 2.25\n"
                       "clock +90\n"
                       "tap 320 -4.5\n"
                       "down 1 2\n"
                       "move 3 4\n"
                       "up 5 6\n"
                       "drag 10 20 30 40 0.5 8\n"
                       "key back\n"
                       "host background\n"
                       "host foreground\n"
                       "native bannerAdScaleGet 1 150.5\n"
                       "native soundOn\n"
                       "screenshot main.png\n"
                       "expect scene MainScreen\n"
                       "quit\n";
    ParsedScript p = ScriptParser::parse(text);
    // The streamed text is evaluated only when the assertion fails, so p.error is not dereferenced
    // after a good parse. The other tests here rely on the same rule.
    ASSERT_TRUE(p.ok()) << p.error->line << ": " << p.error->message;
    ASSERT_EQ(p.script.lines.size(), 25u);
    EXPECT_EQ(p.script.lines[0].number, 2);
    EXPECT_EQ(p.script.lines[9].number, 12); // launch, after the blank line
    EXPECT_EQ(p.script.lines.back().number, 27);

    EXPECT_EQ(as<WindowCommand>(p, 0).width, 720);
    EXPECT_EQ(as<WindowCommand>(p, 0).height, 1280);
    const auto& clock = as<ClockSetCommand>(p, 1).local;
    // Compares all six fields at once. The trailing comment on the clock line must not end up in
    // the seconds.
    EXPECT_EQ(std::tie(clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second),
              std::make_tuple(2027, 3, 5, 8, 30, 15));
    // This is the largest 64-bit unsigned value. Reading the seed through a signed integer or a
    // double would lose it.
    EXPECT_EQ(as<SeedCommand>(p, 2).seed, 18446744073709551615ull);
    EXPECT_FALSE(as<HostNetworkCommand>(p, 3).connected);
    EXPECT_EQ(as<SdkReadyCommand>(p, 4).kind, AdKind::INTERSTITIAL);
    EXPECT_EQ(as<SdkReadyCommand>(p, 4).after, 3.5);
    EXPECT_EQ(as<SdkReadyCommand>(p, 5).kind, AdKind::REWARDED);
    // `never` is an empty optional, which keeps it apart from `after 0`, a report that is due at
    // once.
    EXPECT_FALSE(as<SdkReadyCommand>(p, 5).after.has_value());
    EXPECT_FALSE(as<SdkRewardCommand>(p, 6).earn);
    EXPECT_TRUE(as<SdkIconCommand>(p, 7).loaded);
    EXPECT_EQ(as<SdkBannerHeightCommand>(p, 8).pixels, 150);
    // Called only for its type check; the command has no value to compare here.
    as<LaunchCommand>(p, 9);
    EXPECT_EQ(as<WaitCommand>(p, 10).seconds, 2.25);
    EXPECT_EQ(as<ClockAdvanceCommand>(p, 11).seconds, 90);
    EXPECT_EQ(as<PointerCommand>(p, 12).phase, PointerPhase::TAP);
    EXPECT_EQ(as<PointerCommand>(p, 12).at, engine::Vec2(320, -4.5f));
    EXPECT_EQ(as<PointerCommand>(p, 13).phase, PointerPhase::DOWN);
    EXPECT_EQ(as<PointerCommand>(p, 14).phase, PointerPhase::MOVE);
    EXPECT_EQ(as<PointerCommand>(p, 15).phase, PointerPhase::UP);
    EXPECT_EQ(as<PointerCommand>(p, 15).at, engine::Vec2(5, 6));
    const auto& drag = as<DragCommand>(p, 16);
    EXPECT_EQ(drag.from, engine::Vec2(10, 20));
    EXPECT_EQ(drag.to, engine::Vec2(30, 40));
    EXPECT_EQ(drag.seconds, 0.5);
    EXPECT_EQ(drag.steps, 8);
    EXPECT_EQ(as<KeyCommand>(p, 17).key, engine::KeyCode::BACK);
    EXPECT_TRUE(as<HostLifecycleCommand>(p, 18).background);
    EXPECT_FALSE(as<HostLifecycleCommand>(p, 19).background);
    const auto& native = as<NativeCommand>(p, 20);
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(native.method, nullptr);
    EXPECT_EQ(native.method->name, "bannerAdScaleGet");
    EXPECT_EQ(native.args, (std::vector<double>{1, 150.5}));
    EXPECT_EQ(as<NativeCommand>(p, 21).method, NativeMethodTable::find("soundOn"));
    EXPECT_EQ(as<ScreenshotCommand>(p, 22).file, "main.png");
    EXPECT_EQ(as<ExpectSceneCommand>(p, 23).name, "MainScreen");
    as<QuitCommand>(p, 24);
}

TEST(ScriptParser, AcceptsCrLfTabsAndACommentOnlyFile) {
    ParsedScript p = ScriptParser::parse("launch\r\n\twait\t1\r\n#only a comment\r\n   \r\nquit");
    ASSERT_TRUE(p.ok());
    ASSERT_EQ(p.script.lines.size(), 3u);
    EXPECT_EQ(as<WaitCommand>(p, 1).seconds, 1.0);
    EXPECT_EQ(p.script.lines[2].number, 5);

    // A text without commands is a valid parse with an empty script. Refusing to run such a file
    // is left to the program, which exits with 2 for it.
    EXPECT_TRUE(ScriptParser::parse("# nothing to do\n\n").ok());
    EXPECT_TRUE(ScriptParser::parse("").script.lines.empty());
}

// These lines change the simulated surroundings and may come on either side of `launch`, unlike
// `window`, `seed` and the absolute `clock`, which the table below rejects after it.
TEST(ScriptParser, SdkAndHostNetworkLinesAreAllowedAfterLaunchToo) {
    ParsedScript p = ScriptParser::parse("launch\nsdk rewarded after 0\nhost network on\nsdk icon off\n");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(as<SdkReadyCommand>(p, 1).after, 0.0);
    EXPECT_TRUE(as<HostNetworkCommand>(p, 2).connected);
}

// Builds a call for each method in the table from its own argKinds, so a method added to the table
// is covered without a change here.
TEST(ScriptParser, NativeArgumentsFollowTheMethodsSignature) {
    for (const NativeMethod& m : NativeMethodTable::all()) {
        std::string line = "launch\nnative " + std::string(m.name);
        // Kind 'i' gets a whole number and other kinds get a fraction. bannerAdScaleGet takes a
        // whole first argument and a fractional second one, so its line becomes `native
        // bannerAdScaleGet 2 0.5`.
        for (char kind : m.argKinds)
            line += kind == 'i' ? " 2" : " 0.5";
        ParsedScript p = ScriptParser::parse(line);
        ASSERT_TRUE(p.ok()) << m.name << ": " << p.error->message;
        // Compares addresses: all() and the parser must hand out the same table entries, not
        // copies of them.
        EXPECT_EQ(as<NativeCommand>(p, 1).method, &m);
        EXPECT_EQ(as<NativeCommand>(p, 1).args.size(), m.argKinds.size());
    }
}

// Looks only at the top level of the folder and skips other extensions. A new .salon file there is
// covered as soon as it exists.
TEST(ScriptParser, EveryExampleScriptParses) {
    int scripts = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(SALON_SOURCE_DIR) + "/tests/scripts")) {
        if (entry.path().extension() != ".salon") continue;
        ++scripts;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        ParsedScript p = ScriptParser::parse(text.str());
        EXPECT_TRUE(p.ok()) << entry.path().filename() << ":" << p.error->line << ": " << p.error->message;
    }
    // Keeps the test from passing on an empty folder, where the loop would check nothing.
    EXPECT_GE(scripts, 3);
}

// One faulty text with the error it must give. `line` counts from 1 and includes blank and comment
// lines.
struct Malformed {
    const char* text;
    int line;
    const char* message; // a part of the message
};

class ScriptParserMalformed : public ::testing::TestWithParam<Malformed> {};

// Runs once per table row. The message is matched as a substring, so the wording around it may
// change without touching the table.
TEST_P(ScriptParserMalformed, StopsAtTheFirstFaultyLine) {
    const Malformed& c = GetParam();
    ParsedScript p = ScriptParser::parse(c.text);
    ASSERT_FALSE(p.ok()) << c.text;
    EXPECT_EQ(p.error->line, c.line) << c.text;
    EXPECT_NE(p.error->message.find(c.message), std::string::npos) << "message: " << p.error->message;
    // A failed parse hands back no commands at all, even when the lines before the fault were
    // good, so a caller cannot play half a script.
    EXPECT_TRUE(p.script.lines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptParserMalformed,
    ::testing::Values(
        // unknown words
        Malformed{"launch\njump 3\n", 2, "unknown command 'jump'"},
        Malformed{"Launch\n", 1, "unknown command 'Launch'"},
        Malformed{"sdk video after 2\n", 1, "unknown sdk setting 'video'"},
        Malformed{"sdk reward maybe\n", 1, "'earn' or 'fail'"},
        Malformed{"host network maybe\n", 1, "'on' or 'off'"},
        Malformed{"launch\nhost sleep\n", 2, "unknown host event 'sleep'"},
        Malformed{"launch\nkey home\n", 2, "unknown key 'home'"},
        Malformed{"launch\nnative soundOnn\n", 2, "unknown native method 'soundOnn'"},
        Malformed{"launch\nexpect girl 2\n", 2, "expect scene NAME"},
        // counts and numbers
        Malformed{"window 1080\n", 1, "window W H"},
        Malformed{"window 0 1920\n", 1, "the width must be a whole number from 1"},
        Malformed{"window 1080.5 1920\n", 1, "the width"}, Malformed{"seed -1\n", 1, "the seed"},
        Malformed{"seed 12abc\n", 1, "the seed"}, Malformed{"launch\nwait\n", 2, "wait SECONDS"},
        Malformed{"launch\nwait -1\n", 2, "must not be negative"},
        Malformed{"launch\nwait 1s\n", 2, "seconds must be a number"},
        Malformed{"launch\nwait 86400.5\n", 2, "seconds must be at most 86400"},
        Malformed{"launch\ndrag 1 2 3 4 1e9 2\n", 2, "seconds must be at most 86400"},
        Malformed{"launch\nwait nan\n", 2, "seconds must be a number"},
        Malformed{"launch\nwait inf\n", 2, "seconds must be a number"},
        Malformed{"launch\ntap 1\n", 2, "tap X Y"}, Malformed{"launch\ntap 1 y\n", 2, "y must be a number"},
        Malformed{"launch\ndrag 1 2 3 4 0.5 0\n", 2, "the number of steps"},
        Malformed{"launch\ndrag 1 2 3 4 0.5\n", 2, "drag X1 Y1 X2 Y2 SECONDS STEPS"},
        Malformed{"sdk interstitial after\n", 1, "sdk interstitial after SECONDS|never"},
        Malformed{"sdk rewarded before 3\n", 1, "sdk rewarded after SECONDS|never"},
        Malformed{"sdk banner-height -5\n", 1, "the banner height"},
        Malformed{"launch\nnative admobAdReceive\n", 2, "takes 1 argument, not 0"},
        Malformed{"launch\nnative bannerAdScaleGet 1.5 150\n", 2, "argument 1 must be a whole number"},
        Malformed{"launch\nnative soundOff 1\n", 2, "takes 0 arguments, not 1"},
        Malformed{"launch\nquit now\n", 2, "expected 'quit'"},
        // clock
        Malformed{"clock 2026-02-29 10:00:00\n", 1, "no such date"},
        Malformed{"clock 2026-13-01 10:00:00\n", 1, "no such date"},
        Malformed{"clock 2026-12-22 24:00:00\n", 1, "no such time"},
        Malformed{"clock 2026/12/22 12:00:00\n", 1, "clock YYYY-MM-DD HH:MM:SS"},
        Malformed{"clock 2026-12-22\n", 1, "clock YYYY-MM-DD HH:MM:SS"},
        Malformed{"launch\nclock +\n", 2, "clock +SECONDS"},
        Malformed{"launch\nclock +-3\n", 2, "clock +SECONDS"},
        Malformed{"launch\nclock +86400.5\n", 2, "seconds must be at most 86400"},
        Malformed{"launch\nclock +9e15\nclock +9e15\n", 2, "seconds must be at most 86400"},
        // screenshots
        Malformed{"launch\nscreenshot main.jpg\n", 2, "ending in .png"},
        Malformed{"launch\nscreenshot ../main.png\n", 2, "plain file name"},
        Malformed{"launch\nscreenshot a/b.png\n", 2, "plain file name"},
        Malformed{"launch\nscreenshot .png\n", 2, "plain file name"},
        // order
        Malformed{"launch\nwindow 100 100\n", 2, "'window' must come before 'launch'"},
        Malformed{"launch\nseed 3\n", 2, "must come before 'launch'"},
        Malformed{"launch\nclock 2026-12-22 12:00:00\n", 2, "must come before 'launch'"},
        Malformed{"launch\nwait 1\nlaunch\n", 3, "already launched"},
        Malformed{"wait 1\n", 1, "needs 'launch' first"}, Malformed{"tap 1 2\n", 1, "needs 'launch' first"},
        Malformed{"native soundOn\n", 1, "needs 'launch' first"},
        Malformed{"screenshot a.png\n", 1, "needs 'launch' first"},
        Malformed{"expect scene MainScreen\n", 1, "needs 'launch' first"},
        Malformed{"host background\n", 1, "needs 'launch' first"},
        Malformed{"launch\nmove 1 2\n", 2, "needs a finger down"},
        Malformed{"launch\ndown 1 2\nup 1 2\nup 1 2\n", 4, "needs a finger down"},
        Malformed{"launch\ndown 1 2\ndown 3 4\n", 3, "while a finger is down"},
        Malformed{"launch\ndown 1 2\ntap 3 4\n", 3, "while a finger is down"},
        Malformed{"launch\ndown 1 2\ndrag 1 2 3 4 1 2\n", 3, "while a finger is down"},
        Malformed{"launch\nhost foreground\n", 2, "not in the background"},
        Malformed{"launch\nhost background\nwait 1\nhost background\n", 4, "already in the background"},
        // the first fault wins, even with later faults
        Malformed{"launch # ok\n\n# fine\nwait x\njump\n", 4, "seconds must be a number"}));

} // namespace
} // namespace salon::headless
