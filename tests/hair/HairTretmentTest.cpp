// The hair treatment played through touches: the whole run from creation to
// the activity panel, and the thresholds and edges of each tool.
#include "hair/HairTretment.h"
#include "app/GameState.h"
#include "frame/SettingPanel.h"
#include "hair/HairTools.h"
#include "tests/support/game/GameTest.h"
#include "tests/support/game/TreatmentPlay.h"

#include "engine/base/FileUtils.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"

namespace salon::test {
namespace {

using engine::Vec2;
using hair::kDone;

// Plays the nine steps of the hair treatment through touches and checks how many moves, strokes or
// seconds each tool needs. SetUp launches the game and shows the scene; playTo() then brings it to
// the step a test starts from, and the test picks a tool and moves it by hand. Progress is read
// from what the tools change: the opacity of the wet layers and drops, their tags, and the scene's
// counters. Tools are unlocked in order, so a test cannot pick one before the steps ahead of it
// are played.
class HairTretmentTest : public TreatmentPlay<GameTest> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::FileUtils::instance().addSearchPath(SALON_ASSET_DIR);
        ASSERT_TRUE(launch());
        WhichLevel = 2;
        LevelCount = 2;
        director().replaceScene(HairTretment::createScene());
        step();
        ASSERT_NE(hairScene(), nullptr);
    }
    // The drip moves drops about; threshold tests hold them still.
    void stopDrip() { treatment().unschedule("ShowerDropAnimation"); }
    [[nodiscard]] std::size_t events(std::string_view name) {
        std::size_t n = 0;
        for (const auto& e : analytics().events())
            n += e == name;
        return n;
    }
    // Several tools use a layer's opacity as their progress: the shower adds 2 a move, a comb
    // stroke takes 10, and the dryer and the steamer take 1.
    int opacity(int layer) { return treatment().wetLayer(layer)->getOpacity(); }
};

TEST_F(HairTretmentTest, PlaysFromCreationToTheActivityPanel) {
    EXPECT_EQ(events("HairTretmentStart"), 1u);
    EXPECT_EQ(NextName, "HairTretmentNext");
    EXPECT_EQ(ExitName, "HairTretmentExit");
    const float W = treatment().panelWidth();
    ASSERT_GT(W, 0);
    // The tool panel starts at its far end, -4 W, and has to slide to 0 before the first tool can
    // be used.
    EXPECT_FLOAT_EQ(treatment().toolPanel()->getPositionX(), -4 * W);
    EXPECT_EQ(treatment().tool(1)->getTag(), 0);
    // On a tool kDone means that it cannot be used, whether finished or not yet unlocked, so tools
    // 2 to 9 start with it.
    for (int t = 2; t <= HairTretment::kTools; ++t)
        EXPECT_EQ(treatment().tool(t)->getTag(), kDone) << "tool " << t;

    // Where the panel rests after each step.
    const float rest[] = {0, 0, -W, -W, -2 * W, -2 * W, -3 * W, -3 * W, -4 * W};
    for (int s = 1; s <= 8; ++s) {
        playTo(s);
        // A fatal failure inside playTo() returns only from that helper, so the test has to stop
        // itself here.
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FLOAT_EQ(treatment().toolPanel()->getPositionX(), rest[s]) << "after step " << s;
        EXPECT_EQ(treatment().tool(s + 1)->getTag(), 0) << "the next tool is enabled after step " << s;
    }
    EXPECT_EQ(events("HairTretmentEnd"), 0u);
    playTo(9);
    ASSERT_FALSE(HasFatalFailure());
    advance(3);
    EXPECT_EQ(events("HairTretmentEnd"), 1u);
    EXPECT_EQ(LevelCount, 3) << "the activity panel counted the activity complete";
    // The shower is not in this list because it stays enabled after its step.
    for (int t : {3, 4, 5, 6, 7, 8, 9})
        EXPECT_EQ(treatment().tool(t)->getTag(), kDone) << "finished tool " << t;
    // Tapping the last tool again must not end the activity a second time.
    tap(world(treatment().tool(9)));
    advance(1);
    EXPECT_EQ(events("HairTretmentEnd"), 1u) << "logged once";
    EXPECT_EQ(countTrace("asset.missing"), 0u);
}

TEST_F(HairTretmentTest, TheShowerFinishesOnlyWhenAllThreeWetLayersAreFull) {
    // The opening slide of the panel has to be over, since a tool's place on the screen changes
    // while it moves.
    ASSERT_TRUE(waitFor([&] { return !locked() && treatment().toolPanel()->getPositionX() == 0; }));
    pick(treatment().tool(1));
    // A touch from which the falling water reaches all three wet layers at once.
    const Vec2 all = hairMiddle() + Vec2(200, 100);
    EXPECT_EQ(rub(1, all, 125), 125);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(opacity(k), 250) << "125 steps of 2, layer " << k;
    EXPECT_GT(treatment().waterDrops().countTagged(kDone), 0) << "drops appear where the water falls";
    // Layer 3 drier than the others: they fill on the next move, it does not.
    treatment().wetLayer(3)->setOpacity(200);
    rub(1, all, 1);
    // The move takes layers 1 and 2 from 250 to 252, which counts as full, so they are set to 255
    // and tagged. That makes two full layers, while layer 3 has only gone from 200 to 202.
    EXPECT_EQ(opacity(1), 255);
    EXPECT_EQ(treatment().wetLayer(2)->getTag(), kDone);
    EXPECT_EQ(treatment().counter(), 2);
    EXPECT_EQ(opacity(3), 202);
    // 202 + 24 * 2 = 250, the highest value that is not yet full; one more move gives 252 and
    // finishes the shower.
    EXPECT_EQ(rub(1, all, 24), 24);
    EXPECT_EQ(opacity(3), 250);
    EXPECT_EQ(treatment().selectedTool(), 1) << "layer 3 is not full yet";
    rub(1, all, 1);
    EXPECT_EQ(treatment().selectedTool(), 0) << "the third full layer finishes";
    EXPECT_EQ(treatment().counter(), 0);
    for (int k = 1; k <= HairTretment::kPieces; ++k)
        EXPECT_EQ(treatment().piece(k)->getOpacity(), 255) << "the cut pieces show";
    // On a drop kDone means wet, the reverse of a tool's unusable state. Finishing wets every
    // cell, even those the water did not reach.
    EXPECT_EQ(treatment().waterDrops().countTagged(kDone), hair::CellGrid::kCells);
    EXPECT_TRUE(treatment().isScheduled("ShowerDropAnimation"));
    touchUp({0, 0});
    ASSERT_TRUE(waitStep(1));
    EXPECT_EQ(treatment().stepCounter(), 1);
}

TEST_F(HairTretmentTest, TheShowerUsedAgainChangesNothing) {
    playTo(1);
    ASSERT_FALSE(HasFatalFailure());
    // With the drip running, drops would change on their own and the check that all of them stay
    // wet would not be steady.
    stopDrip();
    EXPECT_EQ(treatment().tool(1)->getTag(), 0) << "the shower stays enabled";
    pick(treatment().tool(1));
    EXPECT_EQ(treatment().selectedTool(), 1);
    // 200 moves would be more than enough to fill dry layers again, yet neither the counter nor
    // the step changes.
    EXPECT_EQ(rub(1, hairMiddle() + Vec2(200, 100), 200), 200);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(opacity(k), 255);
    EXPECT_EQ(treatment().waterDrops().countTagged(kDone), hair::CellGrid::kCells);
    EXPECT_EQ(treatment().counter(), 0);
    touchUp({0, 0});
    advance(1);
    EXPECT_EQ(treatment().stepCounter(), 1);
    EXPECT_TRUE(treatment().tool(1)->isVisible());
    EXPECT_EQ(treatment().showerHead()->getPosition(), hair::kFarOff);
}

TEST_F(HairTretmentTest, TheTowelDriesADropOnItsTwentySixthPass) {
    playTo(1);
    ASSERT_FALSE(HasFatalFailure());
    stopDrip();
    advance(1.2); // drops already falling come back
    pick(treatment().tool(2));
    const Vec2 spot = hair::CellGrid::position(20);
    // Each pass takes 10 from the drop's opacity, so 25 passes leave 255 - 250 = 5, and the drop
    // still counts as wet. The offset alternates so that successive touches differ.
    for (int m = 0; m < 25; ++m)
        touchMove(fromLayer(spot + Vec2(float(m % 2), 0)));
    engine::Sprite* drop = treatment().waterDrops().cell(20);
    EXPECT_EQ(drop->getOpacity(), 5);
    EXPECT_EQ(drop->getTag(), kDone);
    EXPECT_EQ(treatment().counter(), 0);
    touchMove(fromLayer(spot));
    EXPECT_EQ(drop->getOpacity(), 0);
    EXPECT_EQ(drop->getTag(), 0);
    // At least 1 and not exactly 1, because the towel may cover neighbouring drops that dry on the
    // same pass.
    EXPECT_GE(treatment().counter(), 1);
}

TEST_F(HairTretmentTest, TheTowelFinishesOnTheSixtyFirstDriedDrop) {
    playTo(1);
    ASSERT_FALSE(HasFatalFailure());
    stopDrip();
    advance(1.2);
    // 61 wet drops one pass from dry; the last two already dry.
    const hair::CellGrid& drops = treatment().waterDrops();
    for (int i = 1; i <= hair::CellGrid::kCells; ++i) {
        // An opacity of 5 is what 25 passes leave, so a single touch dries the drop, and the test
        // need not rub each one 26 times.
        drops.cell(i)->setOpacity(i <= 61 ? 5 : 0);
        drops.cell(i)->setTag(i <= 61 ? kDone : 0);
    }
    pick(treatment().tool(2));
    // One move may dry several drops, so the loop ends when the towel leaves the hand and not
    // after a fixed number of moves.
    for (int i = 1; i <= hair::CellGrid::kCells && treatment().selectedTool() == 2; ++i) {
        // Taken before the move, to show that the finishing move itself dried the last wet drops:
        // there were some before it and none after.
        const int wetBefore = drops.countTagged(kDone);
        touchMove(fromLayer(hair::CellGrid::position(i)));
        if (treatment().selectedTool() == 2) {
            EXPECT_GT(drops.countTagged(kDone), 0) << "still wet drops after move " << i;
            continue;
        }
        EXPECT_GT(wetBefore, 0);
        EXPECT_EQ(treatment().counter(), 0);
        EXPECT_EQ(drops.countTagged(kDone), 0) << "the move that dried the 61st drop finished";
    }
    EXPECT_EQ(treatment().selectedTool(), 0);
    EXPECT_FALSE(treatment().isScheduled("ShowerDropAnimation"));
    touchUp({0, 0});
    ASSERT_TRUE(waitStep(2));
}

TEST_F(HairTretmentTest, TheSmokeMachineFinishesAboutNineSecondsAfterItsTap) {
    playTo(2);
    ASSERT_FALSE(HasFatalFailure());
    pick(treatment().tool(3));
    touchUp(world(treatment().tool(3)));
    EXPECT_FALSE(treatment().tool(3)->isVisible());
    EXPECT_EQ(treatment().tool(3)->getTag(), kDone);
    // The machine takes 2.0 s to come down, so the smoke has just started.
    advance(2.1);
    EXPECT_TRUE(treatment().smoke()->isActive());
    // Meanwhile the other tools are disabled.
    tap(world(treatment().tool(4)));
    EXPECT_EQ(treatment().selectedTool(), 0);
    // About 8.5 s after the tap: the smoke stopped at 8.0 s, but the machine is still on its way
    // up and the step is not counted until 9.0 s.
    advance(6.4);
    EXPECT_FALSE(treatment().smoke()->isActive());
    EXPECT_EQ(treatment().stepCounter(), 2);
    advance(0.5);
    EXPECT_EQ(treatment().stepCounter(), 3) << "2.0 down, 6.0 smoking, 0.5 wait, 0.5 up";
    EXPECT_EQ(treatment().tool(4)->getTag(), 0);
}

TEST_F(HairTretmentTest, EachCombNeedsTwentySixScoredStrokes) {
    struct Case {
        int tool, layer, step;
        Vec2 probeAt;
    };
    // Each comb works on its own wet layer, and the step to play first is the tool's number minus
    // one: comb 8 wears down layer 3 after step 7.
    for (const Case c : {Case{4, 1, 3, {-150, 0}}, Case{5, 2, 4, {-150, 0}}, Case{8, 3, 7, {0, -50}}}) {
        SCOPED_TRACE(c.tool);
        playTo(c.step);
        ASSERT_FALSE(HasFatalFailure());
        pick(treatment().tool(c.tool));
        // probeAt is where the comb's probe lies relative to the finger. Subtracting it puts the
        // probe on the middle of the hair: for comb 4 the touch is 150 to the right.
        const Vec2 at = hairMiddle() - c.probeAt;
        touchMove(fromHair(at));
        EXPECT_EQ(opacity(c.layer), 245);
        // Strokes during the cut hair's 0.5 s flight do not score.
        for (int m = 0; m < 20; ++m)
            touchMove(fromHair(at + Vec2(float(m % 2), 0)));
        EXPECT_EQ(opacity(c.layer), 245);
        advance(0.5);
        // Strokes 0.55 s apart all score: 245 - 24 * 10 = 5. With the first one that makes 25, and
        // the next finishes.
        EXPECT_EQ(rub(c.tool, at, 24, 0.55), 24);
        EXPECT_EQ(opacity(c.layer), 5);
        EXPECT_EQ(treatment().selectedTool(), c.tool);
        rub(c.tool, at, 1);
        EXPECT_EQ(treatment().selectedTool(), 0) << "the 26th stroke finishes";
        EXPECT_EQ(opacity(c.layer), 0);
        EXPECT_EQ(treatment().tool(c.tool)->getTag(), kDone);
        touchUp({0, 0});
        ASSERT_TRUE(waitStep(c.step + 1));
        // Slots are numbered from 0 and tools from 1.
        EXPECT_LT(treatment().tool(c.tool)->getPosition().distance(treatment().panel().slot(c.tool - 1)),
                  0.01f);
    }
}

TEST_F(HairTretmentTest, StrokesAwayFromTheGuideLineCutNothing) {
    playTo(5);
    ASSERT_FALSE(HasFatalFailure());
    const engine::Rect guide = treatment().guideLine()->getBoundingBox();
    const engine::Rect first = treatment().piece(1)->getBoundingBox();
    struct Case {
        const char* what;
        Vec2 probe; // hair-layer point of the probe
    };
    // A cut needs the probe on a piece and on the guide line together, and each case meets only
    // one of the two: 2 units above the bottom of piece 1, or 2 units inside the left end of the
    // line.
    for (const Case c : {Case{"on a piece below the line", {first.getMidX(), first.getMinY() + 2}},
                         Case{"on the line beside the pieces", {guide.getMinX() + 2, guide.getMidY()}}}) {
        SCOPED_TRACE(c.what);
        pick(treatment().tool(6));
        EXPECT_EQ(treatment().guideLine()->getOpacity(), 255) << "the guide line shows";
        // The scissors' probe lies 170 to the left of the finger.
        touchMove(fromHair(c.probe + Vec2(170, 0)));
        EXPECT_EQ(treatment().cutIndex(), 0);
        // A miss leaves the scissors in hand, unlike a cut, which takes them away at once.
        EXPECT_EQ(treatment().selectedTool(), 6);
        touchUp({0, 0});
        advance(0.6);
        EXPECT_EQ(treatment().guideLine()->getOpacity(), 0);
    }
    for (int k = 1; k <= HairTretment::kPieces; ++k)
        EXPECT_EQ(treatment().piece(k)->getTag(), 0);
}

TEST_F(HairTretmentTest, FourCutsSendTheScissorsBackAndTheFifthFinishes) {
    playTo(5);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 1; k <= HairTretment::kPieces; ++k) {
        SCOPED_TRACE(k);
        pick(treatment().tool(6));
        ASSERT_EQ(treatment().selectedTool(), 6);
        touchMove(fromHair(cutPoint(k)));
        EXPECT_EQ(treatment().cutIndex(), k);
        // A cut takes the scissors out of the hand and locks input while the piece falls, so the
        // next pick() has to wait.
        EXPECT_EQ(treatment().selectedTool(), 0);
        EXPECT_TRUE(locked());
        advance(1.55);
        // The index of the piece being cut goes back to 0 when its fall is over, ready for the
        // next cut.
        EXPECT_EQ(treatment().cutIndex(), 0);
        EXPECT_FALSE(treatment().piece(k)->isVisible()) << "the piece fell";
        advance(0.3);
        EXPECT_LT(treatment().tool(6)->getPosition().distance(treatment().panel().slot(5)), 0.01f)
            << "back in its slot";
        EXPECT_EQ(treatment().tool(6)->getTag(), k < 5 ? 0 : kDone);
        // Cuts 1 to 4 leave the scissors enabled and the step at 5; the fifth retires them and
        // moves the step to 6.
        EXPECT_EQ(treatment().stepCounter(), k < 5 ? 5 : 6);
    }
}

// Taking the scissors again while the piece still falls must not stop the
// fall: the cut is counted and the next piece can be cut.
TEST_F(HairTretmentTest, RetakingTheScissorsDuringAFallKeepsTheCut) {
    playTo(5);
    ASSERT_FALSE(HasFatalFailure());
    pick(treatment().tool(6));
    touchMove(fromHair(cutPoint(1)));
    ASSERT_EQ(treatment().cutIndex(), 1);
    advance(1.3); // the piece is falling
    // A cut locks input, so the background's actions are stopped before the new touch; the
    // assertion on the selected tool confirms that the touch got through during the fall.
    treatment().background()->stopAllActions();
    touchUp({0, 0});
    touchDown(world(treatment().tool(6)));
    ASSERT_EQ(treatment().selectedTool(), 6);
    // Now 1.6 s after the cut, when the fall must have ended: the piece is hidden, the cut is
    // counted once and the probe is free for the next piece.
    advance(0.3);
    EXPECT_FALSE(treatment().piece(1)->isVisible());
    EXPECT_EQ(treatment().cutIndex(), 0);
    EXPECT_EQ(treatment().counter(), 1);
    EXPECT_EQ(treatment().probe()->getTag(), 0);
    touchMove(fromHair(cutPoint(2)));
    EXPECT_EQ(treatment().cutIndex(), 2) << "the next cut happens";
}

TEST_F(HairTretmentTest, TheDryerAndTheSteamerEachNeed247Moves) {
    struct Case {
        int tool, step;
        Vec2 probeAt;
    };
    for (const Case c : {Case{7, 6, {-140, 160}}, Case{9, 8, {0, 100}}}) {
        SCOPED_TRACE(c.tool);
        playTo(c.step);
        ASSERT_FALSE(HasFatalFailure());
        // Layer 1 is hidden and serves only as the meter for these two tools. It has to be back at
        // 255 before each of them, since the first comb wore it down to 0 and the dryer lowers it
        // again.
        EXPECT_FALSE(treatment().wetLayer(1)->isVisible());
        EXPECT_EQ(opacity(1), 255);
        pick(treatment().tool(c.tool));
        const Vec2 at = hairMiddle() - c.probeAt;
        // One unit a move: 255 - 246 = 9, which is not yet enough to finish.
        EXPECT_EQ(rub(c.tool, at, 246), 246);
        EXPECT_EQ(opacity(1), 9);
        rub(c.tool, at, 1);
        EXPECT_EQ(treatment().selectedTool(), 0) << "the 247th move finishes";
        EXPECT_EQ(treatment().wetLayer(1)->getTag(), kDone);
        EXPECT_EQ(treatment().tool(c.tool)->getTag(), kDone);
        touchUp({0, 0});
        ASSERT_TRUE(waitStep(c.step + 1));
    }
    EXPECT_FALSE(treatment().steam()->isActive());
}

TEST_F(HairTretmentTest, TheHairFluttersUnderTheDryerAndSettlesOnRelease) {
    playTo(6);
    ASSERT_FALSE(HasFatalFailure());
    engine::Sprite* hanging = treatment().wetLayer(3);
    pick(treatment().tool(7));
    // The offset is the dryer's own, which puts its probe on the hair. Twenty moves are far from
    // the 247 that would finish the tool, so it stays in hand.
    rub(7, hairMiddle() - Vec2(-140, 160), 20);
    advance(0.3);
    EXPECT_NE(hanging->getRotation(), 0);
    // The hanging hair is at 254 while it flutters and returns to 255 once it settles.
    EXPECT_EQ(hanging->getOpacity(), 254);
    // Away from the hair the flutter ends at once.
    touchMove(fromHair(hairMiddle() + Vec2(2000, 0)));
    EXPECT_EQ(hanging->getRotation(), 0);
    // Starts the flutter again, so that the release is tested on moving hair and not on hair
    // already at rest.
    rub(7, hairMiddle() - Vec2(-140, 160), 20);
    advance(0.3);
    EXPECT_NE(hanging->getRotation(), 0);
    touchUp({0, 0});
    EXPECT_EQ(hanging->getRotation(), 0);
    EXPECT_EQ(hanging->getOpacity(), 255);
    // If a flutter action had survived the release, it would have turned the hair again within
    // this second.
    advance(1);
    EXPECT_EQ(hanging->getRotation(), 0);
    EXPECT_EQ(treatment().dryer()->getPosition(), hair::kFarOff);
    EXPECT_TRUE(treatment().tool(7)->isVisible());
    EXPECT_EQ(treatment().selectedTool(), 0);
}

} // namespace
} // namespace salon::test
