/*
 * Checks how long the loading screen stays, what it asks for meanwhile and which scene it opens.
 * The network answer and the time since the last interstitial decide between a short and a long
 * variant, and `WhichLevel` decides the scene that follows. These inputs have to be in place
 * before `open`, since the variant is already fixed when the screen is shown. Number 0 opens
 * nothing and is used to keep the screen up.
 */
#include "screens/Loding_Screen.h"
#include "tests/screens/ScreenTest.h"

#include "app/SettingsKeys.h"
#include "bridge/NativeBridge.h"

namespace salon::test {
namespace {

class LoadingScreenTest : public ScreenTest {
protected:
    Loding_Screen* open(bool network) {
        host().answerBool("NetworkisConnected", network);
        show(Loding_Screen::createScene());
        return screen<Loding_Screen>();
    }
};

// The long variant needs the network and more than SECOND_AFTER_AD (60) s
// since the last interstitial closed; launch stores that close as now - 60.
TEST_F(LoadingScreenTest, VariantByNetworkAndTimeSinceTheLastInterstitial) {
    struct Case {
        const char* name;
        bool network;
        int closedSecondsAgo; // < 0: only what launch stored
        bool longVariant;
    };
    for (const Case& c :
         {Case{"first of a run", true, -1, true}, Case{"61 s after a close", true, 61, true},
          Case{"60 s after a close", true, 60, false}, Case{"30 s after a close", true, 30, false},
          Case{"network down", false, -1, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(relaunch());
        // Launch stores the close as exactly 60 s ago, which is not enough. These 1.5 s take it
        // past the limit, so the first case gets the long variant.
        advance(1.5);
        // Overwrites the value stored at launch. The limit is strict: 61 s gives the long variant
        // and 60 s the short one.
        if (c.closedSecondsAgo >= 0)
            NativeBridge::SetUserDefaultInt(
                keys::AdCounter, static_cast<int>(NativeBridge::getCurrentSeconds() - c.closedSecondsAgo));
        WhichLevel = 2;
        IsAdsPlay = false;
        Loding_Screen* loading = open(c.network);
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(loading->isLongVariant(), c.longVariant);
        EXPECT_EQ(adsCalls("interstitialAd"), 1u) << "asked for in every variant";
        // The flag is cleared before opening and read at 1.6 s, when only the long variant has set
        // it.
        advance(1.6);
        EXPECT_EQ(IsAdsPlay, c.longVariant);
        // Both variants are still up at 3.0 s. The short one has gone at 3.2 s, the long one at
        // 4.5 s.
        advance(3.0 - 1.6);
        EXPECT_EQ(sceneName(), "Loding_Screen");
        advance(0.2);
        EXPECT_EQ(sceneName(), c.longVariant ? "Loding_Screen" : "HairTretment");
        advance(1.3);
        EXPECT_EQ(sceneName(), "HairTretment");
    }
    EXPECT_EQ(countTrace("asset.missing"), 0u);
}

TEST_F(LoadingScreenTest, OpensTheActivityWhichLevelNames) {
    struct Case {
        int whichLevel;
        const char* scene;
        int whichLevelAfter;
    };
    // Numbers above 7 start again at 1, and the new number is written back: 8 and 12 both end as
    // 1. Number 0 is left as it is and the screen stays.
    for (const Case& c : {Case{1, "HairSpa", 1}, Case{3, "HairSelection", 3}, Case{7, "PhotoShootView", 7},
                          Case{8, "HairSpa", 1}, Case{12, "HairSpa", 1}, Case{0, "Loding_Screen", 0}}) {
        SCOPED_TRACE(c.whichLevel);
        ASSERT_TRUE(relaunch());
        WhichLevel = c.whichLevel;
        open(false);
        // Longer than either variant needs, so the result does not depend on which one runs.
        advance(5.0);
        EXPECT_EQ(sceneName(), c.scene);
        EXPECT_EQ(WhichLevel, c.whichLevelAfter);
    }
}

TEST_F(LoadingScreenTest, ReviewIsRequestedOncePerScreenWhenDue) {
    for (bool due : {false, true}) {
        SCOPED_TRACE(due ? "due" : "not due");
        ASSERT_TRUE(relaunch());
        RateUsManage = due;
        WhichLevel = 0; // stay on the screen
        Loding_Screen* loading = open(false);
        // The request falls between 1.4 and 1.6 s. The count is read again 3 s later to show that
        // it is not repeated.
        advance(1.4);
        EXPECT_EQ(hostCalls("Review_Popup"), 0u);
        advance(0.2);
        EXPECT_EQ(hostCalls("Review_Popup"), due ? 1u : 0u);
        advance(3.0);
        EXPECT_EQ(hostCalls("Review_Popup"), due ? 1u : 0u);
        EXPECT_EQ(loading->reviewRequested(), due);
    }
}

TEST_F(LoadingScreenTest, MarksTheMapAsShownAndReportsItself) {
    ASSERT_TRUE(launch());
    // 0 would make the map play its first-visit slide; the loading screen alone is enough to end
    // that.
    ScrollLevelPosX = 0;
    WhichLevel = 0;
    open(false);
    EXPECT_EQ(ScrollLevelPosX, 1);
    EXPECT_EQ(events("LoadingScreen"), 1u);
    EXPECT_EQ(analytics().screens().back().name, "LoadingScreen");
    EXPECT_EQ(adsCalls("hideBanner"), 1u);
}

} // namespace
} // namespace salon::test
