// The cutting tool and the styling strokes, played through touches: the cut
// count and its 0.5 s gate, dots lit in order at most one per 0.3 s and none
// for 0.7 s after an arrow's last, releases mid-arrow, style 3's tool 13 and
// the mirrored arrows.
#include "tests/hair/HairStyleTest.h"

namespace salon::test {
namespace {

using engine::Vec2;
using HairStyleStrokeTest = HairStyleTest;

// Drives the cutting tool and the styling arrows through touches and compares the scene's opacity,
// lit dots, step and stage with the time that has passed. The tests work close to the scene's time
// gates, so the length of each advance() matters as much as the touch before it. Cutting has to be
// finished before styling can start, and styling before the colour stage. HairStyleArrowTest
// begins with the comb held over the first arrow, while the tests on HairStyleTest itself open the
// styles they need.
TEST_F(HairStyleStrokeTest, CuttingTakesTwentySixCutsAtLeastHalfASecondApart) {
    HairStyle& s = open(1);
    ASSERT_TRUE(play().waitStage(0));
    ASSERT_TRUE(play().waitFor([&] { return s.tool(1)->getTag() == 0; }));
    pick(s.tool(1));
    ASSERT_EQ(s.toolInHand(), 1);
    const Vec2 over = fromHair(s.longHair()->getPosition() + Vec2(0, 50));
    // Moves 0.2 s apart: a cut, then two moves inside its 0.5 s flight.
    for (int move = 0; move < 9; ++move) {
        // The x offset alternates between 0 and 1 so that successive touches differ in position.
        touchMove(over + Vec2(float(move % 2), 0));
        advance(0.2);
    }
    // Moves fall at 0, 0.2, 0.4 s and so on, so the gate is open again at 0.6 s (move 3) and 1.2 s
    // (move 6). Three cuts of 10 leave 225.
    EXPECT_EQ(s.longHair()->getOpacity(), 255 - 3 * 10) << "cuts at moves 0, 3 and 6";
    advance(0.6);
    // These 22 cuts are 0.55 s apart, just over the gate, so each one counts. Together with the
    // first three they make 25, and 255 - 250 = 5.
    for (int cut = 4; cut <= 25; ++cut) {
        touchMove(over + Vec2(float(cut % 2), 0));
        advance(0.55);
    }
    EXPECT_EQ(s.longHair()->getOpacity(), 5);
    EXPECT_EQ(s.stage(), 0);
    EXPECT_EQ(s.toolInHand(), 1);
    // Takes the last 5 of opacity and ends at 0. The tool is put away at once, but the stage
    // changes only within the next 0.3 s.
    touchMove(over);
    EXPECT_EQ(s.longHair()->getOpacity(), 0) << "the 26th cut finishes";
    EXPECT_EQ(s.tool(1)->getTag(), 10);
    EXPECT_EQ(s.toolInHand(), 0);
    advance(0.3);
    EXPECT_EQ(s.stage(), 1);
    EXPECT_TRUE(shows(s.tool(1), "HairStylePenalTool_1.png"));
}

// Holds the tests that light dots one by one, starting from a comb already in hand so that timing
// is counted from the first dot.
class HairStyleArrowTest : public HairStyleTest {
protected:
    // Style 1 with the long hair cut and the comb in hand over step 1's arrow.
    HairStyle& combing() {
        HairStyle& s = open(1);
        EXPECT_TRUE(play().cut());
        EXPECT_TRUE(play().waitStage(1));
        pick(s.tool(2));
        EXPECT_EQ(s.toolInHand(), 2);
        return s;
    }
    // Aims at a dot of arrow 1 only, so it suits the steps that show that arrow; other arrows need
    // their own index.
    void toDot(int d) { touchMove(play().dotTouch(1, d)); }
};

TEST_F(HairStyleArrowTest, DotsLightOnlyInOrderAndAtMostOnePerThreeTenthsOfASecond) {
    HairStyle& s = combing();
    ASSERT_NE(s.currentArrow(), nullptr);
    EXPECT_TRUE(s.currentArrow()->isVisible());
    EXPECT_EQ(s.currentArrow()->getRotation(), 180);

    // The 0.4 s after this touch is longer than the gate, so the refusal can only come from the
    // order of the dots.
    toDot(3);
    advance(0.4);
    EXPECT_EQ(s.litCount(), 0) << "dot 3 before dot 1";
    toDot(1);
    EXPECT_EQ(s.litCount(), 1);
    toDot(2);
    // Dot 2 is refused at 0 s and at 0.2 s after dot 1, then lights at 0.35 s, although the finger
    // has not left it.
    advance(0.2);
    toDot(2);
    EXPECT_EQ(s.litCount(), 1) << "within 0.3 s of the last dot";
    advance(0.15);
    toDot(2);
    EXPECT_EQ(s.litCount(), 2);
    EXPECT_EQ(s.dot(1, 2)->getTag(), 10);
    advance(0.35);
    toDot(3);
    advance(0.35);
    toDot(4);
    advance(0.35);
    toDot(5);
    EXPECT_EQ(s.litCount(), 5) << "the arrow's last dot";
    EXPECT_EQ(s.styleStep(), 1);

    // For 0.7 s nothing lights: the step moves on after 0.4 s, the next
    // arrow shows after 0.7 s.
    advance(0.45);
    EXPECT_EQ(s.styleStep(), 2);
    EXPECT_TRUE(shows(s.hairSprite(), "HairStyle_1_2.png"));
    EXPECT_EQ(s.litCount(), 0);
    touchMove(play().dotTouch(1, 1));
    EXPECT_EQ(s.litCount(), 0) << "no arrow yet";
    // Now 0.45 + 0.3 = 0.75 s have passed since the last dot, so the arrow of step 2 is shown and
    // can be lit.
    advance(0.3);
    ASSERT_TRUE(s.currentArrow()->isVisible());
    EXPECT_EQ(s.currentArrow()->getRotation(), 120);
    EXPECT_EQ(s.currentArrow()->getPosition(), layout::at(257, 894));
    toDot(1);
    EXPECT_EQ(s.litCount(), 1);
}

TEST_F(HairStyleArrowTest, ReleasingMidArrowHidesItAndTheSameLitDotsComeBack) {
    HairStyle& s = combing();
    toDot(1);
    advance(0.35);
    toDot(2);
    advance(0.35);
    ASSERT_EQ(s.litCount(), 2);
    touchUp(play().dotTouch(1, 2));
    EXPECT_EQ(s.toolInHand(), 0);
    EXPECT_FALSE(s.arrow(1)->isVisible());
    advance(0.5);
    EXPECT_LT(s.tool(2)->getPosition().distance(s.toolPanel().slot(1)), 0.01f) << "home in 0.3 s";
    EXPECT_TRUE(shows(s.tool(2), "HairStylePenalTool_2.png"));

    pick(s.tool(2));
    ASSERT_TRUE(s.arrow(1)->isVisible());
    EXPECT_EQ(s.litCount(), 2);
    // Dots 1 and 2 keep tag 10 through the release and dots 3 to 5 stay at 0, which is why dot 3
    // is the next to light.
    for (int d = 1; d <= 5; ++d)
        EXPECT_EQ(s.dot(1, d)->getTag(), d <= 2 ? 10 : 0) << d;
    EXPECT_EQ(s.dot(1, 1)->getScale(), layout::scale());
    toDot(3);
    EXPECT_EQ(s.litCount(), 3) << "lighting resumes at the first unlit dot";
}

TEST_F(HairStyleArrowTest, TakingTheCombAgainRightAfterTheLastDotFinishesTheStylingOnce) {
    HairStyle& s = combing();
    ASSERT_TRUE(play().style(13)); // up to the last arrow, step 13
    ASSERT_EQ(s.styleStep(), 13);
    advance(0.6);
    pick(s.tool(2));
    for (int d = 1; d <= 4; ++d) {
        // A wait of 0.32 s after each dot clears the 0.3 s gate before the next one.
        toDot(d);
        advance(0.32);
    }
    toDot(5);
    ASSERT_EQ(s.litCount(), 5);
    touchUp(play().dotTouch(1, 5));
    // Taken again once the release's lock is over and the step reached 14,
    // but before the 0.7 s after the last dot are over.
    advance(0.52);
    ASSERT_EQ(s.styleStep(), 14);
    ASSERT_FALSE(locked());
    // Touches directly instead of through pick(), since the moment matters: 0.52 s lies between
    // the step change at 0.4 s and the arrow delay's end at 0.7 s.
    touchDown(world(s.tool(2)));
    EXPECT_EQ(s.tool(2)->getTag(), 10) << "the pick finishes the styling";
    // Takes the time since the last dot to 0.82 s, so the delayed continuation of that dot has
    // also come due. If both it and the pick finished the styling, the stage would go past 2.
    advance(0.3);
    touchUp(world(s.tool(2)));
    advance(1.5);
    EXPECT_EQ(s.stage(), 2) << "the colour stage is not skipped";
    EXPECT_EQ(s.tool(2)->getTag(), 10);
    // The long extra wait would reveal a second, late advance.
    advance(3);
    EXPECT_EQ(s.stage(), 2);
}

TEST_F(HairStyleStrokeTest, StyleThreeSwapsTheCombForToolThirteenAtStepTwo) {
    HairStyle& s = open(3);
    ASSERT_TRUE(play().cut());
    ASSERT_TRUE(play().style(2));
    advance(1.0);
    EXPECT_EQ(s.styleStep(), 2);
    EXPECT_FALSE(s.tool(2)->isVisible()) << "the comb retires";
    EXPECT_EQ(s.tool(2)->getTag(), 10);
    EXPECT_EQ(s.tool(13)->getTag(), 0);
    EXPECT_EQ(s.tool(13)->getScale(), layout::scale());

    pick(s.tool(13));
    EXPECT_TRUE(s.placementTarget()->isVisible());
    // Lets go over the tool's own place, away from the target, so nothing is placed and the step
    // stays at 2 until placeTool13().
    touchUp(world(s.tool(13)));
    EXPECT_FALSE(s.placementTarget()->isVisible()) << "a release hides the target";
    advance(0.6);
    play().placeTool13();
    EXPECT_EQ(s.styleStep(), 3);
    EXPECT_TRUE(shows(s.hairSprite(), "HairStyle_3_3.png"));
    EXPECT_FALSE(s.tool(13)->isVisible());
    EXPECT_TRUE(s.tool(2)->isVisible()) << "the comb comes back for step 3";
    EXPECT_EQ(s.tool(2)->getTag(), 0);
    ASSERT_TRUE(play().style());
    EXPECT_EQ(s.stage(), 2);
}

TEST_F(HairStyleStrokeTest, ArrowTwoTakesItsStepsMirror) {
    // The flags describe the arrow's picture, while column selects the table its dots are placed
    // from. The two are separate: styles 5 and 6 both flip in x, yet style 6 uses the wide column.
    struct Case {
        int style, step;
        bool flippedX, flippedY;
        hair::Mirror column;
    };
    const Case cases[] = {
        {5, 16, false, false, hair::Mirror::None},     {5, 17, true, false, hair::Mirror::LeftRight},
        {5, 23, true, false, hair::Mirror::LeftRight}, {5, 25, false, false, hair::Mirror::None},
        {4, 16, false, false, hair::Mirror::None},     {4, 18, false, true, hair::Mirror::TopBottom},
        {6, 2, false, false, hair::Mirror::None},      {6, 3, true, false, hair::Mirror::LeftRightWide},
        {6, 8, false, false, hair::Mirror::None},      {6, 14, true, false, hair::Mirror::LeftRightWide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " step " << c.step);
        HairStyle& s = open(c.style);
        ASSERT_TRUE(play().cut());
        ASSERT_TRUE(play().style(c.step));
        // Outlasts the 0.7 s before the next arrow appears.
        advance(0.8);
        ASSERT_EQ(s.styleStep(), c.step);
        // The styling tool may still be held after the strokes played above, and is picked up only
        // if it is not.
        if (s.toolInHand() == 0) pick(s.tool(hair::stylingTool(c.style)));
        ASSERT_EQ(s.currentArrow(), s.arrow(2));
        EXPECT_TRUE(s.arrow(2)->isVisible());
        EXPECT_EQ(s.arrow(2)->isFlippedX(), c.flippedX);
        EXPECT_EQ(s.arrow(2)->isFlippedY(), c.flippedY);
        const hair::StylePoint first = hair::arrowDot(2, c.column, 1);
        EXPECT_EQ(s.dot(2, 1)->getPosition(), Vec2(first.x, first.y));
        // Mirroring is done with the flip flags, so the scale stays positive even for a flipped
        // arrow.
        EXPECT_EQ(s.arrow(2)->getScaleX(), layout::scale() * hair::arrowFactor(c.style));
        // Puts the tool down before the next case replaces the scene, so no finger is left on the
        // screen.
        touchUp(world(s.tool(hair::stylingTool(c.style))));
        advance(0.6);
    }
}

} // namespace
} // namespace salon::test
