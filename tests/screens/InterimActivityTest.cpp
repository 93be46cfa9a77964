#include "screens/InterimActivity.h"
#include "screens/ActivityScenes.h"
#include "screens/GirlSelection.h"
#include "screens/Loding_Screen.h"
#include "screens/ScreenFlow.h"
#include "tests/screens/ScreenTest.h"

#include "frame/SettingPanel.h"

namespace salon::test {
namespace {

class InterimActivityTest : public ScreenTest {
protected:
    void beforeLaunch() override { registerScreens(); }

    // A stand-in built directly (the activities have scenes of their own).
    InterimActivity* open(InterimActivity::Activity activity, int whichLevel, int levelCount) {
        EXPECT_TRUE(launch());
        // Both globals are set after the launch and before the scene exists, so the activity
        // starts with the wanted number and progress.
        WhichLevel = whichLevel;
        LevelCount = levelCount;
        show(InterimActivity::createScene(std::move(activity)));
        advance(2.0);
        return screen<InterimActivity>();
    }
};

TEST_F(InterimActivityTest, EveryActivityNumberHasItsScene) {
    ASSERT_TRUE(launch());
    // The entry for activity n is at n - 1; the numbers 0, 8 and -1 lie just outside the range and
    // give null.
    const char* names[] = {"HairSpa",    "HairTretment", "HairSelection", "NailView",
                           "MakeupView", "Dressup",      "PhotoShootView"};
    for (int level = 1; level <= 7; ++level) {
        show(createActivityScene(level));
        EXPECT_EQ(sceneName(), names[level - 1]);
        EXPECT_NE(activityPanel(), nullptr);
    }
    EXPECT_EQ(ExitName, "PhotoShootViewExit");
    EXPECT_EQ(NextName, "PhotoShootViewNext");
    for (int outside : {0, 8, -1})
        EXPECT_EQ(createActivityScene(outside), nullptr);
}

TEST_F(InterimActivityTest, ATapCompletesThroughThePanelAndNextLeadsOn) {
    // Built directly: activity 4 has its own scene now.
    EXPECT_TRUE(launch());
    WhichLevel = 4;
    // Number and progress are both 4, so this is the newest activity and completing it raises the
    // progress to 5.
    LevelCount = 4;
    show(InterimActivity::createScene(
        {"NailView", "NailView", "NailViewStart", "NailViewEnd", true, nullptr}));
    advance(2.0);
    InterimActivity* nails = screen<InterimActivity>();
    ASSERT_NE(nails, nullptr);
    EXPECT_EQ(events("NailViewStart"), 1u);
    tapNode(nails->panel()->settingsToggle());
    EXPECT_FALSE(nails->isCompleted()) << "a tap on the panel's own buttons is the panel's";
    advance(1.0);
    // The point lies away from the panel's buttons, so the tap reaches the activity and completes
    // it.
    tap({320, 300});
    EXPECT_TRUE(nails->isCompleted());
    EXPECT_EQ(events("NailViewEnd"), 1u);
    EXPECT_EQ(LevelCount, 5);
    advance(2.0);
    tapNode(nails->panel()->nextButton());
    advance(1.5);
    EXPECT_NE(screen<Loding_Screen>(), nullptr);
    // The activity number has moved from 4 to 5 by the time the loading screen is up, which is how
    // that screen knows what to open.
    EXPECT_EQ(WhichLevel, 5);
}

TEST_F(InterimActivityTest, CompletingAnOlderActivityKeepsTheProgress) {
    // Activity 2 is replayed while the progress is already 4. Completion must not set it back to
    // 3.
    InterimActivity* treatment =
        open({"HairTretment", "HairTretment", "HairTretmentStart", "HairTretmentEnd", true, nullptr}, 2, 4);
    ASSERT_NE(treatment, nullptr);
    tap({320, 300});
    EXPECT_TRUE(treatment->isCompleted());
    EXPECT_EQ(LevelCount, 4);
}

TEST_F(InterimActivityTest, TheHairstyleChoiceOpensTheStylingStage) {
    // With a scene function as the last value, the tap opens that scene one frame later. The exit
    // name must then be that of the new stage.
    InterimActivity* choice =
        open({"HairSelection", "HairSelectionScreen", "HairSelectionScreen", "", false, createHairStyleScene},
             3, 3);
    tap({320, 300});
    step();
    EXPECT_EQ(sceneName(), "HairStyle");
    // The old pointer is only compared and not read, because its scene has been replaced.
    EXPECT_FALSE(choice == screen<InterimActivity>());
    EXPECT_EQ(ExitName, "HairStyleExit");
}

} // namespace
} // namespace salon::test
