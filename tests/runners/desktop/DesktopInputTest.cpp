// The desktop window's SDL events as the game receives them: synthetic
// events go through the translator, the director's queue is delivered to a
// listener, and what the listener, the application and the simulated host
// saw is compared. No display is needed.
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopReplay.h"
#include "platform/headless/RunnerFolders.h"
#include "tests/runners/TraceFile.h"

#include "engine/app/Application.h"
#include "engine/base/Trace.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/store/UserDefault.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

namespace salon::desktop {
namespace {

using Log = std::vector<std::string>;

// Notes the background and foreground calls in order. The tests hand it to nobody: constructing it
// is enough for the calls to arrive.
class RecordingApp final : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    Log calls;
};

SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
    // SDL_Event is a union, so it is zeroed first and then filled through the member that fits its
    // type.
    SDL_Event e{};
    e.button.type = type;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event down(int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
    return button(SDL_MOUSEBUTTONDOWN, x, y, which);
}
SDL_Event up(int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
    return button(SDL_MOUSEBUTTONUP, x, y, which);
}
// The state is the mask of buttons held during the motion, which decides whether it counts as a
// drag.
SDL_Event motion(int x, int y, Uint32 state) {
    SDL_Event e{};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.state = state;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// Defaults to a release that is not a repeat, because that is what the translator acts on.
SDL_Event key(SDL_Keycode sym, Uint32 type = SDL_KEYUP, Uint8 repeat = 0) {
    SDL_Event e{};
    e.key.type = type;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    return e;
}
// For a size change the two numbers are the new width and height, for a move the new position.
SDL_Event window(Uint8 what, int w = 0, int h = 0) {
    SDL_Event e{};
    e.window.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

// Builds a simulation, a translator and a director for each test, with listeners that write what
// the game hears into seen_. A test sends SDL events through play and compares the returned log.
class DesktopInputTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 540, kHeight = 960;
    static constexpr WindowSizes kPlain{kWidth, kHeight, kWidth, kHeight};

    void SetUp() override {
        // Trace sinks, user defaults and the director are shared by the whole process, so what an
        // earlier test left in them is dropped before anything is built.
        engine::Trace::detachAll();
        engine::Trace::attach(&sink_);
        engine::UserDefault::destroyInstance();
        engine::Director::reset();
        std::string why;
        ASSERT_TRUE(headless::RunnerFolders::install(folder_.path(), "", &why)) << why;
        DesktopSimulation::Timing quiet;
        // Far beyond the steps of 0.1 by which the tests advance the simulation, so these three
        // stay out of the way.
        quiet.interstitialAfter = quiet.rewardedAfter = quiet.admobBannerAfter = 1000;
        sim_ = std::make_unique<DesktopSimulation>(kWidth, kHeight, quiet);
        input_ = std::make_unique<DesktopInput>(*sim_, &messages_);

        // Engine coordinates are the window's pixels with y up, so the log
        // shows where the game would see each touch.
        engine::Director& d = engine::Director::instance();
        d.setFrameSize({kWidth, kHeight});
        d.setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::EXACT_FIT);
        auto touches = engine::EventListenerTouchOneByOne::create();
        // Copied into each listener below, since the listeners outlive this local. A press at
        // window y 200 is logged as 960 - 200 = 760.
        auto at = [](engine::Touch* t) {
            engine::Vec2 p = t->getLocation();
            return " " + std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
        };
        touches->onTouchBegan = [this, at](engine::Touch* t, engine::Event*) {
            seen_.push_back("began" + at(t));
            // Claims the touch, so that its moves and its end come to this listener too.
            return true;
        };
        touches->onTouchMoved = [this, at](engine::Touch* t, engine::Event*) {
            seen_.push_back("moved" + at(t));
        };
        touches->onTouchEnded = [this, at](engine::Touch* t, engine::Event*) {
            seen_.push_back("ended" + at(t));
        };
        touches->onTouchCancelled = [this, at](engine::Touch* t, engine::Event*) {
            seen_.push_back("cancelled" + at(t));
        };
        d.getEventDispatcher().addEventListenerWithFixedPriority(touches, 1);
        auto keys = engine::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](engine::KeyCode k, engine::Event*) {
            seen_.push_back(k == engine::KeyCode::BACK ? "back pressed" : "other key pressed");
        };
        keys->onKeyReleased = [this](engine::KeyCode k, engine::Event*) {
            seen_.push_back(k == engine::KeyCode::BACK ? "back released" : "other key released");
        };
        d.getEventDispatcher().addEventListenerWithFixedPriority(keys, 2);
    }
    void TearDown() override {
        // The translator refers to the simulation and has to go first. Resetting the director
        // drops the listeners, which capture this fixture, and the sink is detached while it still
        // exists.
        input_.reset();
        sim_.reset();
        engine::Director::reset();
        engine::UserDefault::destroyInstance();
        engine::Trace::detach(&sink_);
    }

    // A fresh simulation, director and translator for the next case.
    void restart() {
        // Only what SetUp builds is new. The text in messages_ and the folder carry over from the
        // case before.
        TearDown();
        SetUp();
    }

    // Handles the events, delivers the queue and returns what the game heard.
    Log play(const std::vector<SDL_Event>& events, const WindowSizes& sizes = kPlain) {
        for (const SDL_Event& e : events)
            input_->handle(e, sizes);
        // Cleared after the translation, so the result holds just what this one delivery brings.
        seen_.clear();
        engine::Director::instance().getEventDispatcher().dispatchQueued();
        return seen_;
    }
    // Looks through the records gathered so far, so a call that must come at a certain moment has
    // to be checked as absent before it.
    bool nativeDelivered(std::string_view method) const {
        for (const auto& r : sink_.records)
            if (r.kind == "native" && r.get("method") == method) return true;
        return false;
    }
    // Asks the host by method name and JNI signature, where ()Z means no arguments and a boolean
    // result.
    std::optional<bool> networkAnswer() { return sim_->host()->callBool("NetworkisConnected", "()Z"); }
    void openQuitDialog() {
        const std::array<int, 1> zero{0};
        sim_->host()->callVoid("AlertDialougeBox", "(I)V", zero);
        sim_->update(0.1);
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(sim_->modal());
    }

    headless::test::TempFolder folder_;
    engine::MemoryTraceSink sink_;
    std::ostringstream messages_;
    std::unique_ptr<DesktopSimulation> sim_;
    std::unique_ptr<DesktopInput> input_;
    Log seen_;
};

TEST(DesktopInputPixels, MouseCoordinatesScaleToTheDrawable) {
    struct Case {
        WindowSizes sizes;
        int x, y;
        engine::Vec2 pixels;
    };
    // In the third case x is 10 * 300 / 200 = 15 and y is 10 * 400 / 100 = 40. A zero on either
    // side of the ratio leaves the coordinates as they are.
    const std::array cases{
        Case{{540, 960, 540, 960}, 100, 200, {100, 200}},
        Case{{270, 480, 540, 960}, 100, 200, {200, 400}}, // high DPI, twice as many pixels
        Case{{200, 100, 300, 400}, 10, 10, {15, 40}},     // each axis on its own
        Case{{0, 0, 540, 960}, 7, 9, {7, 9}},             // no window size yet: unscaled
        Case{{540, 960, 0, 0}, 7, 9, {7, 9}},             // nor a drawable
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopInput::toPixels(c.x, c.y, c.sizes), c.pixels)
            << c.sizes.width << "x" << c.sizes.height << " -> " << c.sizes.pixelWidth << "x"
            << c.sizes.pixelHeight;
}

TEST_F(DesktopInputTest, TheLeftButtonIsTheFingerWhileItIsHeld) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        WindowSizes sizes;
        Log heard;
        // Whether the translator still holds the finger down once the events are through.
        bool fingerDownAfter;
    };
    // Heard positions have y up: 200 from the top is 760. With high DPI, 100,200 first doubles to
    // 200,400 and then becomes 200,560. In the missed release, the motion without a button cancels
    // at the last dragged point, and the late release at 40,40 is no longer heard.
    const std::vector<Case> cases{
        {"press, drag, release",
         {down(100, 200), motion(110, 220, SDL_BUTTON_LMASK), motion(120, 260, SDL_BUTTON_LMASK),
          up(120, 260)},
         kPlain,
         {"began 100,760", "moved 110,740", "moved 120,700", "ended 120,700"},
         false},
        {"motion without a button is ignored",
         {motion(10, 10, 0), motion(30, 40, SDL_BUTTON_RMASK), up(30, 40)},
         kPlain,
         {},
         false},
        {"the right and middle buttons are not the finger",
         {down(50, 50, SDL_BUTTON_RIGHT), motion(60, 60, SDL_BUTTON_RMASK), up(60, 60, SDL_BUTTON_RIGHT),
          down(50, 50, SDL_BUTTON_MIDDLE)},
         kPlain,
         {},
         false},
        {"high DPI: window coordinates reach the game as drawable pixels",
         {down(100, 200), motion(135, 240, SDL_BUTTON_LMASK), up(135, 240)},
         {270, 480, 540, 960},
         {"began 200,560", "moved 270,480", "ended 270,480"},
         false},
        {"a second press while held starts no second touch",
         {down(10, 10), down(20, 20), up(20, 20)},
         kPlain,
         {"began 10,950", "ended 20,940"},
         false},
        {"a release the window missed cancels the touch where it last was",
         {down(10, 10), motion(30, 30, SDL_BUTTON_LMASK), motion(40, 40, 0), up(40, 40)},
         kPlain,
         {"began 10,950", "moved 30,930", "cancelled 30,930"},
         false},
        {"a press still held stays down", {down(300, 300)}, kPlain, {"began 300,660"}, true},
    };
    for (const Case& c : cases) {
        // A press left held by one case would otherwise swallow the first press of the next.
        restart();
        EXPECT_EQ(play(c.events, c.sizes), c.heard) << c.what;
        EXPECT_EQ(input_->fingerDown(), c.fingerDownAfter) << c.what;
    }
}

TEST_F(DesktopInputTest, AReplayedDragReachesTheGameAsTheMouseWould) {
    // The leading numbers play no part here, since only the events are taken over. The move before
    // the press is not heard, the one between press and release is a drag, and a click gives both
    // a press and a release at 960 - 8 = 952.
    auto replay = DesktopReplay::parse("1 move 5 5\n2 down 10 20\n3 move 30 40\n4 up 30 40\n5 click 7 8\n"
                                       "7 key escape\n");
    ASSERT_TRUE(replay.has_value());
    std::vector<SDL_Event> events;
    for (const auto& t : replay->events())
        events.push_back(t.event);
    EXPECT_EQ(play(events), (Log{"began 10,940", "moved 30,920", "ended 30,920", "began 7,952", "ended 7,952",
                                 "back pressed", "back released"}));
}

TEST_F(DesktopInputTest, EscapeBackspaceAndTheBackKeyAreTheGamesBackKey) {
    struct Case {
        const char* what;
        SDL_Event event;
        Log heard;
    };
    // A single SDL release yields both halves, so the game gets a full key stroke at once.
    const Log back{"back pressed", "back released"};
    const std::array cases{
        Case{"Escape", key(SDLK_ESCAPE), back},
        Case{"Backspace", key(SDLK_BACKSPACE), back},
        Case{"the Android back key", key(SDLK_AC_BACK), back},
        Case{"the press alone does nothing", key(SDLK_ESCAPE, SDL_KEYDOWN), {}},
        Case{"a repeated release does nothing", key(SDLK_ESCAPE, SDL_KEYUP, 1), {}},
        Case{"another key", key(SDLK_a), {}},
    };
    // No restart is needed between the cases, because a key leaves nothing held and play clears
    // the log.
    for (const Case& c : cases)
        EXPECT_EQ(play({c.event}), c.heard) << c.what;
}

TEST_F(DesktopInputTest, BSendsTheAppToTheBackgroundAndBringsItBack) {
    RecordingApp app;
    engine::Director& director = engine::Director::instance();
    // The finger is left down on purpose, so that going to the background has a touch to cancel.
    EXPECT_EQ(play({down(100, 100)}), (Log{"began 100,860"}));

    EXPECT_EQ(play({key(SDLK_b)}), (Log{"cancelled 100,860"}))
        << "the finger does not survive the background";
    EXPECT_TRUE(input_->inBackground());
    EXPECT_TRUE(director.isPaused());
    EXPECT_EQ(app.calls, (Log{"background"}));
    EXPECT_EQ(play({up(100, 100), down(200, 200), up(200, 200), key(SDLK_ESCAPE)}), Log{})
        << "nothing reaches the game in the background";
    // Checked before the return, so the same check further down proves that the call came with the
    // foreground.
    EXPECT_FALSE(nativeDelivered("oppenAdAnroid"));

    // The log is empty on return: what was pressed in the background is dropped, not kept for
    // later.
    EXPECT_EQ(play({key(SDLK_b)}), Log{});
    EXPECT_FALSE(input_->inBackground());
    EXPECT_FALSE(director.isPaused());
    EXPECT_EQ(app.calls, (Log{"background", "foreground"}));
    EXPECT_TRUE(nativeDelivered("oppenAdAnroid")) << "the host asks for an app-open ad on return";
    EXPECT_EQ(messages_.str(), "salon: in the background (B to come back)\nsalon: back in the foreground\n");
    // A new press starts a touch again, so neither the cancelled finger nor the ignored presses
    // left anything held.
    EXPECT_EQ(play({down(5, 5)}), (Log{"began 5,955"}));
}

TEST_F(DesktopInputTest, NTogglesTheNetworkUnlessTheQuitDialogAsks) {
    // The network starts out on, so the first N turns it off.
    EXPECT_EQ(networkAnswer(), std::optional(true));
    play({key(SDLK_n)});
    EXPECT_EQ(networkAnswer(), std::optional(false));
    // Only a fresh release toggles; the repeat flag is set on this one.
    play({key(SDLK_n, SDL_KEYUP, 1)});
    EXPECT_EQ(networkAnswer(), std::optional(false)) << "a held key toggles once";
    play({key(SDLK_n)});
    EXPECT_EQ(networkAnswer(), std::optional(true));
    EXPECT_EQ(messages_.str(), "salon: network off\nsalon: network on\n");

    openQuitDialog();
    // With the dialog up, N means no: it closes the dialog without quitting, and the network stays
    // on.
    EXPECT_EQ(play({key(SDLK_n)}), Log{});
    EXPECT_EQ(networkAnswer(), std::optional(true)) << "N answered the dialog";
    EXPECT_FALSE(sim_->modal());
    EXPECT_FALSE(sim_->quitRequested());

    openQuitDialog();
    // Escape is used up by the dialog as well, so the game hears no back key.
    EXPECT_EQ(play({down(270, 300), up(270, 300), key(SDLK_ESCAPE)}), Log{})
        << "the dialog takes the click, Escape closes it";
    EXPECT_FALSE(sim_->modal());
    play({key(SDLK_y)});
    EXPECT_FALSE(sim_->quitRequested()) << "Y without a dialog";
    openQuitDialog();
    play({key(SDLK_y)});
    // The dialog's answer is read from the simulation, while closing the window is read from the
    // translator in the next test.
    EXPECT_TRUE(sim_->quitRequested());
}

TEST_F(DesktopInputTest, WindowEventsResizeTheFrameOrQuit) {
    engine::Director& director = engine::Director::instance();
    play({window(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 600)}, {300, 600, 600, 1200});
    // The frame takes the drawable size, 600 by 1200, not the 300 by 600 window units carried by
    // the event.
    EXPECT_EQ(director.getFrameSize(), engine::Size(600, 1200));
    openQuitDialog();
    EXPECT_EQ(sim_->overlays().front().pixels, engine::Rect(0, 0, 600, 1200))
        << "overlays fill the new window";
    // The quit dialog is still open and takes the click in the resized window too.
    EXPECT_EQ(play({down(150, 300), up(150, 300)}, {300, 600, 600, 1200}), Log{});

    play({window(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0)}, {0, 0, 0, 0});
    EXPECT_EQ(director.getFrameSize(), engine::Size(600, 1200)) << "a window of no size is not a frame";
    // Losing the focus and moving the window must not count as closing it.
    play({window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_MOVED, 5, 5)});
    EXPECT_FALSE(input_->quitRequested());

    // SDL_QUIT is a plain event, not a window event. The braces set the first member of the union,
    // its type.
    for (const SDL_Event& closing : {window(SDL_WINDOWEVENT_CLOSE), SDL_Event{SDL_QUIT}}) {
        // Each kind of closing needs a fresh translator, or the flag set by the first would let
        // the second pass.
        restart();
        play({closing});
        EXPECT_TRUE(input_->quitRequested()) << closing.type;
    }
}

} // namespace
} // namespace salon::desktop
