/*
 * Opens the exit popup over a running activity and checks what its buttons do to the game state.
 * `openOver` first puts the game into the paused state the popup is opened in: touch dispatch off,
 * director and effects paused. The tests then follow the ways out: yes changes the scene, no
 * resumes the same activity, and more leaves the popup usable. `open_check` is 1 while a popup is
 * open and 0 after yes or no, and the cleared ad log lets each popup's calls be counted.
 */
#include "makeover/Dressup.h"
#include "screens/ActivityScenes.h"
#include "screens/Exit_PopUp_Ad_View.h"
#include "screens/ScreenFlow.h"
#include "tests/screens/ScreenTest.h"

#include "frame/SettingPanel.h"

#include "engine/nodes/Button.h"

namespace salon::test {
namespace {

class ExitPopupTest : public ScreenTest {
protected:
    void beforeLaunch() override { registerScreens(); }

    // The dress-up, whose category button opens its menu when a touch
    // reaches it.
    static engine::RefPtr<engine::Scene> dressUp() { return Dressup::createScene(); }

    // An activity with the popup opened over it the way its panel opens it.
    Exit_PopUp_Ad_View* openOver(const engine::RefPtr<engine::Scene>& activity) {
        show(activity);
        // The screen layer is the scene's first child. It is kept so that a test can tell later
        // whether the same object is still running.
        activity_ = runningScene()->getChildren().front().get();
        SettingPanel* panel = activityPanel();
        // Callers assert on the returned pointer, so an activity without a panel fails there.
        if (!panel) return nullptr;
        advance(2.0);
        // Drops the ad calls made by the activity itself, so the counts in the tests start with
        // those of the popup.
        ads().clear();
        // The popup must undo these three: the tests expect dispatch to be on again once it is
        // open, and the director and the effects to run again after yes or no.
        director().getEventDispatcher().setEnabled(false);
        director().pause();
        audio().pauseAllEffects();
        auto popup = Exit_PopUp_Ad_View::create();
        panel->addChild(popup, 100);
        step();
        // The local reference ends here, so the raw pointer is good only as long as the panel
        // keeps the popup as its child.
        return popup.get();
    }

    engine::Node* activity_ = nullptr; // the activity's screen layer
};

TEST_F(ExitPopupTest, OpensOverTheActivityAndTakesTheTouchesOnIt) {
    ASSERT_TRUE(launch());
    WhichLevel = 6;
    Exit_PopUp_Ad_View* popup = openOver(dressUp());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(countTrace("asset.missing"), 0u);
    EXPECT_EQ(open_check, 1);
    EXPECT_TRUE(touchesEnabled());
    EXPECT_EQ(adsCalls("hideBanner"), 1u);
    ASSERT_EQ(adsCalls("showRectangleBanner"), 1u);
    EXPECT_EQ(ads().last("showRectangleBanner")->args, std::vector<int>{1});

    auto* dressup = screen<Dressup>();
    ASSERT_NE(dressup, nullptr);
    // The tap lands where the category button lies under the popup. A category of -1 means that no
    // menu was opened.
    tapNode(dressup->categoryButton());
    advance(0.5);
    EXPECT_EQ(dressup->currentCategory(), -1) << "the backdrop keeps the touch from the activity";
}

// Yes leaves to the map with the activity's exit event, or from the hair
// styling stage to the hairstyle choice without one.
TEST_F(ExitPopupTest, YesLeavesTheActivity) {
    struct Case {
        int whichLevel;
        engine::RefPtr<engine::Scene> (*activity)();
        const char* exitEvent;
        const char* leadsTo;
    };
    // The activities are plain function pointers, so the lambdas must not capture anything. Number
    // 3 uses the styling stage directly, because `createActivityScene(3)` would give the hairstyle
    // choice.
    for (const Case& c : {Case{1, [] { return createActivityScene(1); }, "HairSpaExit", "LevelScreen"},
                          Case{6, [] { return createActivityScene(6); }, "DressupExit", "LevelScreen"},
                          Case{3, createHairStyleScene, "HairStyleExit", "HairSelection"}}) {
        SCOPED_TRACE(c.whichLevel);
        ASSERT_TRUE(relaunch());
        WhichLevel = c.whichLevel;
        Exit_PopUp_Ad_View* popup = openOver(c.activity());
        ASSERT_NE(popup, nullptr);
        tapNode(popup->yesButton());
        // State and ad calls are checked straight after the tap, and the new scene after one more
        // frame.
        EXPECT_EQ(open_check, 0);
        EXPECT_FALSE(director().isPaused());
        EXPECT_FALSE(audio().effectsPaused());
        EXPECT_EQ(adsCalls("interstitialAd"), 1u);
        EXPECT_EQ(adsCalls("rectangleBannerHide"), 1u);
        step();
        EXPECT_EQ(sceneName(), c.leadsTo);
        // For number 3 the expected count is 0, as going back from the styling to the choice does
        // not leave the activity.
        EXPECT_EQ(events(c.exitEvent), c.whichLevel == 3 ? 0u : 1u);
    }
}

TEST_F(ExitPopupTest, NoPutsTheActivityBackAndAllowsASecondPopup) {
    ASSERT_TRUE(launch());
    WhichLevel = 6;
    Exit_PopUp_Ad_View* popup = openOver(dressUp());
    ASSERT_NE(popup, nullptr);
    tapNode(popup->noButton());
    EXPECT_EQ(open_check, 0);
    EXPECT_FALSE(director().isPaused());
    EXPECT_FALSE(audio().effectsPaused());
    EXPECT_EQ(adsCalls("bannerAdTop"), 1u);
    EXPECT_EQ(adsCalls("rectangleBannerHide"), 1u);
    EXPECT_EQ(adsCalls("interstitialAd"), 0u);
    // No does not remove the elements at once but moves them to (10000, 10000), far outside the
    // window, where a tap cannot reach them.
    for (const engine::Node* element : {static_cast<const engine::Node*>(popup->yesButton()),
                                        static_cast<const engine::Node*>(popup->noButton()),
                                        static_cast<const engine::Node*>(popup->moreButton()),
                                        static_cast<const engine::Node*>(popup->message())})
        EXPECT_EQ(element->getPosition(), engine::Vec2(10000, 10000));
    advance(1.0);
    // The pointer comparison shows that the activity was resumed and not built anew.
    ASSERT_EQ(screen<Dressup>(), activity_);
    EXPECT_EQ(screen<Dressup>()->currentCategory(), -1);
    EXPECT_EQ(events("DressupExit"), 0u);

    // The first popup must have reset `open_check`, and this one sets it to 1 again. It is added
    // without the pausing done in `openOver`.
    auto second = Exit_PopUp_Ad_View::create();
    activityPanel()->addChild(second, 100);
    EXPECT_EQ(open_check, 1);
    step();
    tapNode(second->moreButton());
    EXPECT_EQ(adsCalls("moreApps"), 1u);
    // Yes still works after more, so more does not close the popup. The single exit event at the
    // end comes from this tap, since no sent none.
    tapNode(second->yesButton());
    step();
    EXPECT_EQ(sceneName(), "LevelScreen");
    EXPECT_EQ(events("DressupExit"), 1u);
}

} // namespace
} // namespace salon::test
