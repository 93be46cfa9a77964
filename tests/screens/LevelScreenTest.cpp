/*
 * Checks the map: the opening slide, the girl's walk to the current activity, the taps on the
 * icons and the state kept between visits. `LevelCount` selects the segment walked, and
 * `ScrollLevelPosX` is both the first-visit mark (0) and the remembered scroll offset. Both are
 * therefore set before the scene is created. Most checks sit just before and just after a time
 * limit, built from the 0.5 s wait and 0.3 s per step.
 */
#include "screens/LevelScreen.h"
#include "screens/MainScreen.h"
#include "tests/screens/ScreenTest.h"

#include "engine/nodes/ScrollView.h"

namespace salon::test {
namespace {

class LevelScreenTest : public ScreenTest {
protected:
    // A `remembered` value of 0 gives the first visit with its long slide; the other values used
    // here open the map at that offset and skip the slide.
    LevelScreen* open(int levelCount, float remembered) {
        EXPECT_TRUE(launch());
        LevelCount = levelCount;
        ScrollLevelPosX = remembered;
        show(LevelScreen::createScene());
        return screen<LevelScreen>();
    }
    // Walks to the end on a later visit (0.5 s wait, 0.3 s per step).
    LevelScreen* arrived(int levelCount) {
        LevelScreen* map = open(levelCount, -50);
        // Segment 1 has 5 steps, so the wait is 0.5 + 1.5 + 0.1 = 2.1 s, the last 0.1 s being a
        // margin.
        advance(0.5 + 0.3 * LevelScreen::stepCount(levelCount) + 0.1);
        EXPECT_TRUE(map->walkFinished());
        return map;
    }
    static float offsetY(LevelScreen* map) { return map->map()->getContentOffset().y; }
};

TEST_F(LevelScreenTest, FirstVisitSlidesDownForFiveSecondsBeforeTheWalk) {
    LevelScreen* map = open(1, 0);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(countTrace("asset.missing"), 0u);
    // The mark changes from 0 to 1 on entry, so the next visit no longer counts as the first.
    EXPECT_EQ(ScrollLevelPosX, 1);
    // The smallest offset shows the top of the map. The slide runs from there to 1, so half of the
    // 5 s leaves about half the offset.
    const float top = map->map()->minContainerOffset().y;
    EXPECT_NEAR(offsetY(map), top, 1);
    advance(2.5);
    EXPECT_NEAR(offsetY(map), top / 2, 20) << "an even slide";
    // At 4.9 s no step has been taken and the map cannot be dragged. At 5.1 s the slide has ended
    // and step 1 is taken at once, without the 0.5 s wait of later visits.
    advance(2.4);
    EXPECT_EQ(map->stepCounter(), 0);
    EXPECT_FALSE(map->map()->isTouchEnabled());
    advance(0.2);
    EXPECT_NEAR(offsetY(map), 1, 1e-3);
    EXPECT_EQ(map->stepCounter(), 1);
    advance(0.3 * 5);
    EXPECT_TRUE(map->walkFinished());
    EXPECT_EQ(map->stepCounter(), 5);
    EXPECT_TRUE(map->map()->isTouchEnabled());
    EXPECT_EQ(countTrace("sound.effect"), 1u);
    EXPECT_EQ(lastTrace("sound.effect")->get("file"), "RingSound.mp3");
}

TEST_F(LevelScreenTest, LaterVisitsOpenAtTheRememberedOffset) {
    LevelScreen* map = open(1, -900);
    EXPECT_FLOAT_EQ(offsetY(map), -900);
    // The first step falls at 0.5 s: the counter is still 0 at 0.45 s and is 1 at 0.55 s.
    advance(0.45);
    EXPECT_EQ(map->stepCounter(), 0);
    advance(0.1);
    EXPECT_EQ(map->stepCounter(), 1);
}

// Each segment: its steps of 0.3 s, the girl at its last point, the tap
// target on its icon and the map scrolled to the segment's offset.
TEST_F(LevelScreenTest, EachSegmentWalksItsStepsAndScrollsIntoView) {
    const int steps[] = {5, 7, 6, 6, 7, 8, 8};
    const float offsets[] = {-50, -200, -400, -700, -1200, -1500, -1800};
    for (int segment = 1; segment <= 7; ++segment) {
        SCOPED_TRACE(segment);
        // Segment 1 uses the launch inside `open`; the later ones relaunch first so that they do
        // not start from the previous segment's map.
        if (segment > 1) {
            ASSERT_TRUE(relaunch());
        }
        LevelScreen* map = open(segment, -50);
        EXPECT_EQ(LevelScreen::stepCount(segment), steps[segment - 1]);
        // Brackets the end of the walk. For segment 1 it falls at 2.0 s, so the walk is unfinished
        // at 1.9 s and finished at 2.1 s.
        advance(0.5 + 0.3 * steps[segment - 1] - 0.1);
        EXPECT_FALSE(map->walkFinished());
        advance(0.2);
        EXPECT_TRUE(map->walkFinished());
        EXPECT_EQ(map->stepCounter(), steps[segment - 1]);
        EXPECT_EQ(map->girl()->getPosition(), LevelScreen::walkPath(segment).back());
        EXPECT_EQ(map->tapTarget()->getPosition(), map->icon(segment)->getPosition());
        // The scroll to the segment may still be running when the walk ends, so it gets another
        // second before the offset is compared.
        advance(1.0);
        EXPECT_NEAR(offsetY(map), offsets[segment - 1], 1e-2);
    }
}

TEST_F(LevelScreenTest, OnlyTheCurrentIconAfterTheWalkStartsTheActivity) {
    LevelScreen* map = open(2, -50);
    // Segment 2 has 7 steps and ends its walk at 2.6 s. The taps at 0.8 s come during the walk,
    // and the later wait brings the time to 3.3 s.
    advance(0.8);
    tapNode(map->icon(2));
    tapNode(map->icon(1));
    advance(0.5);
    EXPECT_EQ(screen<LevelScreen>(), map) << "the tap target is parked during the walk";
    advance(2.0);
    ASSERT_TRUE(map->walkFinished());
    tapNode(map->icon(1));
    tapNode(map->icon(3));
    advance(0.5);
    EXPECT_EQ(screen<LevelScreen>(), map);
    EXPECT_EQ(adsCalls("interstitialAd"), 0u);

    // Read before the tap, because the tap stores the current offset for the next visit.
    const float offset = offsetY(map);
    tapNode(map->icon(2));
    EXPECT_FALSE(touchesEnabled());
    EXPECT_EQ(WhichLevel, 2);
    EXPECT_FLOAT_EQ(ScrollLevelPosX, offset);
    tapNode(map->icon(2));
    advance(0.45);
    EXPECT_EQ(adsCalls("interstitialAd"), 1u) << "a second tap during the press is not heard";
    EXPECT_EQ(sceneName(), "HairTretment");
}

TEST_F(LevelScreenTest, ADragOfTenUnitsIsNotATap) {
    struct Case {
        float distance;
        bool tap;
    };
    // The limit belongs to the drags: 10 units already cancel the tap, as 12 do, while 6 still
    // open the activity.
    for (const Case& c : {Case{12, false}, Case{10, false}, Case{6, true}}) {
        SCOPED_TRACE(c.distance);
        ASSERT_TRUE(relaunch());
        LevelScreen* map = arrived(1);
        const engine::Vec2 at = centreOf(map->icon(1));
        drag({at, at + engine::Vec2(c.distance, 0)}, 0.2, 4);
        advance(0.5);
        EXPECT_EQ(sceneName(), c.tap ? "HairSpa" : "LevelScreen");
    }
}

// Once the last activity is completed `LevelCount` stands at 8; the map treats
// it as 7 (no walk past the last segment) and offers the photo shoot again.
TEST_F(LevelScreenTest, LevelCountAboveSevenIsTakenAsSeven) {
    LevelScreen* map = arrived(8);
    EXPECT_EQ(map->girl()->getPosition(), LevelScreen::walkPath(7).back());
    tapNode(map->icon(7));
    advance(0.5);
    EXPECT_EQ(WhichLevel, 7);
    EXPECT_EQ(sceneName(), "PhotoShootView");
}

TEST_F(LevelScreenTest, AnUnknownActivityLeavesTheMapUsable) {
    LevelScreen* map = arrived(1);
    {
        // Sets up what a tap on an icon leaves behind, dispatch off, but with number 0, which has
        // no scene. `ReplaceScreen` must then turn dispatch on again, or the map would stay deaf
        // to touches.
        director().getEventDispatcher().setEnabled(false);
        WhichLevel = 0;
        map->ReplaceScreen();
    }
    advance(0.1);
    EXPECT_EQ(screen<LevelScreen>(), map);
    EXPECT_TRUE(touchesEnabled());
    // Leaving through the home button shows that touches really arrive again.
    tapNode(map->homeButton());
    advance(1.0);
    EXPECT_NE(screen<MainScreen>(), nullptr);
}

TEST_F(LevelScreenTest, EntryClearsTheActivityFlags) {
    // Both flags are given values other than their cleared ones before the map opens, so the
    // checks prove that entry resets them.
    LevelHairSelect = 4;
    isPlayAreaPopupOpen = true;
    open(1, -50);
    EXPECT_EQ(LevelHairSelect, 0);
    EXPECT_FALSE(isPlayAreaPopupOpen);
    EXPECT_EQ(adsCalls("hideBanner"), 1u);
    EXPECT_EQ(events("LevelScreen"), 1u);
}

} // namespace
} // namespace salon::test
