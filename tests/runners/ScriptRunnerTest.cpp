// The runner's own mechanics, in process with the null renderer: how lines
// move game time and the wall clock, where input lands, when the simulated
// SDK reports, and when a run stops.
#include "platform/headless/ScriptRunner.h"
#include "app/GameState.h"
#include "bridge/AdNetwork.h"
#include "bridge/NativeBridge.h"
#include "bridge/NativeCallbacks.h"
#include "bridge/Pellora.h"
#include "platform/headless/RunnerFolders.h"
#include "platform/headless/ScriptParser.h"
#include "tests/runners/TraceFile.h"

#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Trace.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/scene/Director.h"
#include "engine/store/UserDefault.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace salon::headless {
namespace {

// Gives each test a runner without GL on a temporary data folder. The engine keeps its state in
// process-wide singletons, so restart() rebuilds that state before each test. Output, errors and
// trace records collect in members that the tests read after a play.
class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { restart(folder_, ""); }
    // A fresh runner, trace and game, with `data` as the writable folder.
    void restart(const test::TempFolder& data, const std::string& assets) {
        // The old runner goes first, while the singletons it was playing on still exist.
        runner_.reset();
        sink_.records.clear();
        out_.str("");
        err_.str("");
        // A test may call restart() again without a TearDown in between. Detaching everything
        // first keeps sink_ from being attached a second time.
        engine::Trace::detachAll();
        engine::Trace::setTime(0);
        engine::Trace::attach(&sink_);
        // Dropped before the new folders are installed, so that no settings or paths from an
        // earlier folder carry over into the next game.
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        engine::Director::reset();
        std::string why;
        // A failure here leaves restart() with runner_ still null. When that happens in SetUp(),
        // gtest skips the test body.
        ASSERT_TRUE(RunnerFolders::install(data.path(), assets, &why)) << why;
        ScriptRunner::Options options;
        // Without GL everything but screenshots can be played. The script name is the prefix of
        // the runner's messages, as in `test.salon:4:`.
        options.gl = false;
        options.scriptName = "test.salon";
        runner_ = std::make_unique<ScriptRunner>(options, out_, err_);
    }
    // The runner is destroyed before the settings it uses. The sink must be detached because the
    // trace holds a pointer to a member that dies with the fixture.
    void TearDown() override {
        runner_.reset();
        engine::UserDefault::destroyInstance();
        engine::Trace::detach(&sink_);
    }

    // Parses and plays a complete script, including its own `launch`, and returns the runner's
    // exit code. The game stays up afterwards, so a test can add listeners and carry on with
    // playMore().
    int play(const std::string& text) {
        ParsedScript parsed = ScriptParser::parse(text);
        EXPECT_TRUE(parsed.ok()) << parsed.error->message;
        return runner_->run(parsed.script);
    }
    // Lines that follow an earlier play(); built directly, as the parser
    // would reject input lines without their own `launch`.
    int playMore(std::vector<ScriptCommand> commands) {
        // Every line gets the number 100, so messages about these commands begin with
        // `test.salon:100:`.
        Script script;
        for (auto& c : commands)
            script.lines.push_back({100, std::move(c)});
        return runner_->run(script);
    }
    // Copies the records of one kind in trace order. With no key given, the kind alone decides.
    std::vector<engine::TraceRecord> traced(std::string_view kind, std::string_view key = {},
                                            std::string_view value = {}) const {
        std::vector<engine::TraceRecord> out;
        for (const auto& r : sink_.records)
            if (r.kind == kind && (key.empty() || r.get(key) == value)) out.push_back(r);
        return out;
    }

    // Members are destroyed in reverse order, so the runner goes before the streams it writes to
    // and before its data folder.
    test::TempFolder folder_;
    engine::MemoryTraceSink sink_;
    std::ostringstream out_, err_;
    std::unique_ptr<ScriptRunner> runner_;
};

// At 60 frames a second the lines add up to 60 + 2 + 32 = 94 frames. The drag's 0.5 s are 30
// frames in 5 steps of 6, with one frame more for the down and one for the up.
TEST_F(ScriptRunnerTest, WaitsInputAndClockLinesMoveTimeByWholeFrames) {
    ASSERT_EQ(play("clock 2027-03-05 08:30:00\n"
                   "launch\n"
                   "wait 1\n"                 // 60 frames
                   "tap 10 10\n"              // down and up: 2 frames
                   "clock +30\n"              // wall clock only
                   "drag 0 0 100 100 0.5 5\n" // down, 5 x (5 + 1 move), up: 32 frames
                   "wait 0.004\n"),           // rounds to no frame
              ScriptRunner::kDone)
        << err_.str();
    EXPECT_EQ(runner_->frames(), 94);
    EXPECT_NEAR(engine::Director::instance().getTotalTime(), 94.0 / 60.0, 1e-9);
    const std::int64_t launchMs =
        engine::FixedClock::atLocal({2027, 3, 5, 8, 30, 0})->millisecondsSinceEpoch();
    // 94 frames are 1566.67 ms, rounded to 1567, and the `clock +30` line adds 30000 ms that game
    // time does not see.
    EXPECT_EQ(engine::Clock::instance().millisecondsSinceEpoch(), launchMs + 1567 + 30000);
    // 08:30:00 plus 31.567 s; the second is cut off, not rounded up.
    EXPECT_EQ(engine::Clock::instance().localDate().second, 31);
}

// Each wait is 6 frames or 100 ms, so 600 of them make 3600 frames and exactly 60000 ms. Adding a
// rounded 17 ms per frame would give 61200 ms instead, so the clock must not build up the rounding
// of single frames.
TEST_F(ScriptRunnerTest, ManyShortWaitsDoNotDriftFromOneLongOne) {
    std::string text = "launch\n";
    for (int i = 0; i < 600; ++i)
        text += "wait 0.1\n";
    ASSERT_EQ(play(text), ScriptRunner::kDone);
    EXPECT_EQ(runner_->frames(), 3600);
    // The script has no `clock` line, so this is the runner's default start time.
    const std::int64_t launchMs =
        engine::FixedClock::atLocal({2026, 12, 22, 12, 0, 0})->millisecondsSinceEpoch();
    EXPECT_EQ(engine::Clock::instance().millisecondsSinceEpoch(), launchMs + 60000);
}

TEST_F(ScriptRunnerTest, InBackgroundTheWallClockMovesButGameTimeDoesNot) {
    ASSERT_EQ(play("launch\nwait 1\nhost background\nwait 2\nhost foreground\nwait 1\n"),
              ScriptRunner::kDone);
    // The runner counts the 120 background frames too: 60 + 120 + 60. The director's time covers
    // only the 120 in the foreground, which are 2 s, while the wall clock moves by all 4 s.
    EXPECT_EQ(runner_->frames(), 240);
    EXPECT_NEAR(engine::Director::instance().getTotalTime(), 2.0, 1e-9);
    const std::int64_t launchMs =
        engine::FixedClock::atLocal({2026, 12, 22, 12, 0, 0})->millisecondsSinceEpoch();
    EXPECT_EQ(engine::Clock::instance().millisecondsSinceEpoch(), launchMs + 4000);
    EXPECT_EQ(traced("director", "event", "pause").size(), 1u);
    EXPECT_EQ(traced("director", "event", "resume").size(), 1u);
}

TEST_F(ScriptRunnerTest, TouchesAndTheBackKeyArriveInEngineCoordinatesOneFrameAfterTheirLine) {
    // Launching plays no frame, so listeners can be added before the first one and the input below
    // starts at frame 1.
    ASSERT_EQ(play("window 540 960\nlaunch\n"), ScriptRunner::kDone);
    struct Seen {
        char phase;
        engine::Vec2 at;
        long long frame;
    };
    std::vector<Seen> seen;
    auto frame = [&] { return static_cast<long long>(engine::Director::instance().getTotalFrames()); };
    auto touch = engine::EventListenerTouchOneByOne::create();
    // Returning true claims the touch, since its moves and its end are to be recorded as well.
    touch->onTouchBegan = [&](engine::Touch* t, engine::Event*) {
        seen.push_back({'b', t->getLocation(), frame()});
        return true;
    };
    touch->onTouchMoved = [&](engine::Touch* t, engine::Event*) {
        seen.push_back({'m', t->getLocation(), frame()});
    };
    touch->onTouchEnded = [&](engine::Touch* t, engine::Event*) {
        seen.push_back({'e', t->getLocation(), frame()});
    };
    auto keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [&](engine::KeyCode k, engine::Event*) {
        if (k == engine::KeyCode::BACK) seen.push_back({'k', {}, frame()});
    };
    auto& dispatcher = engine::Director::instance().getEventDispatcher();
    dispatcher.addEventListenerWithFixedPriority(touch, -1);
    dispatcher.addEventListenerWithFixedPriority(keys, -1);

    ASSERT_EQ(playMore({PointerCommand{PointerPhase::TAP, {320, 568}},
                        DragCommand{{100, 200}, {300, 600}, 0.1, 2}, KeyCommand{engine::KeyCode::BACK}}),
              ScriptRunner::kDone);
    // Tap: frames 1-2. Drag of 6 frames in 2 steps: down 3, move 6 and 9, up 10. Key: 11.
    std::string phases;
    for (const auto& s : seen)
        phases += s.phase;
    // Fatal, because it also proves that `seen` has seven entries, which keeps the index into
    // `frames` in range below.
    ASSERT_EQ(phases, "bebmmek");
    const std::vector<long long> frames{1, 2, 3, 6, 9, 10, 11};
    // One entry fewer than `frames`, as the key has no position. The drag's first step lands
    // halfway, at (200, 400). Positions must come back in the commands' own coordinates to within
    // half a unit, although the window is 540 x 960.
    const std::vector<engine::Vec2> at{{320, 568}, {320, 568}, {100, 200},
                                       {200, 400}, {300, 600}, {300, 600}};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].frame, frames[i]) << i;
        if (i < at.size()) {
            EXPECT_NEAR(seen[i].at.x, at[i].x, 0.5) << i;
            EXPECT_NEAR(seen[i].at.y, at[i].y, 0.5) << i;
        }
    }
}

// A delay given before `launch` counts from the launch, and one given later counts from its own
// line. The second report is asked for at 1.0 s with no delay and arrives one frame later, at
// 61/60 s.
TEST_F(ScriptRunnerTest, SdkReportsArriveAtTheFrameBoundaryOfTheirTime) {
    ASSERT_EQ(play("sdk rewarded after 0.5\nlaunch\nwait 1\nsdk rewarded after 0\nwait 0.1\n"),
              ScriptRunner::kDone);
    auto loaded = traced("native", "method", "PelloraOnRewardADLoaded");
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_NEAR(loaded[0].t, 0.5, 1e-9);
    EXPECT_NEAR(loaded[1].t, 1.0 + 1.0 / 60.0, 1e-9) << "a report due now waits for the next boundary";
    EXPECT_TRUE(runner_->sdk().rewardedLoaded());
}

// The key handler ends the director in the first frame. If the script went on, the wait would add
// 300 frames and the unknown scene would fail the expectation, so kDone with one frame shows that
// neither line ran.
TEST_F(ScriptRunnerTest, AGameThatEndsItselfStopsTheScript) {
    ASSERT_EQ(play("launch\n"), ScriptRunner::kDone);
    auto keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [](engine::KeyCode, engine::Event*) { engine::Director::instance().end(); };
    engine::Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(keys, -1);
    ASSERT_EQ(
        playMore({KeyCommand{engine::KeyCode::BACK}, WaitCommand{5}, ExpectSceneCommand{"NoSuchScene"}}),
        ScriptRunner::kDone);
    EXPECT_EQ(runner_->frames(), 1);
    EXPECT_EQ(engine::Director::instance().getRunningScene(), nullptr);
    EXPECT_NE(out_.str().find("test.salon:100: the game ended itself"), std::string::npos) << out_.str();
}

// The two failures have different codes: a screenshot without GL is a runtime failure, a wrong
// scene is a failed expectation. The runner can be given more lines after the first failure.
TEST_F(ScriptRunnerTest, ScreenshotsNeedGlAndExpectationsNameTheRunningScene) {
    EXPECT_EQ(play("launch\nexpect scene LodingScreen_PortraitQuorvel\nwait 0.1\nscreenshot a.png\n"),
              ScriptRunner::kRuntimeFailure);
    EXPECT_NE(err_.str().find("test.salon:4: cannot take a screenshot without GL"), std::string::npos)
        << err_.str();
    EXPECT_EQ(playMore({ExpectSceneCommand{"MainScreen"}}), ScriptRunner::kExpectFailed);
    EXPECT_NE(err_.str().find("expected scene MainScreen, running is LodingScreen_PortraitQuorvel"),
              std::string::npos);
}

TEST_F(ScriptRunnerTest, NativeMethodsThatReturnTextShowIt) {
    ASSERT_EQ(play("launch\nnative ironSourceIdSet\nnative firebaseid\nnative soundOn\n"),
              ScriptRunner::kDone);
    // The expected text comes from calling the method directly, so the test does not repeat its
    // value. soundOn returns nothing and must leave no line in the output.
    EXPECT_NE(out_.str().find("test.salon:2: ironSourceIdSet returned \"" + ironSourceIdSet() + "\""),
              std::string::npos)
        << out_.str();
    EXPECT_NE(out_.str().find("test.salon:3: firebaseid returned \"\""), std::string::npos);
    EXPECT_EQ(out_.str().find("soundOn"), std::string::npos);
}

TEST_F(ScriptRunnerTest, PlayedInSmallHunksTheScriptGivesTheSameTraceAsOneRun) {
    // The hair spa script without its screenshots: waits, taps, drags, SDK
    // reports and expectations, and the settings written along the way.
    std::ifstream in(std::string(SALON_SOURCE_DIR) + "/tests/scripts/hair_spa.salon");
    std::string text, line;
    // Drops lines that begin with `screenshot`, as this runner has no GL and would stop at the
    // first one.
    while (std::getline(in, line))
        if (line.rfind("screenshot", 0) != 0) text += line + "\n";
    ParsedScript parsed = ScriptParser::parse(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error->message;

    struct Outcome {
        int code;
        long long frames;
        std::vector<std::string> trace;
        std::string out;
    };
    // Each play is a first launch in a folder of its own.
    std::vector<std::unique_ptr<test::TempFolder>> folders;
    // Plays the script from a fresh start and collects what can be compared. A hunk of 0 means a
    // single run(); other values go through start(), advance() until it returns true, and
    // finish().
    auto playIn = [&](long long hunk) {
        // The folder has to outlive this call, because runner_ stays on it until the next play
        // replaces it.
        folders.push_back(std::make_unique<test::TempFolder>());
        // The runner is destroyed before the game state below it. restart() then resets the
        // engine's side; both halves are needed, or a later play would not begin as a first
        // launch.
        runner_.reset();
        // The game's process-wide state as a new process has it.
        Pellora::removePelloraRewardListener();
        AdNetwork::destroyInstance();
        NativeBridge::destroyInstance();
        resetGameState();
        restart(*folders.back(), SALON_ASSET_DIR);
        int hunks = 0;
        if (hunk == 0) {
            EXPECT_EQ(runner_->run(parsed.script), ScriptRunner::kDone) << err_.str();
        } else {
            runner_->start(parsed.script);
            // `before` is read ahead of each advance(), so the body sees how many frames that one
            // hunk took. The hunk that ends the script is not counted.
            for (long long before = runner_->frames(); !runner_->advance(hunk); before = runner_->frames()) {
                // A hunk goes past its end only by the frames of one short line.
                EXPECT_LE(runner_->frames() - before, hunk + 2);
                ++hunks;
            }
            EXPECT_EQ(runner_->finish(), ScriptRunner::kDone) << err_.str();
            EXPECT_GT(hunks, 100);
        }
        Outcome o{0, runner_->frames(), {}, out_.str()};
        // Compared as JSON text, so a difference in a time or a value shows as well as one in the
        // order.
        for (const auto& r : sink_.records)
            o.trace.push_back(r.toJson());
        return o;
    };
    const Outcome whole = playIn(0);
    // Makes sure the script is long enough to be cut into many hunks.
    ASSERT_GT(whole.frames, 1000);
    for (long long hunk : {1LL, 7LL, 300LL}) {
        const Outcome hunks = playIn(hunk);
        EXPECT_EQ(hunks.frames, whole.frames) << hunk;
        EXPECT_EQ(hunks.out, whole.out) << hunk;
        // The common part is compared first and stops at the first difference, which names the
        // record where the plays part. The length check afterwards catches missing or extra
        // records at the end.
        for (std::size_t i = 0; i < std::min(whole.trace.size(), hunks.trace.size()); ++i)
            ASSERT_EQ(hunks.trace[i], whole.trace[i]) << "hunk " << hunk << ", line " << i;
        EXPECT_EQ(hunks.trace.size(), whole.trace.size()) << hunk;
    }
}

TEST_F(ScriptRunnerTest, InHunksAGameThatEndsItselfStopsTheScriptAtTheSameFrame) {
    ASSERT_EQ(play("launch\n"), ScriptRunner::kDone);
    auto keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [](engine::KeyCode, engine::Event*) { engine::Director::instance().end(); };
    engine::Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(keys, -1);
    Script script;
    script.lines.push_back({7, WaitCommand{1}});
    script.lines.push_back({8, KeyCommand{engine::KeyCode::BACK}});
    script.lines.push_back({9, WaitCommand{5}});
    script.lines.push_back({10, ExpectSceneCommand{"NoSuchScene"}});
    runner_->start(script);
    // Starts at 1 because the last advance() returns true without entering the loop body.
    int hunks = 1;
    while (!runner_->advance(25))
        ++hunks;
    EXPECT_EQ(runner_->finish(), ScriptRunner::kDone);
    EXPECT_EQ(hunks, 3); // 25 + 25 frames of the wait, then its last 10 and the key
    EXPECT_EQ(runner_->frames(), 61);
    EXPECT_NE(out_.str().find("test.salon:8: the game ended itself"), std::string::npos) << out_.str();
}

} // namespace
} // namespace salon::headless
