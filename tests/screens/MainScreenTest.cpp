/*
 * Checks the main screen's buttons, its start-up effects and the back key. Taps are ignored during
 * the 4.5 s intro, so the tests that press buttons first wait 5 s or tap early on purpose.
 * Creating the screen also resets the progress globals and starts the music, which must happen
 * only once per run even if the screen is opened again. Calls to the ad SDK and the host are
 * counted from their recorded logs.
 */
#include "screens/MainScreen.h"
#include "screens/GirlSelection.h"
#include "tests/screens/ScreenTest.h"

#include "app/GameApp.h"

namespace salon::test {
namespace {

class MainScreenTest : public ScreenTest {
protected:
    MainScreen* open() {
        show(MainScreen::createScene());
        return screen<MainScreen>();
    }
};

TEST_F(MainScreenTest, PlayIsLockedDuringTheIntroThenOpensTheGirlSelection) {
    ASSERT_TRUE(launch());
    MainScreen* main = open();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(countTrace("asset.missing"), 0u);
    // The tap at 4.0 s is ignored. The 1.5 s after it pass the end of the intro and are also
    // longer than the change to the next screen takes, so an accepted tap would show.
    advance(4.0);
    tapNode(main->playButton());
    advance(1.5);
    EXPECT_EQ(screen<MainScreen>(), main) << "the 4.5 s intro ignores taps";

    tapNode(main->playButton());
    EXPECT_FALSE(touchesEnabled()) << "dispatch is off until the next screen";
    // The next screen arrives between 0.8 and 1.0 s after the tap, and dispatch is on again by
    // then.
    advance(0.8);
    EXPECT_EQ(screen<MainScreen>(), main);
    advance(0.2);
    EXPECT_NE(screen<GirlSelection>(), nullptr);
    EXPECT_TRUE(touchesEnabled());
}

TEST_F(MainScreenTest, SoundButtonSwitchesMusicAndEffectsTogether) {
    ASSERT_TRUE(launch());
    // Both settings are stored before the relaunch so that the new run starts with music and
    // effects off.
    GameApp::setMusicStatus(0);
    GameApp::setSoundStatus(0);
    ASSERT_TRUE(relaunch()) << "music is off at launch";
    MainScreen* main = open();
    EXPECT_TRUE(shows(main->soundButton(), "SettingItem4.png"));
    advance(5.0);

    tapNode(main->soundButton());
    // One tap changes both flags, both volumes and the picture: on gives 0.1 for music and 0.7 for
    // effects, off gives 0 for both.
    EXPECT_TRUE(isMusicOn);
    EXPECT_TRUE(isSoundOn);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.1f);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0.7f);
    EXPECT_TRUE(shows(main->soundButton(), "SettingItem3.png"));

    advance(0.3);
    tapNode(main->soundButton());
    EXPECT_TRUE(isMusicOn) << "a tap within 0.5 s of an accepted one is ignored";
    // This tap comes 0.6 s after the accepted one and only 0.3 s after the ignored one. It counts,
    // so an ignored tap does not start the lock again.
    advance(0.3);
    tapNode(main->soundButton());
    EXPECT_FALSE(isMusicOn);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0.0f);
    EXPECT_TRUE(shows(main->soundButton(), "SettingItem4.png"));
}

TEST_F(MainScreenTest, MoreGamesLocksInputAndMarksTheTripOut) {
    ASSERT_TRUE(launch());
    MainScreen* main = open();
    advance(5.0);
    tapNode(main->moreGamesButton());
    EXPECT_TRUE(IsAdsPlay);
    EXPECT_EQ(adsCalls("moreApps"), 1u);
    // At 0.2 s the second tap is ignored and the count stays at 1. At 0.6 s the lock is over, and
    // the sponsor button reacts.
    advance(0.2);
    tapNode(main->moreGamesButton());
    EXPECT_EQ(adsCalls("moreApps"), 1u);
    advance(0.4);
    tapNode(main->sponsorButton());
    EXPECT_EQ(hostCalls("showVideoSponsorAdsMethod"), 1u);
    EXPECT_EQ(events("MainScreenYoutubeClick"), 1u);
}

TEST_F(MainScreenTest, CreationRestartsTheChainAndStartsTheMusicOncePerRun) {
    ASSERT_TRUE(launch());
    // Values as an earlier round of play could leave them; creating the screen must set them back
    // to 1 and 0.
    LevelCount = 4;
    ScrollLevelPosX = -700;
    open();
    EXPECT_EQ(LevelCount, 1);
    EXPECT_EQ(ScrollLevelPosX, 0);
    EXPECT_EQ(analytics().screens().back().name, "MainScreen");
    EXPECT_EQ(events("MainScreen"), 1u);
    // Gives each of the two screens time to start the music, so a count of 1 at the end shows that
    // the second one did not start it again.
    advance(0.6);
    open();
    advance(0.6);
    EXPECT_EQ(countTrace("music.play"), 1u);
    EXPECT_EQ(lastTrace("music.play")->get("file"), "HairGameSound.mp3");
}

TEST_F(MainScreenTest, IconAdPlaceholderFollowsTheSdk) {
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "icon loaded" : "no icon");
        ASSERT_TRUE(relaunch());
        // The answer has to be set before the screen opens, because the icon is requested during
        // creation.
        ads().answerString("isIconLoaded", loaded ? "YES" : "NO");
        MainScreen* main = open();
        const auto* call = ads().last("showIconAd");
        ASSERT_NE(call, nullptr);
        if (loaded) {
            EXPECT_EQ(main->iconAd()->getPosition(), engine::Vec2(570, 1030));
            EXPECT_GT(call->args.at(2), 0) << "a 100 x 100 box";
        } else {
            // Without an icon the placeholder's x is 570 times 1000, far off the screen, so no
            // empty frame shows.
            EXPECT_EQ(main->iconAd()->getPositionX(), 570000);
            EXPECT_EQ(call->args.at(2), 0) << "a zero box hides the icon";
        }
    }
}

TEST_F(MainScreenTest, BackKeyAsksForTheQuitDialog) {
    ASSERT_TRUE(launch());
    open();
    // The menu key must not trigger the dialog; only the back key does.
    pressKey(engine::KeyCode::MENU);
    EXPECT_EQ(hostCalls("AlertDialougeBox"), 0u);
    pressBack();
    ASSERT_EQ(hostCalls("AlertDialougeBox"), 1u);
    EXPECT_EQ(host().last("AlertDialougeBox")->args, std::vector<int>{0});
    // The key only asks the host for the dialog, so the game is still running afterwards.
    EXPECT_FALSE(director().isEnded());
}

} // namespace
} // namespace salon::test
