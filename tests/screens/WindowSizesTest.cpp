/*
 * Plays the game on windows of several shapes and checks that controls lie on the window and
 * answer taps where they are drawn. The tests walk the screens in the player's order, waiting
 * after each tap until the next screen or animation has settled, since positions read too early
 * would belong to a moving layout. Taps are aimed at world positions computed from the nodes
 * themselves, so a misplaced touch area shows up as a screen that does not open. One test plays
 * the whole flow, one tries each map icon on each portrait window, and one covers a landscape
 * window.
 */
#include "hair/HairSpa.h"
#include "screens/ActivityScenes.h"
#include "screens/Exit_PopUp_Ad_View.h"
#include "screens/GirlSelection.h"
#include "screens/LevelScreen.h"
#include "screens/LodingScreen_PortraitQuorvel.h"
#include "screens/MainScreen.h"
#include "screens/ScreenFlow.h"
#include "tests/screens/ScreenTest.h"

#include "frame/SettingPanel.h"

#include "engine/nodes/Button.h"
#include "engine/nodes/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace salon::test {
namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;

// Phone and tablet windows, portrait: the long and the short axis surplus,
// with and without the long-screen nudges.
struct Window {
    const char* name;
    Size pixels;
};
// Height over width runs from 1.33 (1536x2048) to 2.22 (1440x3200), so both tests that loop over
// the table meet surplus width as well as surplus height.
constexpr Window kWindows[] = {
    {"720x1280 phone", {720, 1280}},        {"1080x1920 phone", {1080, 1920}},
    {"1080x2340 long phone", {1080, 2340}}, {"1440x3200 very long phone", {1440, 3200}},
    {"1200x1920 tablet", {1200, 1920}},     {"1536x2048 tablet", {1536, 2048}},
};

class WindowSizesTest : public ScreenTest {
protected:
    void beforeLaunch() override { registerScreens(); }

    // A node's bounding box in engine (world) coordinates.
    static Rect worldBox(const engine::Node* node) {
        // The box is given in the parent's coordinates, so the parent does the conversion and a
        // node without one is already in world terms.
        const Rect box = node->getBoundingBox();
        const engine::Node* parent = node->getParent();
        if (!parent) return box;
        const Vec2 a = parent->convertToWorldSpace(box.origin);
        const Vec2 b =
            parent->convertToWorldSpace({box.origin.x + box.size.width, box.origin.y + box.size.height});
        // Two opposite corners are converted and then sorted by min and abs, so a parent with a
        // negative scale still yields a positive size. This describes the box as long as no
        // ancestor is turned to a slant.
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }

    // The whole of the node's box lies on the window (a control the player
    // must see and reach) and inside `clip` when given (a scroll view's
    // rectangle), with a little slack for rounding.
    ::testing::AssertionResult onScreen(const engine::Node* node, const char* what,
                                        const std::optional<Rect>& clip = std::nullopt) {
        // A null node becomes an ordinary failure with its name, so callers can pass a getter's
        // result without checking it first.
        if (!node) return ::testing::AssertionFailure() << what << " missing";
        const Rect box = worldBox(node);
        const Size win = window();
        Rect area(0, 0, win.width, win.height);
        if (clip) {
            // The clip is cut down to the part lying on the window. On a window 640 wide, a clip
            // from x = -20 with width 500 gives left = 0 and a width of min(640, 480) - 0 = 480.
            const float left = std::max(0.0f, clip->origin.x), bottom = std::max(0.0f, clip->origin.y);
            area = Rect(left, bottom, std::min(win.width, clip->origin.x + clip->size.width) - left,
                        std::min(win.height, clip->origin.y + clip->size.height) - bottom);
        }
        constexpr float slack = 0.5f;
        // An empty box is refused outright, because a node with no size would otherwise pass the
        // four edge checks at any point inside the area.
        if (box.size.width > 0 && box.size.height > 0 && box.origin.x >= area.origin.x - slack &&
            box.origin.y >= area.origin.y - slack &&
            box.origin.x + box.size.width <= area.origin.x + area.size.width + slack &&
            box.origin.y + box.size.height <= area.origin.y + area.size.height + slack)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << what << " box (" << box.origin.x << ", " << box.origin.y << ") " << box.size.width << " x "
               << box.size.height << " leaves the area (" << area.origin.x << ", " << area.origin.y << ") "
               << area.size.width << " x " << area.size.height;
    }

    // The size is in engine units, the same as worldBox, and not in the window's pixels.
    Size window() { return director().getWinSize(); }

    // Plays start-up to the main screen with its intro finished.
    MainScreen* toMainScreen(const Window& w) {
        // Failures come back as null because the ASSERT macros return without a value and cannot
        // be used in a function with a result. Callers assert on the pointer.
        if (!relaunch(w.pixels)) return nullptr;
        ads().answerString("isLoadinterstitialAd", "YES"); // the bar fills fast
        if (!screen<LodingScreen_PortraitQuorvel>()) return nullptr;
        // With the ad answer the bar is full after about 8.45 s, so 9 s is enough to be on the
        // main screen.
        advance(9.0);
        MainScreen* main = screen<MainScreen>();
        if (main) advance(5.0);
        return main;
    }

    // The newest exit popup on the activity panel (No parks a popup rather
    // than removing it).
    Exit_PopUp_Ad_View* exitPopup() {
        SettingPanel* panel = activityPanel();
        // The children are scanned to the end and the last match wins, since a popup parked by No
        // remains a child and stands before one added later.
        Exit_PopUp_Ad_View* newest = nullptr;
        if (panel)
            for (const auto& child : panel->getChildren())
                if (auto* popup = dynamic_cast<Exit_PopUp_Ad_View*>(child.get())) newest = popup;
        return newest;
    }
};

TEST_F(WindowSizesTest, TheWholeFlowFitsAndAnswersTapsOnEveryWindow) {
    // Each window starts from its own relaunch. The ASSERT checks leave the whole test, so after
    // one fails the remaining windows are not tried.
    for (const Window& w : kWindows) {
        SCOPED_TRACE(w.name);
        MainScreen* main = toMainScreen(w);
        ASSERT_NE(main, nullptr) << sceneName();
        const Size win = window();
        EXPECT_NEAR(win.width, ViewResolutionSize.width, 1.0f) << "the engine rounds the free axis up";
        EXPECT_NEAR(win.height, ViewResolutionSize.height, 1.0f);

        // Main screen.
        EXPECT_TRUE(onScreen(main->playButton(), "play"));
        EXPECT_TRUE(onScreen(main->soundButton(), "sound"));
        EXPECT_TRUE(onScreen(main->moreGamesButton(), "more games"));
        EXPECT_TRUE(onScreen(main->sponsorButton(), "sponsor video"));
        // The flag is compared with its value before the tap, so the check holds whichever way the
        // setting stood at launch.
        const bool music = isMusicOn;
        tapNode(main->soundButton());
        EXPECT_NE(isMusicOn, music) << "the sound button answers at its place";
        advance(0.6);
        tapNode(main->playButton());
        advance(1.0);
        auto* girls = screen<GirlSelection>();
        ASSERT_NE(girls, nullptr) << "play opens the girl selection: " << sceneName();

        // Girl selection: each girl comes on screen on her page.
        advance(2.6);
        EXPECT_TRUE(onScreen(girls->nextButton(), "next"));
        EXPECT_TRUE(onScreen(girls->previousButton(), "previous"));
        EXPECT_TRUE(onScreen(girls->homeButton(), "girls home"));
        for (int girl = 1; girl <= 3; ++girl) {
            SCOPED_TRACE(girl);
            // Pages count from 0 and girls from 1, so girl 1 belongs to page 0.
            ASSERT_EQ(girls->pageIndex(), girl - 1);
            // Only the centre has to be on the window, so a figure larger than the window passes.
            // It is also the point tapped to choose her.
            const Vec2 centre = centreOf(girls->girl(girl));
            EXPECT_GT(centre.x, 0);
            EXPECT_LT(centre.x, win.width);
            EXPECT_GT(centre.y, 0);
            EXPECT_LT(centre.y, win.height);
            // Two presses of next are enough for three girls; the loop ends on page 2, leaving
            // girl 3 in place for the tap below.
            if (girl < 3) {
                tapNode(girls->nextButton());
                advance(1.2);
            }
        }
        tapNode(girls->girl(3));
        advance(1.0);
        EXPECT_EQ(GirlCharcterInt, 3);
        auto* map = screen<LevelScreen>();
        ASSERT_NE(map, nullptr) << "the girl on screen opens the map: " << sceneName();

        // Map, first visit: the slide, then the walk to activity 1.
        advance(5.0 + 0.3 * LevelScreen::stepCount(1) + 0.2);
        // The wait above allows 5 s for the slide, 0.3 s for each step of the walk and 0.2 s to
        // spare; a walk of 10 steps would make it 8.2 s. The icon is examined only after the walk
        // has ended.
        ASSERT_TRUE(map->walkFinished());
        EXPECT_TRUE(onScreen(map->icon(1), "map icon 1"));
        EXPECT_TRUE(onScreen(map->homeButton(), "map home"));
        tapNode(map->icon(1));
        advance(1.0);
        auto* spa = screen<HairSpa>();
        ASSERT_NE(spa, nullptr) << "the icon opens the hair spa: " << sceneName();

        // Hair spa: the panel slid in, its tools on their pages, the debris
        // reaching the bin.
        advance(3.2);
        SettingPanel* panel = activityPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(onScreen(panel->settingsToggle(), "settings toggle"));
        // Position 0 is the panel's first page and the origin from which the page offsets below
        // are counted.
        EXPECT_FLOAT_EQ(spa->toolPanel()->getPositionX(), 0);
        EXPECT_TRUE(onScreen(spa->binMouth(), "bin mouth"));
        for (int k = 1; k <= HairSpa::kDebris; ++k)
            EXPECT_TRUE(onScreen(spa->debris(k), "debris")) << k;
        const float W = spa->panelWidth();
        struct PageTools {
            int page;
            std::vector<int> tools;
        };
        for (const PageTools& p :
             {PageTools{0, {2}}, PageTools{1, {3, 4, 5}}, PageTools{2, {6, 7, 8}}, PageTools{3, {9}}}) {
            // The panel is placed directly on a page, with no swipe: page 2 sits at -2 x W. The
            // tools listed for that page must then be on the window.
            spa->toolPanel()->setPositionX(-p.page * W);
            for (int t : p.tools)
                EXPECT_TRUE(onScreen(spa->tool(t), "tool")) << t << " on page " << p.page;
        }
        // The first page is restored before the drag, so the rest of the flow runs with the panel
        // where it started.
        spa->toolPanel()->setPositionX(0);
        // Stepping goes on until the background is at rest, because a centre computed while it
        // moves could be out of date when the touch lands. The loop ends only if none of the
        // background's actions runs for ever.
        while (spa->background()->getNumberOfRunningActions() > 0)
            step();
        touchDown(centreOf(spa->debris(1)));
        EXPECT_EQ(spa->draggedDebris(), 1) << "debris 1 is picked where it is drawn";
        // The bin's centre is computed again for the move and for the release, so each uses the
        // position at that moment.
        touchMove(centreOf(spa->binMouth()));
        touchUp(centreOf(spa->binMouth()));
        advance(0.7);
        EXPECT_EQ(spa->binCount(), 1) << "the bin takes the debris where it is drawn";

        // Home through the panel's row, then the exit popup.
        tapNode(panel->settingsToggle());
        advance(1.5);
        // The row's buttons are measured and tapped only once it is fully open, hence a hard stop
        // here.
        ASSERT_TRUE(panel->isRowOpen());
        EXPECT_TRUE(onScreen(panel->homeButton(), "panel home"));
        EXPECT_TRUE(onScreen(panel->musicButton(), "panel music"));
        tapNode(panel->homeButton());
        advance(0.5);
        Exit_PopUp_Ad_View* popup = exitPopup();
        ASSERT_NE(popup, nullptr) << "home opens the exit popup";
        EXPECT_TRUE(onScreen(popup->yesButton(), "yes"));
        EXPECT_TRUE(onScreen(popup->noButton(), "no"));
        EXPECT_TRUE(onScreen(popup->moreButton(), "more"));
        EXPECT_TRUE(onScreen(popup->message(), "message"));
        tapNode(popup->noButton());
        advance(1.0);
        // The pointer is compared, not just the type, so a newly built hair spa in place of the
        // old one would fail.
        ASSERT_EQ(screen<HairSpa>(), spa) << "no stays";
        // Home is tapped without opening the row again, which relies on the row staying open after
        // No.
        tapNode(panel->homeButton());
        advance(0.5);
        // The popup has to be fetched anew, as the earlier pointer refers to the one that No
        // parked.
        popup = exitPopup();
        ASSERT_NE(popup, nullptr) << "a second home press opens a new popup";
        tapNode(popup->yesButton());
        advance(1.0);
        // The hair spa replaced the earlier map scene, so map is fetched again before use.
        map = screen<LevelScreen>();
        ASSERT_NE(map, nullptr) << "yes leaves to the map: " << sceneName();
        // One exit is expected on each pass of the loop, which requires the analytics record to
        // start afresh with each relaunch.
        EXPECT_EQ(events("HairSpaExit"), 1u);

        // Map, later visit: home goes back to the main screen.
        advance(1.6);
        // A later visit has no first slide and walk to wait for, so 1.6 s is enough here where the
        // first visit took over 5 s.
        EXPECT_TRUE(onScreen(map->homeButton(), "map home, later visit"));
        tapNode(map->homeButton());
        advance(1.5);
        EXPECT_NE(screen<MainScreen>(), nullptr) << sceneName();
    }
}

// On every window, each segment's walk ends with the map scrolled so that the
// activity's icon shows inside the map, and a tap there opens that activity.
TEST_F(WindowSizesTest, EachMapIconShowsAndOpensItsActivity) {
    // Indexed by segment - 1. The strings are compared with the scenes' trace names and must match
    // their spelling exactly.
    const char* activities[] = {"HairSpa",    "HairTretment", "HairSelection", "NailView",
                                "MakeupView", "Dressup",      "PhotoShootView"};
    for (const Window& w : kWindows) {
        for (int segment = 1; segment <= 7; ++segment) {
            SCOPED_TRACE(std::string(w.name) + ", activity " + std::to_string(segment));
            // Each pair of window and segment gets its own launch, 6 x 7 = 42 in all, so no
            // progress or scroll position carries over.
            ASSERT_TRUE(relaunch(w.pixels));
            // These globals are set after the relaunch, so that start-up cannot overwrite them,
            // and before createScene, so that the map is built with them.
            LevelCount = segment;
            ScrollLevelPosX = -50;
            show(LevelScreen::createScene());
            LevelScreen* map = screen<LevelScreen>();
            ASSERT_NE(map, nullptr);
            // The walk takes 0.3 s a step but the wait never allows it less than 2.1 s, the time
            // of 7 steps. A walk of 10 steps waits 0.5 + 3.0 + 0.3 = 3.8 s, a short one 2.9 s.
            advance(0.5 + std::max(2.1, 0.3 * LevelScreen::stepCount(segment)) + 0.3);
            ASSERT_TRUE(map->walkFinished());
            const Rect shown = worldBox(map->map()->getParent()); // the map's view is its background
            // With the view as clip, an icon that is on the window but scrolled out of the map's
            // rectangle fails.
            EXPECT_TRUE(onScreen(map->icon(segment), "icon", shown));
            EXPECT_TRUE(onScreen(map->girl(), "girl", shown));
            tapNode(map->icon(segment));
            advance(1.0);
            EXPECT_EQ(sceneName(), activities[segment - 1]);
        }
    }
}

// A landscape window takes the landscape base. The menu screens place their
// controls by the portrait frame's view positions, so only the launch, the
// play button and the activity frame's own landscape layout (the panel row,
// the exit popup) are meant for it.
TEST_F(WindowSizesTest, LandscapeWindowKeepsThePlayButtonAndTheActivityFrameUsable) {
    ASSERT_TRUE(launch({1920, 1080}));
    EXPECT_EQ(screenSize, Size(1136, 640));
    // The height of 1080 pixels is mapped to 1136 units and the width follows at the same scale:
    // 1920 x 1136 / 1080 = 2019.56.
    EXPECT_NEAR(ViewResolutionSize.width, 1920 * 1136 / 1080.0f, 0.01f);
    EXPECT_EQ(ViewResolutionSize.height, 1136);
    // The offset centres a strip 640 units wide: (2019.56 - 640) / 2 = 689.78.
    EXPECT_NEAR(GameLayerPositionX, (1920 * 1136 / 1080.0f - 640) / 2, 0.01f);
    EXPECT_EQ(LongdeviceScaleXDiff, 35);
    ads().answerString("isLoadinterstitialAd", "YES");
    advance(9.0);
    MainScreen* main = screen<MainScreen>();
    ASSERT_NE(main, nullptr) << sceneName();
    advance(5.0);
    EXPECT_TRUE(onScreen(main->playButton(), "play"));
    tapNode(main->playButton());
    advance(1.0);
    EXPECT_NE(screen<GirlSelection>(), nullptr) << sceneName();

    // The activity is opened directly, without going through the girl selection and the map.
    WhichLevel = 1;
    show(createActivityScene(1));
    advance(3.2);
    SettingPanel* panel = activityPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(onScreen(panel->settingsToggle(), "settings toggle"));
    tapNode(panel->settingsToggle());
    advance(1.5);
    ASSERT_TRUE(panel->isRowOpen());
    EXPECT_TRUE(onScreen(panel->homeButton(), "panel home"));
    tapNode(panel->homeButton());
    advance(0.5);
    Exit_PopUp_Ad_View* popup = exitPopup();
    ASSERT_NE(popup, nullptr);
    // A braced list has a single element type, so the casts bring the three buttons to their
    // common base.
    for (const engine::Node* button : {static_cast<const engine::Node*>(popup->yesButton()),
                                       static_cast<const engine::Node*>(popup->noButton()),
                                       static_cast<const engine::Node*>(popup->moreButton())})
        EXPECT_TRUE(onScreen(button, "popup button"));
    tapNode(popup->yesButton());
    advance(1.0);
    EXPECT_EQ(sceneName(), "LevelScreen");
}

} // namespace
} // namespace salon::test
