/*
 * Takes the game from launch through the loading screen to the main screen, checking the bar's
 * pace, the tick counter, the host call made on opening, the review flag and the key that ends the
 * application. Each test launches, advances the time by amounts derived from the bar's timing and
 * then looks at the running screen. The answer given to isLoadinterstitialAd selects the slow or
 * the fast fill.
 */
#include "screens/LodingScreen_PortraitQuorvel.h"
#include "screens/MainScreen.h"
#include "screens/ScreenFlow.h"
#include "tests/screens/ScreenTest.h"

#include "app/SettingsKeys.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/store/UserDefault.h"

namespace salon::test {
namespace {

class StartupScreenTest : public ScreenTest {
protected:
    void beforeLaunch() override { registerScreens(); }
};

TEST_F(StartupScreenTest, IsTheFirstSceneAndIgnoresTouches) {
    ASSERT_TRUE(launch());
    auto* loading = screen<LodingScreen_PortraitQuorvel>();
    ASSERT_NE(loading, nullptr);
    advance(2.0);
    tap({320, 568});
    EXPECT_EQ(screen<LodingScreen_PortraitQuorvel>(), loading);
    const auto* missing = lastTrace("asset.missing");
    // The streamed text is evaluated only when the check fails, and then missing is not null, so
    // get() never runs on a null pointer.
    EXPECT_EQ(missing, nullptr) << "every picture, sheet and font is generated: " << missing->get("file");
}

// The bar starts 2.5 s in; without an ad it gains 1 % per 0.6 s, with an
// interstitial reported loaded at the first query (3.5 s) the rest fills at
// 1 % per 0.05 s.
TEST_F(StartupScreenTest, MainScreenOpensWhenTheBarIsFull) {
    struct Case {
        bool adLoaded;
        // Both are seconds since launch, so the test later advances by their difference.
        double stillLoadingAt, mainScreenBy;
    };
    // Without an ad, tick 100 falls at 2.5 + 100 x 0.6 = 62.5 s. With one, tick 1 comes at 3.1 s
    // and the other 99 take 4.95 s from 3.5 s, ending near 8.45 s. The bounds sit closely around
    // both moments.
    for (const Case& c : {Case{false, 62.3, 62.7}, Case{true, 8.3, 8.6}}) {
        SCOPED_TRACE(c.adLoaded ? "ad loaded" : "no ad");
        ASSERT_TRUE(relaunch());
        ads().answerString("isLoadinterstitialAd", c.adLoaded ? "YES" : "NO");
        auto* loading = screen<LodingScreen_PortraitQuorvel>();
        ASSERT_NE(loading, nullptr);
        advance(c.stillLoadingAt);
        EXPECT_LT(loading->tickCount(), 100);
        EXPECT_GT(loading->tickCount(), 90);
        EXPECT_FLOAT_EQ(loading->bar()->getPercentage(), static_cast<float>(loading->tickCount()));
        EXPECT_EQ(hostCalls("AppOpenMethod"), 0u);
        advance(c.mainScreenBy - c.stillLoadingAt);
        EXPECT_NE(screen<MainScreen>(), nullptr);
        EXPECT_EQ(hostCalls("AppOpenMethod"), 1u);
    }
}

TEST_F(StartupScreenTest, CounterShowsTheTicks) {
    ASSERT_TRUE(launch());
    auto* loading = screen<LodingScreen_PortraitQuorvel>();
    EXPECT_EQ(loading->counter()->getScale(), 0.0f) << "hidden until the first tick";
    // Three ticks end at 4.3 s; the extra hundredth steps just past the third, well short of the
    // fourth at 4.9 s.
    advance(2.5 + 0.6 * 3 + 0.01);
    EXPECT_EQ(loading->tickCount(), 3);
    EXPECT_GT(loading->counter()->getScale(), 0.0f);
}

TEST_F(StartupScreenTest, ReviewRequestsAreDueFromTheSecondStartUp) {
    ads().answerString("isLoadinterstitialAd", "YES");
    ASSERT_TRUE(launch());
    advance(9);
    ASSERT_NE(screen<MainScreen>(), nullptr) << sceneName();
    EXPECT_FALSE(RateUsManage);
    // The first start-up leaves this key in the store, and the second one finds it there and
    // raises RateUsManage.
    EXPECT_TRUE(engine::UserDefault::instance().getBoolForKey(keys::FirstTimeRateUs));

    ASSERT_TRUE(relaunch());
    ads().answerString("isLoadinterstitialAd", "YES");
    EXPECT_FALSE(RateUsManage) << "decided only when the bar is full";
    advance(9);
    ASSERT_NE(screen<MainScreen>(), nullptr);
    EXPECT_TRUE(RateUsManage);
}

TEST_F(StartupScreenTest, AnyKeyEndsTheApplication) {
    ASSERT_TRUE(launch());
    advance(1.0);
    EXPECT_FALSE(director().isEnded());
    pressBack();
    EXPECT_TRUE(director().isEnded());
}

} // namespace
} // namespace salon::test
