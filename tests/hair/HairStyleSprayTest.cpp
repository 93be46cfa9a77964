// The colour sprays through touches: drops counted on the cell grid up to
// each style's threshold, short moves that count but do not paint, a spray
// held still, changing spray after one drop, dimming, a second colour while
// the done button shows, and done pressed over a half-sprayed colour.
#include "tests/hair/HairSpaTest.h"
#include "tests/hair/HairStyleTest.h"

#include "engine/nodes/RenderTexture.h"

namespace salon::test {
namespace {

using engine::Vec2;

// Plays the colour stage of the styling scene and checks how sprayed drops add up to a finished
// colour. colouring() drives a style past cutting and styling to stage 2; a test then picks a
// spray and calls sprayDrops(), which puts the probe over one uncounted drop after another and
// relies on the scene to tag those it counts. The scene's drop count, tool in hand, stage and
// sprites are then compared with the touches made. A spray must be picked before sprayDrops(),
// whose loop runs only while tool 4 is in hand.
class HairStyleSprayTest : public HairStyleTest {
protected:
    // The style played to its colour stage.
    HairStyle& colouring(int style) {
        HairStyle& s = open(style);
        EXPECT_TRUE(play().cut());
        EXPECT_TRUE(play().style());
        EXPECT_TRUE(play().waitStage(2));
        return s;
    }
    // The square the spray touches drops with, in the units of the drops' boxes: 90 * 0.3 = 27 a
    // side at a layout scale of 1. It must match the scene's probe, or a point taken as isolated
    // could cover a second drop.
    [[nodiscard]] engine::Size probeSize() const {
        const float side = 90 * 0.3f * layout::scale();
        return {side, side};
    }
    // Moves the spray so that its probe covers drop `number` and no other
    // drop it could still count; false when the drop has no such point.
    bool sprayOver(int number) {
        auto q = HairSpaTest::isolatedPoint(scene().waterDrops(), number, probeSize(), true);
        if (!q) return false;
        // The probe sits at (-50, 50) from the finger, so the touch is shifted by (50, -50) to
        // bring the probe itself onto the point.
        touchMove(fromHair(*q + Vec2(50, -50)));
        return true;
    }
    // Sprays drops one at a time until `count` were counted; returns the
    // drops counted.
    int sprayDrops(int count) {
        int counted = 0;
        // toolInHand() is 4 whichever spray was picked and falls to 0 when the colour completes,
        // so the loop cannot credit moves made after that.
        for (int i = 1; i <= hair::CellGrid::kCells && counted < count && scene().toolInHand() == 4; ++i) {
            // Tag 10 marks a drop already counted. A later call starts again at cell 1 and passes
            // over those, and once a snapshot has cleared the tags the same cells serve again.
            if (scene().waterDrops().cell(i)->getTag() == 10 || !sprayOver(i)) continue;
            ++counted;
        }
        return counted;
    }
};

TEST_F(HairStyleSprayTest, AColourCompletesOnItsStylesCountedDrop) {
    for (const int style : {1, 4, 5, 6}) {
        SCOPED_TRACE(style);
        HairStyle& s = colouring(style);
        // Styles 4 and 5 complete on drop 31, styles 1 and 6 on drop 51. The test therefore sprays
        // 30 or 50 drops, checks that the spray is still in hand, and adds one more.
        const int threshold = style == 4 || style == 5 ? 31 : 51;
        pick(s.tool(6));
        ASSERT_EQ(s.toolInHand(), 4);
        ASSERT_EQ(sprayDrops(threshold - 1), threshold - 1);
        EXPECT_EQ(s.cellCount(), threshold - 1);
        EXPECT_EQ(s.toolInHand(), 4) << "not complete on drop " << threshold - 1;
        ASSERT_EQ(sprayDrops(1), 1);
        EXPECT_EQ(s.toolInHand(), 0) << "complete on drop " << threshold;
        EXPECT_EQ(s.cellCount(), 0);
        // A spray's colour is its tool number minus 3, so tool 6 gives colour 3.
        EXPECT_EQ(s.colourNumber(), 3);
        EXPECT_TRUE(shows(s.hairSprite(), "ColorHair_" + std::to_string(style) + "_3.png"));
        advance(0.3);
        EXPECT_EQ(s.stage(), 3);
        touchUp({0, 0});
        advance(0.6);
    }
}

TEST_F(HairStyleSprayTest, MovesUnderTwoUnitsCountDropsButPaintNothing) {
    HairStyle& s = colouring(1);
    pick(s.tool(4));
    // A point where the probe stops just short of a lone drop.
    for (int i = 1; i <= hair::CellGrid::kCells; ++i) {
        auto q = HairSpaTest::isolatedPoint(s.waterDrops(), i, probeSize());
        if (!q) continue;
        const engine::Rect drop = s.waterDrops().cell(i)->getBoundingBox();
        const float half = probeSize().width / 2;
        // Puts the probe's right edge one unit left of the drop. With a half side of 13.5 and a
        // drop starting at x = 100, the centre is 85.5 and the edge 99; the later step of 1.5
        // takes the edge to 100.5, just inside the drop.
        const Vec2 before(drop.getMinX() - half - 1.0f, q->y);
        const engine::Rect probeBox(before.x - half, before.y - half, 2 * half, 2 * half);
        // The starting probe must overlap no drop at all, otherwise the long first move would
        // count one and the check for 0 would fail.
        bool clear = true;
        for (int j = 1; j <= hair::CellGrid::kCells; ++j)
            clear = clear && !probeBox.intersectsRect(s.waterDrops().cell(j)->getBoundingBox());
        if (!clear) continue;
        touchMove(fromHair(before + Vec2(50, -50)));
        EXPECT_GT(s.lastStampCount(), 2) << "a long move paints";
        EXPECT_EQ(s.cellCount(), 0);
        touchMove(fromHair(before + Vec2(51.5f, -50)));
        EXPECT_EQ(s.lastStampCount(), 0) << "a move of 1.5 paints nothing";
        EXPECT_EQ(s.cellCount(), 1) << "but the drop under the probe counts";
        return;
    }
    // Reached when no drop had a clear approach, so the test cannot pass without having tried the
    // short move.
    FAIL() << "no lone drop to approach";
}

TEST_F(HairStyleSprayTest, ASprayHeldStillPuffsEveryPointSevenEightSecondsAndCountsNothing) {
    HairStyle& s = colouring(1);
    // Sounds played on the way to the colour stage are subtracted, leaving the puffs of this hold.
    const int before = played("spa_spray.mp3");
    pick(s.tool(7));
    advance(0.2);
    EXPECT_TRUE(shows(s.spray(), "HairStyleMoveTool_7_1.png"));
    advance(0.4);
    EXPECT_TRUE(shows(s.spray(), "HairStyleMoveTool_7.png"));
    // Brings the hold to 0.2 + 0.4 + 1.0 = 1.6 s, just after the third puff at 1.56 s and well
    // before a fourth at 2.34 s.
    advance(1.0);
    EXPECT_EQ(played("spa_spray.mp3") - before, 3) << "at 0, 0.78 and 1.56 s";
    EXPECT_EQ(s.cellCount(), 0);
    EXPECT_FALSE(s.tool(7)->isVisible()) << "the icon is in hand";
    touchUp(world(s.tool(7)));
    advance(0.6);
    EXPECT_TRUE(s.tool(7)->isVisible());
    EXPECT_EQ(s.toolInHand(), 0);
}

TEST_F(HairStyleSprayTest, ChangingSprayAfterOneDropTakesANewSnapshotAndKeepsTheCount) {
    HairStyle& s = colouring(1);
    pick(s.tool(4));
    EXPECT_TRUE(s.colourOverlay()->isVisible());
    EXPECT_TRUE(shows(s.colourOverlay(), "ColorHair_1_1.png")) << "the picked colour, not colour 0";
    ASSERT_EQ(sprayDrops(1), 1);
    touchUp({0, 0});
    advance(0.6);

    pick(s.tool(6));
    // chosenColour() holds the tool number, 6, while the picture's name takes the colour number,
    // 3.
    EXPECT_EQ(s.chosenColour(), 6);
    EXPECT_EQ(s.cellCount(), 1) << "the count carries over";
    EXPECT_EQ(s.waterDrops().countTagged(10), 0) << "the snapshot clears the drops";
    EXPECT_TRUE(shows(s.colourOverlay(), "ColorHair_1_3.png"));
    ASSERT_EQ(sprayDrops(1), 1);
    EXPECT_EQ(s.cellCount(), 2);
    // With two drops counted the choice is fixed: the spray in use keeps full opacity and tag 0,
    // and the others are dimmed to 150 and tagged 10, which makes them ignore touches.
    for (int t = 4; t <= 10; ++t) {
        EXPECT_EQ(s.tool(t)->getOpacity(), t == 6 ? 255 : 150) << t;
        EXPECT_EQ(s.tool(t)->getTag(), t == 6 ? 0 : 10) << t;
    }
    touchUp({0, 0});
    advance(0.6);
    touchDown(world(s.tool(5)));
    EXPECT_EQ(s.toolInHand(), 0) << "a dimmed spray does not react";
    touchUp(world(s.tool(5)));
}

TEST_F(HairStyleSprayTest, ASecondColourWhileDoneShowsHidesItFromItsSecondDropAndAdvancesOnce) {
    HairStyle& s = colouring(4);
    play().sprayColour(5);
    ASSERT_TRUE(play().waitStage(3));
    EXPECT_TRUE(s.doneButton()->isVisible());
    pick(s.tool(8));
    ASSERT_EQ(sprayDrops(1), 1);
    EXPECT_TRUE(s.doneButton()->isVisible());
    ASSERT_EQ(sprayDrops(1), 1);
    EXPECT_FALSE(s.doneButton()->isVisible());
    // The two drops before plus these 29 make 31, the threshold of style 4.
    ASSERT_EQ(sprayDrops(29), 29);
    EXPECT_EQ(s.toolInHand(), 0);
    // Nobody presses done here: completing the second colour moves the scene on by itself, and
    // stage 4 rather than 5 shows that it advanced once.
    advance(2.5);
    EXPECT_EQ(s.stage(), 4);
    EXPECT_EQ(s.colourNumber(), 5);
    EXPECT_FALSE(s.doneButton()->isVisible());
}

TEST_F(HairStyleSprayTest, DoneOverAHalfSprayedColourKeepsTheLastCompletedColourEverywhere) {
    HairStyle& s = colouring(1);
    play().sprayColour(5);
    ASSERT_TRUE(play().waitStage(3));
    pick(s.tool(9));
    ASSERT_EQ(sprayDrops(1), 1);
    EXPECT_TRUE(shows(s.colourOverlay(), "ColorHair_1_6.png"));
    touchUp({0, 0});
    play().pressDone();
    // Done drops the unfinished colour 6 (tool 9) and puts both the hair and its overlay back to
    // colour 2, completed earlier with tool 5.
    ASSERT_EQ(s.stage(), 4);
    EXPECT_EQ(s.colourNumber(), 2);
    EXPECT_TRUE(shows(s.hairSprite(), "ColorHair_1_2.png"));
    EXPECT_TRUE(shows(s.colourOverlay(), "ColorHair_1_2.png"));
    EXPECT_EQ(s.chosenColour(), 0);
    ASSERT_TRUE(play().waitStage(4));
    // The first pin set leads to stage 5 and the second to stage 6, so the wait for stage 5
    // belongs to the first pass only.
    for (int set = 1; set <= 2; ++set) {
        play().choosePins(set, 1);
        play().placePins(set);
        play().pressDone();
        if (set == 1) {
            ASSERT_TRUE(play().waitStage(5));
        }
    }
    ASSERT_TRUE(play().waitFor([&] { return s.stage() == 6; }));
    // The global must hold the completed colour too, not the one abandoned after a single drop.
    EXPECT_EQ(GirlHairColorInt, 2);
}

} // namespace
} // namespace salon::test
