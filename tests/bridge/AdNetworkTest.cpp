/*
 * Plays the host's part by calling the native ad callbacks and checks the effects: calls back to
 * the host, stored settings, trace records, shared globals such as isAdmobEnable, and the vertical
 * scale of the running scene. Three banner taps switch AdMob off for 180000 ms, and a banner
 * received or dismissed in that period starts the check that later switches it on again. Banner
 * heights become a stored scale, which the running scene moves to over time and new scenes take
 * over. Time comes from the harness clock, moved by running frames or set directly, so deadlines
 * can be checked exactly.
 */
#include "bridge/AdNetwork.h"
#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "bridge/NativeCallbacks.h"
#include "tests/support/game/GameTest.h"

#include "engine/scene/Scene.h"
#include "engine/store/UserDefault.h"

#include <salon/BuildSettings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <limits>

namespace salon {
namespace {

using engine::UserDefault;

// Runs on a launched game (1080 x 1920 window, first launch: AdMob on).
class AdNetworkTest : public test::GameTest {
protected:
    // One frame runs after the launch, then the host calls and trace it caused are dropped, so
    // each test sees its own. Settings stored by the launch stay, and the app-open test depends on
    // them.
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(launch());
        step();
        host().clear();
        clearTrace();
    }
    // Reads the stored scale, not the scene's. The two differ while the scene is still moving
    // towards a new value.
    static float adScale() { return NativeBridge::GetUserDefaultFloat(keys::AdScale); }
    void tapBanner(int times) {
        for (int i = 0; i < times; ++i)
            adViewWillPresentScreen(1);
    }
    // The step lets the replacement take effect. The director then holds the scene, so the
    // returned pointer lasts until the next replacement.
    engine::Scene* replaceWithNewScene() {
        auto scene = engine::Scene::create();
        director().replaceScene(scene);
        step();
        return scene.get();
    }
};

TEST_F(AdNetworkTest, ThirdBannerTapSwitchesAdmobOffForThreeMinutes) {
    // No frame runs between this reading and the third tap, so the deadline can be compared to the
    // millisecond.
    const std::int64_t now = clock().millisecondsSinceEpoch();
    tapBanner(2);
    EXPECT_TRUE(isAdmobEnable);
    EXPECT_EQ(TapBannerAds, 2);
    EXPECT_TRUE(IsAdsPlay);
    EXPECT_EQ(host().count("hideBannerAd"), 0u);

    tapBanner(1);
    EXPECT_FALSE(isAdmobEnable);
    EXPECT_FALSE(NativeBridge::GetUserDefaultBool(keys::isAdmobEnable));
    EXPECT_EQ(TapBannerAds, 0);
    EXPECT_EQ(nextAdmobTime, now + 180000);
    // The deadline is stored as decimal text, which keeps all digits of a 64-bit time.
    EXPECT_EQ(UserDefault::instance().getStringForKey(keys::nextAdmobTime), std::to_string(now + 180000));
    EXPECT_EQ(host().methods(), std::vector<std::string>{"hideBannerAd"});
    EXPECT_EQ(adScale(), 1.0f);
}

TEST_F(AdNetworkTest, DisabledAdmobHandsOverToAppLovinUntilTheDeadline) {
    engine::Scene* scene = director().getRunningScene();
    bannerAdScaleGet(2, 192); // squeeze to 0.9 ...
    advance(0.5);             // ... and stop half way
    tapBanner(3);
    EXPECT_EQ(scene->getScaleY(), 1.0f) << "the banner withdrawal puts the scene back at once";
    advance(1.0);
    EXPECT_EQ(scene->getScaleY(), 1.0f) << "and the interrupted squeeze does not resume";

    host().clear();
    admobAdReceive(1); // an AdMob banner arrives during the disable period
    EXPECT_EQ(host().methods(), (std::vector<std::string>{"hideBannerAd", "displayAppLovinBennerAd"}));
    EXPECT_TRUE(AdNetwork::getInstance()->isDisableCheckScheduled());

    host().clear();
    // The clock gains 17 ms a frame, so the 1 s before and these 170 s come to about 174.4 s,
    // still short of 180. The next 11 s bring it to about 185.6 s, past the deadline.
    advance(170);
    EXPECT_FALSE(isAdmobEnable);
    EXPECT_TRUE(host().methods().empty());

    advance(11);
    EXPECT_TRUE(isAdmobEnable);
    EXPECT_TRUE(NativeBridge::GetUserDefaultBool(keys::isAdmobEnable));
    // AppLovin's banner is hidden before AdMob's is shown, so the two never overlap.
    EXPECT_EQ(host().methods(), (std::vector<std::string>{"hideBannerAppLovin", "showBannerAd"}));
    EXPECT_EQ(UserDefault::instance().getStringForKey(keys::nextAdmobSeconds), "0");
    EXPECT_EQ(UserDefault::instance().getStringForKey(keys::nextAdmobTime), "0");
    EXPECT_FALSE(AdNetwork::getInstance()->isDisableCheckScheduled());

    // Counting starts again: the sixth tap of the run disables it again.
    tapBanner(2);
    // The count went back to 0 at the third tap, so five taps in the whole run are not enough.
    EXPECT_TRUE(isAdmobEnable);
    tapBanner(1);
    EXPECT_FALSE(isAdmobEnable);
}

// Millisecond clocks cut to 32 bits (a long on a 32-bit phone) would wrap at
// 2^31 or 2^32: a disable period that spans either mark must still end on
// time and be stored exactly.
TEST_F(AdNetworkTest, DisablePeriodEndsOnTimeAcrossThe32BitMillisecondMarks) {
    constexpr std::int64_t kMarks[] = {std::int64_t{1} << 31, std::int64_t{1} << 32,
                                       (std::int64_t{1} << 32) + (std::int64_t{1} << 31)};
    for (std::int64_t mark : kMarks) {
        SCOPED_TRACE(mark);
        // For the first mark the start is 2147393648 and the deadline 2147573648. The latter is
        // above 2147483647, the largest signed 32-bit value, and would turn negative if cut to an
        // int.
        const std::int64_t start = mark - 90000; // the 180 s period crosses the mark half way
        clock().setMilliseconds(start);
        // Shows first that the bridge passes the full time through, so a later failure points to
        // the deadline and not to the clock.
        ASSERT_EQ(NativeBridge::getCurrentTime(), start);
        tapBanner(3);
        ASSERT_FALSE(isAdmobEnable);
        EXPECT_EQ(nextAdmobTime, start + 180000);
        EXPECT_EQ(UserDefault::instance().getStringForKey(keys::nextAdmobTime),
                  std::to_string(start + 180000));
        admobAdReceive(1); // a banner arrives in the period: the check runs from here
        // The harness's clock moves 17 ms a frame: 170 s of frames is 173.4 s.
        advance(170);
        EXPECT_FALSE(isAdmobEnable) << "still inside the period past the mark";
        // 173.4 s plus 12.24 s is 185.64 s, past the 180 s period. AdMob is then on and the tap
        // count is 0, as the next mark needs.
        advance(12);
        EXPECT_TRUE(isAdmobEnable) << "the period ends on time";
        EXPECT_EQ(UserDefault::instance().getStringForKey(keys::nextAdmobTime), "0");
    }
}

TEST_F(AdNetworkTest, DismissedBannerDuringTheDisablePeriodShowsAppLovin) {
    adViewDidDismissScreen(1);
    EXPECT_TRUE(host().methods().empty()) << "AdMob on: nothing to do";
    tapBanner(3);
    // Drops the hideBannerAd caused by the third tap, so the lists below show the dismissals
    // alone.
    host().clear();
    adViewDidDismissScreen(2);
    EXPECT_TRUE(host().methods().empty()) << "only the banner kind counts";
    adViewDidDismissScreen(1);
    EXPECT_EQ(host().methods(), std::vector<std::string>{"displayAppLovinBennerAd"});
    // A dismissal starts the check just as a received banner does; otherwise AdMob would have
    // nothing to switch it on again here.
    EXPECT_TRUE(AdNetwork::getInstance()->isDisableCheckScheduled());
}

TEST_F(AdNetworkTest, BannerHeightReportSqueezesEveryLaterScene) {
    bannerAdScaleGet(2, 192); // 10 % of the 1920 px window
    EXPECT_FLOAT_EQ(adScale(), 0.9f);
    // The new scene has run a single frame and is already at 0.9, so it takes the stored scale at
    // once and does not move there gradually.
    EXPECT_FLOAT_EQ(replaceWithNewScene()->getScaleY(), 0.9f);
    // A second replacement still gives 0.9, not 0.81: the scale is set, not multiplied onto the
    // previous one.
    EXPECT_FLOAT_EQ(replaceWithNewScene()->getScaleY(), 0.9f);

    bannerAdScaleFaild();
    EXPECT_EQ(adScale(), 1.0f);
    engine::Scene* scene = director().getRunningScene();
    // Restoring the running scene takes about a second of frames, while the stored value above
    // changes at once.
    advance(1.1);
    EXPECT_EQ(scene->getScaleY(), 1.0f);
    EXPECT_EQ(replaceWithNewScene()->getScaleY(), 1.0f);
}

TEST_F(AdNetworkTest, BannerHeightReportOfZeroGivesTheSceneItsFullHeightBack) {
    bannerAdScaleGet(2, 192);
    advance(1.1);
    engine::Scene* scene = director().getRunningScene();
    ASSERT_FLOAT_EQ(scene->getScaleY(), 0.9f);

    bannerAdScaleGet(2, 0); // the banner is gone
    EXPECT_EQ(adScale(), 1.0f);
    // The log writes the scale with six decimals, followed by the kind passed in the report.
    EXPECT_NE(findTrace("log", "text", "set View Scale 1.000000 = 2"), nullptr);
    advance(1.1);
    EXPECT_EQ(scene->getScaleY(), 1.0f);
    EXPECT_EQ(replaceWithNewScene()->getScaleY(), 1.0f);
}

TEST_F(AdNetworkTest, BannerFailureAtFullHeightWritesNothing) {
    bannerAdScaleFaild();
    // The scale is already 1, so there is nothing to restore: no setting is written and no action
    // is started on the scene.
    EXPECT_EQ(countTrace("store.set"), 0u);
    EXPECT_EQ(director().getRunningScene()->getNumberOfRunningActions(), 0);
}

TEST_F(AdNetworkTest, LoadedAdmobBannerFitsByTheReportedHeight) {
    bannerAdScaleGet(1, 96);
    EXPECT_EQ(adScale(), 1.0f) << "kind 1 only records the height";
    // Kinds 2 and 3 are not banners, so the recorded height stays unapplied until kind 1 arrives.
    // Then 96 of 1920 px gives 1 - 0.05 = 0.95.
    admobAdReceive(2);
    admobAdReceive(3);
    EXPECT_EQ(adScale(), 1.0f);
    admobAdReceive(1);
    EXPECT_FLOAT_EQ(adScale(), 0.95f);
    const engine::TraceRecord* set = findTrace("log", "text", "set View Scale 0.950000 = 1");
    EXPECT_NE(set, nullptr);
}

TEST_F(AdNetworkTest, HostileBannerReportsLeaveTheScaleUsable) {
    const float inf = std::numeric_limits<float>::infinity();
    // A height of 1920 would give a scale of 1 - 1 = 0 and 5000 a negative one, leaving the scene
    // flat or upside down. Zero is a valid report and gives full height by itself.
    const float heights[] = {std::nanf(""), inf, -inf, 0.0f, -5.0f, 1920.0f, 5000.0f, 3.4e38f};
    const int kinds[] = {1, 2, 0, -1, INT_MIN, INT_MAX};
    for (int kind : kinds) {
        for (float height : heights) {
            bannerAdScaleGet(kind, height);
            // A height reported with kind 1 takes effect when a banner is received, so each report
            // is followed by one.
            admobAdReceive(1);
            float scale = adScale();
            EXPECT_EQ(scale, 1.0f) << kind << ' ' << height;
            float banner = AdNetwork::getInstance()->getBannerHeight();
            EXPECT_TRUE(banner >= 0.0f && banner < 1920.0f) << kind << ' ' << height;
        }
    }
    // Seventy frames are more than a second, long enough for a scale action started by any report
    // to finish and show its end value.
    step(70);
    EXPECT_EQ(director().getRunningScene()->getScaleY(), 1.0f);
}

TEST_F(AdNetworkTest, UnknownAdKindsDoNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    // Kinds arrive as floats: 1.5 must not be cut down to banner kind 1, and NaN, the infinities
    // and 2147483648 have no int value, so converting them before a check would be undefined.
    for (float kind : {0.0f, 4.0f, 1.5f, -1.0f, std::nanf(""), inf, -inf, 2147483648.0f}) {
        admobAdReceive(kind);
        adViewWillPresentScreen(kind);
        adViewDidDismissScreen(kind);
    }
    EXPECT_TRUE(host().methods().empty());
    EXPECT_EQ(TapBannerAds, 0);
    EXPECT_FALSE(IsAdsPlay);
    EXPECT_TRUE(isAdmobEnable);
    EXPECT_EQ(countTrace("store.set"), 0u);
    // Eight kinds times three callbacks make 24 records.
    EXPECT_EQ(countTrace("native"), 24u) << "each call still shows in the trace";
}

TEST_F(AdNetworkTest, InterstitialMutesUntilItCloses) {
    // Moves the clock away from the launch, so the times checked below cannot be values left over
    // from it.
    clock().advanceSeconds(100);
    adViewWillPresentScreen(2);
    EXPECT_EQ(audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(audio().getEffectsVolume(), 0.0f);
    fulladCloseAnroid();
    // The volumes return to 0.1 and 0.7, not to the audio engine's starting value of 1.
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.1f);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0.7f);
    const int now = static_cast<int>(clock().secondsSinceEpoch());
    EXPECT_EQ(NativeBridge::GetUserDefaultInt(keys::AdCounter), now);
    EXPECT_EQ(NativeBridge::GetUserDefaultInt(keys::AdDisplayTime), now);
}

TEST_F(AdNetworkTest, AppOpenGateWaitsForTheGapAndSkipsReturnsFromOutside) {
    // Connectivity is one of the conditions for an ad, so it is answered with yes here and the
    // time gap is tested alone.
    host().answerBool("NetworkisConnected", true);
    auto requests = [&] { return host().count("showAdIfAvailable"); };

    oppenAdAnroid(); // launch stored now - 60: exactly the gap, not more
    EXPECT_EQ(requests(), 0u);
    // 61 s is more than the 60 s gap, so the same call now asks for an ad.
    clock().advanceSeconds(1);
    oppenAdAnroid();
    EXPECT_EQ(requests(), 1u);

    openadCloseAnroid();
    EXPECT_EQ(NativeBridge::GetUserDefaultInt(keys::OpenAdDisplayTime), clock().secondsSinceEpoch());
    // Closing the ad started a new gap: 59 s is too early, and the 2 s added below make 61.
    clock().advanceSeconds(59);
    oppenAdAnroid();
    EXPECT_EQ(requests(), 1u) << "within 60 s of the last app-open ad";
    clock().advanceSeconds(2);

    // The gap has already passed, so the flag set by this click is what stops the next request.
    // That return clears it, and the one after gets an ad.
    applovinBannerClick(); // the player went to the banner's page
    oppenAdAnroid();
    EXPECT_EQ(requests(), 1u);
    EXPECT_FALSE(IsAdsPlay);
    oppenAdAnroid();
    EXPECT_EQ(requests(), 2u) << "the following return shows one";

    host().answerBool("NetworkisConnected", false);
    clock().advanceSeconds(100);
    IsAdsPlay = true;
    oppenAdAnroid();
    EXPECT_EQ(requests(), 2u);
    EXPECT_FALSE(IsAdsPlay) << "cleared even when no ad is asked for";
}

TEST_F(AdNetworkTest, RewardAndKeyCallbacks) {
    // A failed show leaves the flag as it was, unset or set.
    ASSERT_FALSE(NativeBridge::GetUserDefaultBool(keys::IsVideoComplated));
    rewardAdShowFailed();
    EXPECT_FALSE(NativeBridge::GetUserDefaultBool(keys::IsVideoComplated));
    rewardAdShowDone();
    EXPECT_TRUE(NativeBridge::GetUserDefaultBool(keys::IsVideoComplated));
    rewardAdShowFailed();
    EXPECT_TRUE(NativeBridge::GetUserDefaultBool(keys::IsVideoComplated));

    EXPECT_EQ(applovinIdSet(), build::kAppLovinSdkKey);
    const std::string appLovin = applovinIdSet();
    // Length and character set are checked as well as equality, so a key cut short or carrying a
    // stray quote or line break in the build settings fails too.
    EXPECT_EQ(appLovin.size(), 86u);
    EXPECT_TRUE(
        std::all_of(appLovin.begin(), appLovin.end(), [](char c) { return std::isalnum(c) || c == '_'; }));
    EXPECT_EQ(ironSourceIdSet(), build::kIronSourceAppKey);
    const std::string ironSource = ironSourceIdSet();
    EXPECT_EQ(ironSource.size(), 9u);
    EXPECT_EQ(ironSource.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(firebaseid(), "");
    EXPECT_EQ(firebasename(), "");
    EXPECT_EQ(firebasetype(), "");
}

} // namespace
} // namespace salon
