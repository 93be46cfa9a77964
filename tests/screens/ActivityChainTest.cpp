/*
 * Plays the activities with simulated touches and advanced time. One test builds scenes 1 to 7
 * directly by number. The other starts on the loading screen with `WhichLevel` and `LevelCount`
 * both at 2, then repeats the same round: play the activity, press next, wait out the loading
 * screen, until the photo shoot's done button leads to the girl selection. The fixture's two
 * helpers bring the running activity to its end, and the chain test checks the progress globals,
 * the end events and the asset trace around them.
 */
#include "hair/HairSelection.h"
#include "hair/HairStyle.h"
#include "makeover/ItemScene.h"
#include "screens/ActivityScenes.h"
#include "screens/GirlSelection.h"
#include "screens/Loding_Screen.h"
#include "screens/ScreenFlow.h"
#include "tests/hair/HairStylePlay.h"
#include "tests/makeover/DressupPlay.h"
#include "tests/makeover/ItemScenePlay.h"
#include "tests/makeover/PhotoShootPlay.h"
#include "tests/screens/ScreenTest.h"
#include "tests/support/game/TreatmentPlay.h"

#include "frame/SettingPanel.h"

#include <string>

namespace salon::test {
namespace {

class ActivityChainTest : public TreatmentPlay<ScreenTest> {
protected:
    void beforeLaunch() override { registerScreens(); }

    // Plays the hair treatment to its end and presses the panel's next button.
    void finishTreatment() {
        playTo(HairTretment::kLastStep);
        // A fatal assertion ends only the function it stands in, so the failure flag is tested
        // here before the panel of a half-played treatment is used.
        ASSERT_FALSE(HasFatalFailure());
        advance(2.5);
        tapNode(activityPanel()->nextButton());
        advance(1.0);
    }
    // Finishes the running activity (the dress-up dressed, turned and done,
    // an item scene played through every category and its Done, or the
    // styling played through) and presses the panel's next button.
    void finish() {
        // The branch is chosen by the type of the running screen, not by the activity number:
        // `screen<T>()` gives null when another screen is up. Each branch returns once next is
        // pressed, so a new activity needs its own branch ahead of the closing failure.
        if (auto* dressup = screen<Dressup>()) {
            DressupPlay player{[this](const engine::Vec2& at) { tap(at); }, [this](double s) { advance(s); }};
            advance(1.3);
            player.dressAll(*dressup);
            player.finish(*dressup);
            advance(1.5);
            tapNode(dressup->settingPanel()->nextButton());
            advance(1.0);
            return;
        }
        if (auto* items = screen<ItemScene>()) {
            advance(3.2);
            applyEveryCategory(*items, {[this](const engine::Vec2& at) { tap(at); },
                                        [this](const std::vector<engine::Vec2>& path, double seconds,
                                               int steps) { drag(path, seconds, steps); },
                                        [this](double seconds) { advance(seconds); },
                                        [this, items](int category) {
                                            // The nail colour counts once a nail is painted.
                                            if (items->getName() != "NailView" || category != 2) return;
                                            // The stroke is given in the game layer's own
                                            // coordinates, from x 200 to x 270 at y 1000, and
                                            // converted to world space because `drag` works on
                                            // world points. It is skipped for the other item
                                            // scenes and for other nail categories.
                                            const engine::Node* game = items->gameLayer();
                                            drag({game->convertToWorldSpace({200, 1000}),
                                                  game->convertToWorldSpace({270, 1000})},
                                                 0.3, 10);
                                        }});
            // The done button has to be visible before it is tapped, so a category that did not
            // count fails here with the scene's name, not later in the chain.
            ASSERT_TRUE(items->doneButton()->isVisible()) << sceneName();
            tapNode(items->doneButton());
            advance(2.5);
            tapNode(items->settingPanel()->nextButton());
            advance(1.0);
            return;
        }
        if (auto* styling = screen<HairStyle>()) {
            // The styling is played with separate down, move and up touches, where the other two
            // branches pass whole taps.
            HairStylePlayer player(*styling, {[this](const engine::Vec2& at) { touchDown(at); },
                                              [this](const engine::Vec2& at) { touchMove(at); },
                                              [this](const engine::Vec2& at) { touchUp(at); },
                                              [this](double seconds) { advance(seconds); }});
            ASSERT_TRUE(player.playAll());
            advance(2.5);
            tapNode(styling->settingPanel()->nextButton());
            advance(1.0);
            return;
        }
        FAIL() << "no way to play " << sceneName();
    }
};

TEST_F(ActivityChainTest, EveryActivityNumberHasItsScene) {
    ASSERT_TRUE(launch());
    // Activity numbers start at 1 and the array at 0, so number 3 is compared with `names[2]`,
    // "HairSelection".
    const char* names[] = {"HairSpa",    "HairTretment", "HairSelection", "NailView",
                           "MakeupView", "Dressup",      "PhotoShootView"};
    for (int level = 1; level <= 7; ++level) {
        show(createActivityScene(level));
        EXPECT_EQ(sceneName(), names[level - 1]);
        EXPECT_NE(activityPanel(), nullptr);
    }
    // The two names are globals, and after the loop they belong to the activity shown last, number
    // 7.
    EXPECT_EQ(ExitName, "PhotoShootViewExit");
    EXPECT_EQ(NextName, "PhotoShootViewNext");
    for (int outside : {0, 8, -1})
        EXPECT_EQ(createActivityScene(outside), nullptr);
}

// From the hair treatment on (played through), every activity in turn,
// through the loading screen between each two, until the photo shoot's done
// button.
TEST_F(ActivityChainTest, EveryActivityLeadsToTheNextThroughTheLoadingScreen) {
    ASSERT_TRUE(launch());
    // `WhichLevel` selects the scene the loading screen opens and `LevelCount` holds the progress.
    // Both have to be set before the screen is shown so that the chain starts at the treatment.
    WhichLevel = 2;
    LevelCount = 2;
    show(Loding_Screen::createScene());
    advance(5.0);
    const char* chain[] = {"HairTretment", "HairSelection", "NailView",
                           "MakeupView",   "Dressup",       "PhotoShootView"};
    for (int level = 2; level <= 7; ++level) {
        // The chain starts at activity 2, so its name is at `level - 2`: level 2 reads entry 0 and
        // level 7 reads entry 5.
        const std::string name = chain[level - 2];
        SCOPED_TRACE(name);
        ASSERT_EQ(sceneName(), name);
        EXPECT_EQ(WhichLevel, level);
        // Activity 3 has two stages. The card only leads to the "HairStyle" scene, and that stage
        // is then played by `finish()` below like the other activities.
        if (level == 3) {
            // The deck: style 1 onto the upper pile and chosen.
            auto* choice = screen<HairSelection>();
            ASSERT_NE(choice, nullptr);
            advance(2.6);
            tapNode(choice->upButton());
            advance(1.1);
            tapNode(choice->card(1));
            advance(1.0);
            ASSERT_EQ(sceneName(), "HairStyle");
        }
        // The last activity ends with the panel's done button and no loading screen, so the loop
        // is left before the next-button helpers and the progress checks.
        if (level == 7) {
            auto* shoot = screen<PhotoShootView>();
            ASSERT_NE(shoot, nullptr);
            PhotoShootPlay{[this](const engine::Vec2& at) { tap(at); }, [this](double s) { advance(s); }}.all(
                *shoot);
            tapNode(shoot->panel()->doneButton());
            advance(1.0);
            break;
        }
        if (level == 2)
            finishTreatment();
        else
            finish();
        // The helpers report through fatal assertions that end only themselves; without this test
        // the loop would go on with an unfinished activity.
        ASSERT_FALSE(HasFatalFailure());
        if (level < 7) {
            EXPECT_NE(screen<Loding_Screen>(), nullptr);
            // Completing the current activity raises the progress by one, for example from 2 to 3
            // after the treatment. The wait that follows takes the loading screen to the next
            // activity, whose name the next round asserts.
            EXPECT_EQ(LevelCount, level + 1);
            advance(4.0);
        }
    }
    EXPECT_NE(screen<GirlSelection>(), nullptr);
    // A count of exactly 1 also rules out an activity that reports its end twice. Activity 3
    // appears under its styling stage, "HairStyleEnd".
    for (const char* end : {"HairTretmentEnd", "HairStyleEnd", "NailViewEnd", "MakeupViewEnd", "DressupEnd"})
        EXPECT_EQ(events(end), 1u) << end;
    EXPECT_EQ(countTrace("asset.missing"), 0u);
}

} // namespace
} // namespace salon::test
