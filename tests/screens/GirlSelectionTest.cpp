/*
 * Checks the girl selection's paging, its input locks and its two ways out, to the map and to the
 * main screen. Every test opens the screen through `open` and waits out the intro slide, except
 * where the lock itself is tested. Taps are then placed before and after each time limit, and the
 * page index, button opacity, strip position and global `GirlCharcterInt` show whether they were
 * accepted.
 */
#include "screens/GirlSelection.h"
#include "screens/LevelScreen.h"
#include "screens/MainScreen.h"
#include "tests/screens/ScreenTest.h"

namespace salon::test {
namespace {

class GirlSelectionTest : public ScreenTest {
protected:
    // A 1536 x 2048 window: the design frame sits 106 units in from the left.
    GirlSelection* open(engine::Size window = {1536, 2048}) {
        // A function that returns a value cannot use the fatal `ASSERT_` macros, so a failed
        // launch is recorded and the test goes on.
        EXPECT_TRUE(launch(window));
        show(GirlSelection::createScene());
        return screen<GirlSelection>();
    }
    static float stripWidth(GirlSelection* s) { return s->strip()->getContentSize().width; }
};

TEST_F(GirlSelectionTest, PagesWithAOneSecondLockAndNoFrameOffset) {
    GirlSelection* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(countTrace("asset.missing"), 0u);
    // The offset has to be clearly above 0 here, otherwise the resting places at the frame offset
    // and at 0 could not be told apart.
    ASSERT_GT(GameLayerPositionX, 100);
    advance(2.6);
    EXPECT_EQ(s->strip()->getPositionX(), GameLayerPositionX) << "the slide-in ends at the frame offset";
    EXPECT_EQ(s->nextButton()->getOpacity(), GirlSelection::kEnabled);
    EXPECT_EQ(s->previousButton()->getOpacity(), GirlSelection::kDisabled);

    tapNode(s->nextButton());
    EXPECT_EQ(s->pageIndex(), 1);
    EXPECT_EQ(s->previousButton()->getOpacity(), GirlSelection::kEnabled);
    // The second tap comes 0.5 s after the page change and is ignored. Another 0.6 s makes 1.1 s,
    // past the lock, so the next tap counts.
    advance(0.5);
    tapNode(s->nextButton());
    EXPECT_EQ(s->pageIndex(), 1) << "within 1 s of the page change";
    advance(0.6);
    // Page n rests at minus n strip widths: page 1 at one width, page 2 at two, and page 0 at
    // exactly 0.
    EXPECT_FLOAT_EQ(s->strip()->getPositionX(), -stripWidth(s));

    tapNode(s->nextButton());
    EXPECT_EQ(s->pageIndex(), 2);
    EXPECT_EQ(s->nextButton()->getOpacity(), GirlSelection::kDisabled);
    advance(1.1);
    EXPECT_FLOAT_EQ(s->strip()->getPositionX(), -2 * stripWidth(s));

    tapNode(s->previousButton());
    EXPECT_EQ(s->pageIndex(), 1);
    EXPECT_EQ(s->nextButton()->getOpacity(), GirlSelection::kEnabled);
    advance(1.1);
    tapNode(s->previousButton());
    EXPECT_EQ(s->pageIndex(), 0);
    EXPECT_EQ(s->previousButton()->getOpacity(), GirlSelection::kDisabled);
    advance(1.1);
    EXPECT_FLOAT_EQ(s->strip()->getPositionX(), 0) << "paging drops the frame offset";
}

TEST_F(GirlSelectionTest, TappingGirlTwoOpensTheMap) {
    GirlSelection* s = open({1080, 1920});
    advance(2.6);
    tapNode(s->nextButton());
    advance(1.1);
    tapNode(s->girl(2));
    // The choice is stored at once, while the map opens between 0.8 and 1.0 s later. Dispatch
    // stays off in between, so no second tap can change the choice.
    EXPECT_EQ(GirlCharcterInt, 2);
    EXPECT_FALSE(touchesEnabled());
    advance(0.8);
    EXPECT_EQ(screen<GirlSelection>(), s);
    advance(0.2);
    EXPECT_NE(screen<LevelScreen>(), nullptr);
    EXPECT_TRUE(touchesEnabled());
}

TEST_F(GirlSelectionTest, ADisabledButtonFallsThroughToTheGirlUnderIt) {
    GirlSelection* s = open({1080, 1920});
    advance(2.6);
    tapNode(s->nextButton());
    advance(1.1);
    tapNode(s->nextButton());
    advance(1.1);
    ASSERT_EQ(s->nextButton()->getOpacity(), GirlSelection::kDisabled);
    // The disabled next button lies over the right edge of girl 3.
    const engine::Rect next = s->nextButton()->getBoundingBox();
    // The tap is 10 units inside the button's left edge at half its height, where it overlaps the
    // girl. The unchanged page and the chosen girl 3 show that the disabled button did not take
    // the touch.
    tap({next.origin.x + 10, next.origin.y + next.size.height / 2});
    EXPECT_EQ(s->pageIndex(), 2);
    EXPECT_EQ(GirlCharcterInt, 3);
}

TEST_F(GirlSelectionTest, IntroLockAndHome) {
    GirlSelection* s = open({1080, 1920});
    LevelCount = 5;
    advance(1.0);
    tapNode(s->girl(1));
    EXPECT_EQ(GirlCharcterInt, 1) << "unchanged default: the 1.2 s lock holds";
    // Girl 1 is the default as well, so it is the dispatch, still on, that shows the early tap was
    // ignored.
    EXPECT_TRUE(touchesEnabled());
    advance(1.6);
    tapNode(s->homeButton());
    advance(1.0);
    EXPECT_NE(screen<MainScreen>(), nullptr);
    // Going home starts the progress again: 5 falls back to 1.
    EXPECT_EQ(LevelCount, 1);
}

} // namespace
} // namespace salon::test
