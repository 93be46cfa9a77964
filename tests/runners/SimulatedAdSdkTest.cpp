#include "platform/headless/SimulatedAdSdk.h"
#include "platform/headless/SimulatedHost.h"

#include <gtest/gtest.h>

#include <array>

namespace salon::headless {
namespace {

// Logs each event with the SDK time at which it arrived.
class EventLog final : public AdSdkListener {
public:
    explicit EventLog(const SimulatedAdSdk* sdk = nullptr) : sdk_(sdk) {}
    void attach(const SimulatedAdSdk* sdk) { sdk_ = sdk; }
    void rewardedAdLoaded() override { add("loaded"); }
    void rewardedAdFailed() override { add("failed"); }
    void userEarnedReward() override { add("earned"); }
    void showStarted(AdShow kind) override { add("start" + name(kind)); }
    void showEnded(AdShow kind) override { add("end" + name(kind)); }

    std::vector<std::string> events;

private:
    // Any kind other than the first two is named more-apps, so a new AdShow value would be logged
    // under that name until it gets its own case.
    static std::string name(AdShow k) {
        return k == AdShow::INTERSTITIAL ? " interstitial"
               : k == AdShow::REWARDED   ? " rewarded"
                                         : " more-apps";
    }
    void add(const std::string& what) {
        char t[32];
        // The stamp has two decimals, so 3.5 becomes "3.50 " and expected strings must be written
        // that way. A stamp of -1.00 means the event arrived before attach.
        std::snprintf(t, sizeof t, "%.2f ", sdk_ ? sdk_->now() : -1.0);
        events.push_back(t + what);
    }
    // Not owned, and null until attach is called; the SDK must outlive any event that gets logged.
    const SimulatedAdSdk* sdk_;
};

struct SdkFixture : ::testing::Test {
    // The log and the SDK need each other: the SDK takes the log in its constructor, so the log
    // can only get the SDK's address afterwards.
    SdkFixture() { log.attach(&sdk); }
    std::string ask(std::string_view method) {
        // The fallback text keeps a method that was not found distinct from a real answer such as
        // "NO".
        return sdk.callString(method, "()Ljava/lang/String;").value_or("<none>");
    }
    bool call(std::string_view method) { return sdk.callVoid(method, "()V", {}); }

    // Must stay declared before sdk, since members are built in declaration order and sdk is
    // handed this log.
    EventLog log;
    SimulatedAdSdk sdk{log};
};

using Events = std::vector<std::string>;

TEST_F(SdkFixture, InterstitialIsReadyFromItsTimeOnAndStaysReadyUnlessReloadIsSet) {
    EXPECT_EQ(ask("isLoadinterstitialAd"), "NO");
    sdk.setInterstitialAfter(3.5);
    sdk.advanceTo(3.49);
    EXPECT_EQ(ask("isLoadinterstitialAd"), "NO");
    sdk.advanceTo(3.5);
    EXPECT_EQ(ask("isLoadinterstitialAd"), "YES");

    EXPECT_TRUE(call("interstitialAd"));
    sdk.advanceTo(3.6);
    EXPECT_EQ(ask("isLoadinterstitialAd"), "YES") << "without a reload delay the shown ad stays ready";
    EXPECT_EQ(log.events, (Events{"3.50 start interstitial", "3.60 end interstitial"}));

    // The reload delay counts from the end of the show, not its start: shown at 3.6 for 1.4
    // seconds it ends at 5.0, and 2.0 more gives 7.0. Counted from the start it would be ready at
    // 5.6, and the check at 6.99 would fail.
    sdk.setInterstitialReload(2.0);
    sdk.setShowSeconds(1.4);
    EXPECT_TRUE(call("interstitialAd"));
    EXPECT_EQ(ask("isLoadinterstitialAd"), "NO");
    sdk.advanceTo(5.0);
    EXPECT_FALSE(sdk.currentShow().has_value());
    sdk.advanceTo(6.99);
    EXPECT_EQ(ask("isLoadinterstitialAd"), "NO");
    sdk.advanceTo(7.0);
    EXPECT_EQ(ask("isLoadinterstitialAd"), "YES");

    sdk.setInterstitialAfter(std::nullopt);
    EXPECT_EQ(ask("isLoadinterstitialAd"), "NO");
    // Drops the events of the earlier shows so that the final check covers only the call made with
    // nothing ready.
    log.events.clear();
    EXPECT_TRUE(call("interstitialAd")) << "the method exists even with nothing to show";
    sdk.advanceTo(10);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(SdkFixture, RewardedVideoReportsLoadedThenItsOutcomeAtTheNextBoundaryAndReloads) {
    sdk.setRewardedAfter(2.0);
    sdk.advanceTo(1.0);
    EXPECT_TRUE(log.events.empty());
    sdk.advanceTo(5.0); // one boundary late: still one report
    EXPECT_EQ(log.events, (Events{"5.00 loaded"}));
    EXPECT_TRUE(sdk.rewardedLoaded());

    EXPECT_TRUE(call("RewardVideoAD"));
    EXPECT_EQ(log.events.size(), 2u) << "only the show starts inside the game's call";
    EXPECT_FALSE(sdk.rewardedLoaded());
    // Advancing to the time already reached still counts as a boundary, so the outcome and the end
    // are both stamped 5.00. The next load is due 2.0 later, which is why 6.0 adds nothing.
    sdk.advanceTo(5.0);
    sdk.advanceTo(6.0);
    sdk.advanceTo(7.0);
    EXPECT_EQ(log.events, (Events{"5.00 loaded", "5.00 start rewarded", "5.00 earned", "5.00 end rewarded",
                                  "7.00 loaded"}));

    log.events.clear();
    // An unearned reward arrives as "failed" in the place of "earned", still ahead of the end of
    // the show.
    sdk.setRewardEarned(false);
    EXPECT_TRUE(call("RewardVideoAD"));
    sdk.advanceTo(7.5);
    EXPECT_EQ(log.events, (Events{"7.00 start rewarded", "7.50 failed", "7.50 end rewarded"}));

    // Nothing loaded: the request fails at the next boundary and loads nothing.
    log.events.clear();
    // The show that ended at 7.5 cannot have reloaded before 9.5, so this request finds no video;
    // it gets a failure with no start or end around it.
    EXPECT_TRUE(call("RewardVideoAD"));
    EXPECT_TRUE(log.events.empty());
    sdk.advanceTo(7.6);
    EXPECT_EQ(log.events, (Events{"7.60 failed"}));
}

TEST_F(SdkFixture, ShowsLastTheirTimeAndCanBeClosedEarly) {
    sdk.setShowSeconds(3.0);
    sdk.setRewardedAfter(0.0);
    // Even with a delay of zero the video loads only at a boundary, so this step must come before
    // the call.
    sdk.advanceTo(0.0);
    EXPECT_TRUE(call("RewardVideoAD"));
    ASSERT_TRUE(sdk.currentShow().has_value());
    EXPECT_EQ(sdk.currentShow()->kind, AdShow::REWARDED);
    EXPECT_TRUE(call("moreApps")) << "a second show waits for nothing and is dropped";
    sdk.advanceTo(2.9);
    EXPECT_TRUE(sdk.currentShow().has_value());
    sdk.advanceTo(3.0);
    EXPECT_FALSE(sdk.currentShow().has_value());

    EXPECT_TRUE(call("moreApps"));
    // At 4.0 the show that began at 3.0 still has two of its three seconds left, so it is
    // closeShow that ends it and logs the end at once.
    sdk.advanceTo(4.0);
    sdk.closeShow();
    EXPECT_FALSE(sdk.currentShow().has_value());
    EXPECT_EQ(log.events, (Events{"0.00 loaded", "0.00 start rewarded", "3.00 earned", "3.00 end rewarded",
                                  "3.00 loaded", "3.00 start more-apps", "4.00 end more-apps"}));
}

TEST_F(SdkFixture, AnswersQueriesAndKeepsBannerIconAndRectangleState) {
    EXPECT_EQ(ask("bannerHeight"), "0");
    sdk.setBannerHeight(150);
    EXPECT_EQ(ask("bannerHeight"), "150");
    EXPECT_EQ(ask("isIconLoaded"), "NO");

    EXPECT_TRUE(call("bannerAdTop"));
    EXPECT_TRUE(sdk.bannerVisible());
    EXPECT_TRUE(call("hideBanner"));
    EXPECT_FALSE(sdk.bannerVisible());

    const std::array<int, 1> one{1};
    EXPECT_TRUE(sdk.callVoid("showRectangleBanner", "(I)V", one));
    EXPECT_TRUE(sdk.rectangleBannerVisible());
    EXPECT_TRUE(call("rectangleBannerHide"));
    EXPECT_FALSE(sdk.rectangleBannerVisible());

    // The second box has zeros in its last two places; passing it to showIconAd removes the icon
    // on display.
    const std::array<int, 4> box{877, 89, 168, 168}, none{540, 960, 0, 0};
    EXPECT_TRUE(sdk.callVoid("showIconAd", "(IIII)V", box));
    EXPECT_FALSE(sdk.iconAd().has_value()) << "no icon is loaded";
    sdk.setIconLoaded(true);
    EXPECT_EQ(ask("isIconLoaded"), "YES");
    EXPECT_TRUE(sdk.callVoid("showIconAd", "(IIII)V", box));
    ASSERT_TRUE(sdk.iconAd().has_value());
    EXPECT_EQ(sdk.iconAd()->left, 877);
    EXPECT_EQ(sdk.iconAd()->height, 168);
    EXPECT_TRUE(sdk.callVoid("showIconAd", "(IIII)V", none));
    EXPECT_FALSE(sdk.iconAd().has_value());
}

TEST_F(SdkFixture, UnknownNamesAndWrongSignaturesFindNothing) {
    const std::array<int, 1> one{1};
    // A call is found only if name, signature and return kind all match. Here the name is known
    // but takes no argument, and the last check of this test confirms that the rejected call left
    // the banner hidden.
    EXPECT_FALSE(sdk.callVoid("bannerAdTop", "(I)V", one));
    EXPECT_FALSE(sdk.callVoid("showRectangleBanner", "()V", {}));
    EXPECT_FALSE(sdk.callVoid("bannerHeight", "()V", {}));
    EXPECT_FALSE(sdk.callString("bannerAdTop", "()Ljava/lang/String;").has_value());
    EXPECT_FALSE(sdk.callString("isLoadinterstitialAd", "()Z").has_value());
    EXPECT_FALSE(sdk.callBool("isIconLoaded", "()Z").has_value());
    EXPECT_FALSE(sdk.callVoid("showBannerAd", "()V", {})) << "a host method, not the SDK's";
    EXPECT_FALSE(sdk.bannerVisible());
}

TEST(SimulatedHost, AnswersTheNetworkProbeAndTellsItsObserverAboutKnownMethods) {
    SimulatedHost host;
    std::vector<std::string> seen;
    host.setObserver([&](std::string_view m, std::span<const int> args) {
        seen.push_back(std::string(m) + (args.empty() ? "" : " " + std::to_string(args[0])));
    });
    // Comparing the optional with a bool keeps "answered false" apart from "no such method",
    // because an empty optional equals neither value.
    EXPECT_EQ(host.callBool("NetworkisConnected", "()Z"), true);
    host.setNetworkConnected(false);
    EXPECT_EQ(host.callBool("NetworkisConnected", "()Z"), false);
    EXPECT_FALSE(host.callBool("NetworkisConnected", "()V").has_value());

    const std::array<int, 1> zero{0};
    EXPECT_TRUE(host.callVoid("AlertDialougeBox", "(I)V", zero));
    EXPECT_FALSE(host.callVoid("AlertDialougeBox", "()V", {}));
    EXPECT_TRUE(host.callVoid("showAdIfAvailable", "()V", {}));
    EXPECT_FALSE(host.callVoid("bannerAdTop", "()V", {})) << "an SDK method, not the host's";
    EXPECT_FALSE(host.callString("NetworkisConnected", "()Ljava/lang/String;").has_value());
    // Rejected calls and the network queries leave no trace in either list. The observer also
    // receives the arguments, while calls() keeps bare names.
    EXPECT_EQ(seen, (std::vector<std::string>{"AlertDialougeBox 0", "showAdIfAvailable"}));
    EXPECT_EQ(host.calls(), (std::vector<std::string>{"AlertDialougeBox", "showAdIfAvailable"}));
}

} // namespace
} // namespace salon::headless
