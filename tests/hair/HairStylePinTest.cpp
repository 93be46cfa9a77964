// The pin sets through touches: locked designs, the OK button, the dish and
// its pins, pins per style, reopening a set, overlapping dish pins, badges of
// a rebuilt popup, and rewards credited to the category that was watched;
// also the scene's input locks and its floor at y 150.
#include "tests/hair/HairStyleTest.h"

#include "bridge/NativeBridge.h"
#include "bridge/NativeCallbacks.h"
#include "bridge/Pellora.h"

namespace salon::test {
namespace {

using engine::Vec2;

// Fixture whose helpers build on one another: pinning() leaves the scene in stage 4 with the first
// set ready to open, toSecondSet() continues from there to stage 5, and openSet() leaves the
// chosen set's popup open and free to touch.
class HairStylePinTest : public HairStyleTest {
protected:
    // The style played up to its first pin set.
    HairStyle& pinning(int style) {
        HairStyle& s = open(style);
        // EXPECT rather than ASSERT, because ASSERT macros need a function returning void and this
        // one returns the scene.
        EXPECT_TRUE(play().cut());
        EXPECT_TRUE(play().style());
        EXPECT_TRUE(play().waitStage(2));
        // Tools 4 and 5 carry no badge even with LockManage on, so tests that set it can still use
        // this helper.
        play().sprayColour(4);
        EXPECT_TRUE(play().waitStage(3));
        play().pressDone();
        EXPECT_TRUE(play().waitStage(4));
        return s;
    }
    // On to the second set with design 1 of the first.
    void toSecondSet() {
        play().choosePins(1, 1);
        play().placePins(1);
        play().pressDone();
        EXPECT_TRUE(play().waitStage(5));
    }
    void openSet(int set) {
        play().tapNode(scene().tool(set == 1 ? 11 : 12));
        advance(0.2);
        // A failing ASSERT leaves only openSet(), not the test that called it.
        ASSERT_TRUE(scene().pinPopupOpen());
        play().waitFree();
    }
    static int counter(int category) {
        return NativeBridge::GetUserDefaultInt("BA_ThumbButtons" + std::to_string(category));
    }
};

TEST_F(HairStylePinTest, DesignsOneAndTwoAreNeverLockedAndOkWaitsForAChoice) {
    LockManage = true;
    HairStyle& s = pinning(1);
    for (const int set : {1, 2}) {
        SCOPED_TRACE(set);
        // For set 2 the first set already holds design 2 from the previous pass. toSecondSet()
        // reopens it, replaces the pins with design 1 and presses done.
        if (set == 2) toSecondSet();
        openSet(set);
        const int designs = set == 1 ? 10 : 12;
        for (int d = 1; d <= designs; ++d)
            EXPECT_EQ(s.designBadge(d)->isVisible(), d > 2) << d;
        EXPECT_FALSE(s.okButton()->isVisible());
        // tapNode() presses the middle of the node's box without looking at its visibility, so
        // this touch really lands where the hidden button stands.
        play().tapNode(s.okButton());
        EXPECT_TRUE(s.pinPopupOpen()) << "no way out without a choice";

        play().tapNode(s.designBox(3));
        EXPECT_TRUE(s.lockedItems().isPopupOpen()) << "a badged design opens the item popup";
        EXPECT_EQ(s.chosenDesign(set), 0);
        // tapNode() waits only for actions on the background, so the item popup gets its time
        // through fixed pauses.
        advance(0.6);
        play().tapNode(s.lockedItems().closeButton());
        advance(1.2);
        EXPECT_FALSE(s.lockedItems().isPopupOpen());

        play().tapNode(s.designBox(2));
        EXPECT_EQ(s.chosenDesign(set), 2);
        advance(0.5);
        EXPECT_TRUE(s.okButton()->isVisible());
        play().tapNode(s.okButton());
        advance(1.5);
        EXPECT_FALSE(s.pinPopupOpen());
        EXPECT_FALSE(isPlayAreaPopupOpen);
        play().placePins(set);
    }
}

TEST_F(HairStylePinTest, LeavingWithThePinPopupOpenFreesTheNextScenesTouches) {
    pinning(1);
    openSet(1);
    ASSERT_TRUE(isPlayAreaPopupOpen);
    director().replaceScene(engine::Scene::create());
    // The step lets the director carry out the replacement before the flag is read; the flag is
    // global and would outlast the scene.
    step();
    EXPECT_FALSE(isPlayAreaPopupOpen);
}

TEST_F(HairStylePinTest, EachTargetTakesOnePinAndAPinReleasedAwayGoesBackToTheDish) {
    HairStyle& s = pinning(2);
    play().choosePins(1, 4);
    ASSERT_NE(s.dish(), nullptr);
    EXPECT_EQ(s.pinsInDish(), 2);
    play().waitFree();
    // Dish pins count from 0, targets and pin sprites from 1: dishPin(0) belongs on pinTarget(1,
    // 1).
    touchDown(world(s.dishPin(0)));
    EXPECT_EQ(s.toolInHand(), HairStyle::kPinHand);
    EXPECT_TRUE(s.pinTarget(1, 1)->isVisible());
    touchMove(fromHair({100, 400}));
    touchUp(fromHair({100, 400}));
    EXPECT_FALSE(s.pinTarget(1, 1)->isVisible());
    advance(0.5);
    EXPECT_TRUE(s.dishPin(0)->isVisible());
    EXPECT_EQ(s.toolInHand(), 0);
    EXPECT_EQ(s.pinsPlaced(), 0);

    // placePins() skips hidden dish pins, so both being placed also shows that the returned pin
    // can be picked up again.
    play().placePins(1);
    EXPECT_EQ(s.pinsPlaced(), 2);
    for (int pin = 1; pin <= 2; ++pin) {
        EXPECT_FALSE(s.pinTarget(1, pin)->isVisible());
        EXPECT_LT(s.pinSprite(1, pin)->getPosition().distance(s.pinTarget(1, pin)->getPosition()), 0.5f);
    }
    EXPECT_EQ(s.pinTarget(1, 1)->getPosition(), layout::at(199, 949));
    EXPECT_TRUE(s.doneButton()->isVisible());
    EXPECT_TRUE(s.tool(11)->isVisible());
}

TEST_F(HairStylePinTest, TheSecondSetsPinCountFollowsTheStyleAndDesign) {
    struct Case {
        int style, design, pins;
    };
    // Design 11 alone gives 5, 1 or 4 pins in styles 1, 4 and 5, so neither style nor design
    // settles the count by itself.
    const Case cases[] = {{1, 3, 2}, {1, 11, 5}, {4, 5, 1}, {4, 11, 1}, {5, 11, 4}, {5, 12, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " design " << c.design);
        HairStyle& s = pinning(c.style);
        toSecondSet();
        play().choosePins(2, c.design);
        EXPECT_EQ(s.pinsInDish(), c.pins);
        // The index one past the last pin: with 5 pins, 0 to 4 are valid and dishPin(5) is null.
        EXPECT_EQ(s.dishPin(c.pins), nullptr);
        if (c.style == 5 && c.design == 11) {
            // Only the fourth pin is checked as tilted; the third stays upright, so the rotation
            // is set per pin and not for the whole set.
            EXPECT_EQ(s.pinTarget(2, 4)->getRotation(), -30);
            EXPECT_EQ(s.pinSprite(2, 4)->getRotation(), -30);
            EXPECT_EQ(s.pinSprite(2, 3)->getRotation(), 0);
        }
        play().placePins(2);
        EXPECT_EQ(s.pinsPlaced(), c.pins);
        EXPECT_TRUE(s.doneButton()->isVisible());
    }
}

TEST_F(HairStylePinTest, ReopeningASetReplacesThatSetsPinsOnly) {
    HairStyle& s = pinning(1);
    toSecondSet();
    play().choosePins(2, 1);
    play().placePins(2);
    // Kept as a pointer so that the later check proves the same sprite survived, not an equal one
    // built in its place.
    engine::Sprite* firstSet = s.pinSprite(1, 1);
    const Vec2 firstAt = firstSet->getPosition();
    ASSERT_TRUE(s.doneButton()->isVisible());

    play().choosePins(2, 7);
    EXPECT_EQ(s.chosenDesign(2), 7);
    EXPECT_EQ(s.pinsPlaced(), 0);
    EXPECT_EQ(s.pinsInDish(), 2);
    // A pin chosen but not yet placed is parked at this far-off point, out of the picture.
    EXPECT_EQ(s.pinSprite(2, 1)->getPosition(), Vec2(100000, 100000)) << "the old pins are gone";
    EXPECT_EQ(s.pinSprite(1, 1), firstSet);
    EXPECT_EQ(firstSet->getPosition(), firstAt) << "the first set's pins stay";
    EXPECT_EQ(firstSet->getParent(), s.hairLayer());
}

TEST_F(HairStylePinTest, ATapOverTwoOverlappingDishPinsTakesOne) {
    HairStyle& s = pinning(1);
    toSecondSet();
    play().choosePins(2, 11);
    ASSERT_EQ(s.pinsInDish(), 5);
    const engine::Rect a = s.dishPin(1)->getBoundingBox(), b = s.dishPin(3)->getBoundingBox();
    ASSERT_TRUE(a.intersectsRect(b));
    // The middle of the overlap: the larger minimum and the smaller maximum bound it on each axis.
    // Boxes spanning 10 to 30 and 20 to 50 share 20 to 30, giving 25.
    const Vec2 between((std::max(a.getMinX(), b.getMinX()) + std::min(a.getMaxX(), b.getMaxX())) / 2,
                       (std::max(a.getMinY(), b.getMinY()) + std::min(a.getMaxY(), b.getMaxY())) / 2);
    play().waitFree();
    touchDown(fromHair(between));
    int taken = 0;
    for (int i = 0; i < 5; ++i)
        taken += !s.dishPin(i)->isVisible();
    EXPECT_EQ(taken, 1);
    // The hand value is kPinHand plus the dish index, so of pins 1 and 3 under the finger the
    // lower index is taken.
    EXPECT_EQ(s.toolInHand(), HairStyle::kPinHand + 1);
    touchUp(fromHair(between));
    advance(0.6);
    play().placePins(2);
    EXPECT_EQ(s.pinsPlaced(), 5) << "no pin is stranded";
}

TEST_F(HairStylePinTest, ARebuiltPopupsBadgesAreTheOnesARewardHides) {
    LockManage = true;
    HairStyle& s = pinning(1);
    play().choosePins(1, 1);
    play().placePins(1);
    openSet(1);
    // Compares pointers: reopening the set built new badges, and the reward can hide only those
    // the lock list holds.
    EXPECT_EQ(s.lockedItems().badge(HairStyle::kPinCategory1, 5), s.designBadge(5));
    EXPECT_TRUE(s.designBadge(5)->isVisible());
    EXPECT_TRUE(s.okButton()->isVisible()) << "the set's design stays chosen";
    play().tapNode(s.designBox(5));
    ASSERT_TRUE(s.lockedItems().isPopupOpen());
    advance(0.6);
    play().tapNode(s.lockedItems().watchButton());
    advance(1.2);
    PelloraOnUserEarnedReward();
    advance(0.1);
    EXPECT_EQ(counter(HairStyle::kPinCategory1), 1);
    // One reward frees the whole category, not just design 5 that was tapped.
    for (int d = 1; d <= 10; ++d)
        EXPECT_FALSE(s.designBadge(d)->isVisible()) << d;
    EXPECT_EQ(Pellora::pelloraRewardListener(), nullptr);
}

TEST_F(HairStylePinTest, ARewardArrivingAfterTheStageMovedOnUnlocksTheWatchedCategory) {
    LockManage = true;
    HairStyle& s = open(1);
    ASSERT_TRUE(play().cut());
    ASSERT_TRUE(play().style());
    ASSERT_TRUE(play().waitStage(2));
    EXPECT_FALSE(s.sprayBadge(4)->isVisible());
    EXPECT_FALSE(s.sprayBadge(5)->isVisible());
    ASSERT_TRUE(s.sprayBadge(6)->isVisible());
    play().tapNode(s.tool(6));
    ASSERT_TRUE(s.lockedItems().isPopupOpen());
    EXPECT_EQ(s.toolInHand(), 0);
    advance(0.6);
    play().tapNode(s.lockedItems().watchButton());
    advance(1.2);
    // Play goes on with an unbadged colour while the reward is still outstanding.
    play().sprayColour(5);
    ASSERT_TRUE(play().waitStage(3));
    play().pressDone();
    ASSERT_TRUE(play().waitStage(4));
    // The scene now offers rewards for category 10, so the late one must be credited by what was
    // watched, not by the current stage.
    ASSERT_EQ(s.rewardCategory(), 10);
    PelloraOnUserEarnedReward();
    advance(0.1);
    EXPECT_EQ(counter(HairStyle::kColourCategory), 1);
    EXPECT_EQ(counter(10), 0);
    for (int t = 4; t <= 10; ++t)
        EXPECT_FALSE(s.sprayBadge(t)->isVisible()) << t;
}

TEST_F(HairStylePinTest, TouchesDuringEachStagesLockAreDropped) {
    HairStyle& s = open(1);
    // Steps frame by frame until the stage begins, then taps its tool 1.1 s
    // later (dropped) and 1.25 s later (taken).
    auto checkLock = [&](int stage, int tool) {
        SCOPED_TRACE(stage);
        // waitFor() returns on the very frame the stage begins; waitStage() would sit out the lock
        // under test.
        ASSERT_TRUE(play().waitFor([&] { return s.stage() == stage; }, 20));
        advance(1.1);
        const int clicks = played("click_btn.mp3");
        touchDown(world(s.tool(tool)));
        // Raw touches, because tapNode() would wait for the lock to free.
        touchUp(world(s.tool(tool)));
        EXPECT_EQ(played("click_btn.mp3"), clicks) << "dropped";
        EXPECT_EQ(s.toolInHand(), 0);
        // 1.1 + 0.15 puts the second tap 1.25 s into the stage, so the lock must end between the
        // two.
        advance(0.15);
        ASSERT_FALSE(locked());
        touchDown(world(s.tool(tool)));
        EXPECT_EQ(played("click_btn.mp3"), clicks + 1) << "taken";
        touchUp(world(s.tool(tool)));
        advance(1.0);
        if (tool >= 11) {
            ASSERT_TRUE(play().waitFor([&] { return s.pinPopupOpen(); }));
            advance(3.5);
        }
    };
    ASSERT_TRUE(play().waitFor([&] { return s.tool(1)->getTag() == 0; }));
    pick(s.tool(1));
    const Vec2 over = fromHair(s.longHair()->getPosition() + Vec2(0, 50));
    for (int cut = 1; cut <= 26; ++cut) {
        touchMove(over + Vec2(float(cut % 2), 0));
        // No pause after the last cut, or checkLock() would start counting late; the dots below do
        // the same.
        if (cut < 26) advance(0.55);
    }
    touchUp(over);
    checkLock(1, 2);
    // Stops one arrow short of the end, so its five dots can be lit by hand and the stage change
    // caught at once.
    ASSERT_TRUE(play().style(13));
    advance(0.6);
    pick(s.tool(2));
    for (int d = 1; d <= 5; ++d) {
        touchMove(play().dotTouch(1, d));
        if (d < 5) advance(0.32);
    }
    checkLock(2, 4);
    play().sprayColour(5);
    ASSERT_TRUE(play().waitStage(3));
    // pressDone() would advance 0.6 s after the tap and spoil the timing.
    touchDown(world(s.doneButton()));
    touchUp(world(s.doneButton()));
    checkLock(4, 11);
    play().tapNode(s.designBox(1));
    advance(0.6);
    play().tapNode(s.okButton());
    advance(1.5);
    play().placePins(1);
    touchDown(world(s.doneButton()));
    touchUp(world(s.doneButton()));
    checkLock(5, 12);
}

TEST_F(HairStylePinTest, AMoveBelowOneHundredFiftyActsAtOneHundredFifty) {
    HairStyle& s = open(1);
    ASSERT_TRUE(play().waitStage(0));
    ASSERT_TRUE(play().waitFor([&] { return s.tool(1)->getTag() == 0; }));
    pick(s.tool(1));
    const Vec2 low = s.convertToWorldSpace({300, 20});
    touchMove(low);
    // The tool hangs 50 below the touch. A touch at y 20 would put it at -30; held to the floor it
    // stands at 100.
    EXPECT_EQ(s.tool(1)->getPositionY(), 150 - 50);
    EXPECT_EQ(s.probe()->getPositionY(), 150 - 50);
    touchMove(s.convertToWorldSpace({300, 400}));
    // Above the floor the touch is used as it is, converted to the panel's own space before the
    // same 50 is taken off.
    EXPECT_NEAR(s.tool(1)->getPositionY(),
                s.toolPanelLayer()->convertToNodeSpace(s.convertToWorldSpace({300, 400})).y - 50, 0.01);
}

} // namespace
} // namespace salon::test
