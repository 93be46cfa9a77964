/*
 * Checks how the hair spa treats touches and steps beyond the plain course of each tool: locks,
 * refused tools, dropped items, the panel's pages, the lice popup and the idle hop. Tests that
 * need a later stage get there with playTo(), stop if that failed, then touch the scene by hand
 * and read back the selected tool, the counters, the positions and the tags. A tag of 10 marks a
 * dying louse, and a tag of 0 an enabled tool.
 */
#include "tests/hair/HairSpaTest.h"

#include "engine/nodes/Sprite.h"

#include <algorithm>

namespace salon::test {
namespace {

using engine::Vec2;
using HairSpaSceneTest = HairSpaTest;

// The same touch is made at 0.5 s, under the lock, and again some 0.8 s later, when it takes the
// item.
TEST_F(HairSpaSceneTest, TouchesDuringTheOpeningLockAreDropped) {
    advance(0.5);
    touchDown(world(spa().debris(1)));
    EXPECT_EQ(spa().draggedDebris(), 0);
    EXPECT_TRUE(spa().debris(1)->isVisible());
    touchUp(world(spa().debris(1)));
    advance(0.8);
    touchDown(world(spa().debris(1)));
    EXPECT_EQ(spa().draggedDebris(), 1);
    EXPECT_FALSE(spa().debris(1)->isVisible());
}

TEST_F(HairSpaSceneTest, DisabledToolsDoNothing) {
    // Waits out the opening and the input lock, so that a refused touch can be put down to the
    // tool itself.
    advance(3.2);
    waitUnlocked();
    touchDown(world(spa().tool(2)));
    EXPECT_EQ(spa().selectedTool(), 0) << "the comb waits for the debris";
}

TEST_F(HairSpaSceneTest, DebrisReleasedAwayFromTheBinReturnsAndTheRingsRestart) {
    advance(3.2);
    waitUnlocked();
    touchDown(world(spa().debris(3)));
    ASSERT_EQ(spa().draggedDebris(), 3);
    for (int k = 1; k <= HairSpa::kDebris; ++k)
        EXPECT_FALSE(spa().ring(k)->isVisible()) << "rings hide at the pick";

    // A second item cannot be taken while one is dragged.
    touchDown(world(spa().debris(5)), 1);
    EXPECT_EQ(spa().draggedDebris(), 3);
    EXPECT_TRUE(spa().debris(5)->isVisible());

    // This point is away from the bin, so the item stays in hand until the release sends it back.
    touchMove(fromHair({320, 700}));
    EXPECT_EQ(spa().draggedDebris(), 3);
    touchUp(fromHair({320, 700}));
    touchUp(world(spa().debris(5)), 1);
    EXPECT_EQ(spa().draggedDebris(), 0);
    EXPECT_TRUE(spa().debris(3)->isVisible());
    EXPECT_EQ(spa().binCount(), 0);
    advance(0.6);
    for (int k = 1; k <= HairSpa::kDebris; ++k)
        EXPECT_TRUE(spa().ring(k)->getNumberOfRunningActions() > 0) << "ring " << k;

    // Into the bin: counted, and its ring is not restarted.
    waitUnlocked();
    touchDown(world(spa().debris(3)));
    // Moving over the bin mouth is enough to bin the item; no release follows.
    touchMove(world(spa().binMouth()));
    EXPECT_EQ(spa().selectedTool(), 0);
    advance(0.6);
    EXPECT_EQ(spa().binCount(), 1);
    EXPECT_FALSE(spa().debris(3)->isVisible());
    EXPECT_EQ(spa().ring(3)->getNumberOfRunningActions(), 0);
    EXPECT_TRUE(spa().ring(4)->getNumberOfRunningActions() > 0);
}

TEST_F(HairSpaSceneTest, ToolPanelPagesFollowTheSteps) {
    const float W = spa().panelWidth();
    ASSERT_GT(W, 0);
    EXPECT_FLOAT_EQ(spa().toolPanel()->getPositionX(), -3 * W) << "the panel slides in from the left";
    struct Stop {
        int step;
        float x;
    };
    // Each stop goes on from the one before, so the steps must rise. Step 1 shows the first page,
    // and steps 2, 5 and 8 each move the panel one width further.
    for (const Stop s : {Stop{1, 0}, Stop{2, -W}, Stop{5, -2 * W}, Stop{8, -3 * W}}) {
        playTo(s.step);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FLOAT_EQ(spa().toolPanel()->getPositionX(), s.x) << "after step " << s.step;
    }
}

TEST_F(HairSpaSceneTest, FinishedToolsCannotBeTakenAgain) {
    playTo(3);
    ASSERT_FALSE(HasFatalFailure());
    pick(spa().tool(3));
    EXPECT_EQ(spa().selectedTool(), 0) << "the shampoo is done";
    touchUp({0, 0});
    pick(spa().tool(4));
    EXPECT_EQ(spa().selectedTool(), 4) << "the shower is next";
}

TEST_F(HairSpaSceneTest, LiftingTheFingerWhileTheLicePopupIsOpenIsIgnored) {
    playTo(5);
    ASSERT_FALSE(HasFatalFailure());
    // The lice comb is in hand when the popup opens under the finger.
    pick(spa().tool(6));
    ASSERT_EQ(spa().selectedTool(), 6);
    // The popup is opened by a direct call and not by a stroke, so that the comb is still in hand
    // when it appears.
    spa().JooPopupOpen();
    ASSERT_TRUE(spa().licePopupOpen());
    const engine::Vec2 held = spa().tool(6)->getPosition();
    touchUp(world(spa().tool(6)));
    EXPECT_EQ(spa().selectedTool(), 6) << "the release does not put the comb back";
    EXPECT_FALSE(locked()) << "and starts no input lock";
    advance(0.5);
    EXPECT_EQ(spa().tool(6)->getPosition(), held);
}

TEST_F(HairSpaSceneTest, TwoLiceUnderOneTapBothDieAndTheCombReturnsOnce) {
    playTo(5);
    ASSERT_FALSE(HasFatalFailure());
    liceComb();
    ASSERT_TRUE(spa().licePopupOpen());
    // Drags do nothing while the popup is open.
    touchMove(fromHair({300, 600}));
    EXPECT_EQ(spa().selectedTool(), 0);

    // Leaves lice 2 and 3 alive for the shared tap.
    for (int k : {1, 4, 5}) {
        waitUnlocked();
        tap(world(spa().louse(k)));
        EXPECT_EQ(spa().louse(k)->getTag(), 10);
    }
    // A dying louse cannot be tapped again.
    waitUnlocked();
    const int countBefore = spa().liceCount();
    tap(world(spa().louse(1)));
    EXPECT_EQ(spa().liceCount(), countBefore);

    engine::Sprite* a = spa().louse(2);
    engine::Sprite* b = spa().louse(3);
    ASSERT_TRUE(waitFor([&] { return a->intersects(*b) && !locked(); }, 60)) << "lice 2 and 3 cross";
    const engine::Rect ra = a->getBoundingBox(), rb = b->getBoundingBox();
    // The boxes' overlap runs from the larger lower edge to the smaller upper edge on each axis:
    // spans 100 to 160 and 140 to 200 share 140 to 160, and a tap at 150 lies in both.
    const float x0 = std::max(ra.origin.x, rb.origin.x),
                x1 = std::min(ra.origin.x + ra.size.width, rb.origin.x + rb.size.width);
    const float y0 = std::max(ra.origin.y, rb.origin.y),
                y1 = std::min(ra.origin.y + ra.size.height, rb.origin.y + rb.size.height);
    clearTrace();
    tap(fromHair({(x0 + x1) / 2, (y0 + y1) / 2}));
    EXPECT_EQ(a->getTag(), 10);
    EXPECT_EQ(b->getTag(), 10);

    ASSERT_TRUE(waitFor([&] { return !spa().licePopupOpen(); }, 5));
    EXPECT_EQ(spa().liceCount(), HairSpa::kLice);
    EXPECT_EQ(spa().stepCounter(), 6);
    advance(2);
    EXPECT_EQ(spa().stepCounter(), 6) << "the step advances exactly once";
    // Two deaths in one tap could each close the popup; one closing sound since clearTrace() shows
    // that it closed once.
    std::size_t closes = 0;
    for (const auto& r : traceOf("sound.effect"))
        closes += r.get("file") == "pop up Window close.mp3";
    EXPECT_EQ(closes, 1u);
    EXPECT_TRUE(spa().tool(6)->isVisible());
    EXPECT_EQ(spa().tool(7)->getTag(), 0) << "the second comb is enabled";
}

TEST_F(HairSpaSceneTest, AToolPickedAtTheTopOfItsHopSixTimesRestsAtItsSlot) {
    playTo(2);
    ASSERT_FALSE(HasFatalFailure());
    engine::Sprite* shampoo = spa().tool(3);
    // Its slot: where it stands between hops, before any pick.
    engine::Vec2 rest = shampoo->getPosition();
    for (int frame = 0; frame < 90; ++frame, step())
        if (shampoo->getPositionY() < rest.y) rest = shampoo->getPosition();
    for (int pick = 0; pick < 6; ++pick) {
        waitUnlocked();
        // Picks near the top of the 10-unit hop. If the tool took its height at the pick for its
        // slot, it would climb by more than 9 units a time, over 54 after six picks, and the
        // lowest point measured below would show it.
        ASSERT_TRUE(waitFor([&] { return shampoo->getPositionY() - rest.y > 9; }, 3)) << "hop " << pick;
        touchDown(world(shampoo));
        ASSERT_EQ(spa().selectedTool(), 3);
        touchUp(world(shampoo));
        advance(0.6);
    }
    // Over two whole hops the tool comes down to its slot and never rises
    // more than one hop above it.
    float lowest = 1e9f, highest = -1e9f;
    for (int frame = 0; frame < 180; ++frame) {
        step();
        lowest = std::min(lowest, shampoo->getPositionY());
        highest = std::max(highest, shampoo->getPositionY());
    }
    EXPECT_NEAR(lowest, rest.y, 0.01f);
    EXPECT_LE(highest, rest.y + 10.01f);
    EXPECT_FLOAT_EQ(shampoo->getPositionX(), rest.x);
}

} // namespace
} // namespace salon::test
