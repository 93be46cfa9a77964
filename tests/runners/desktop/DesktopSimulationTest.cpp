// The desktop's simulated host and ad SDK: what they tell the game (its
// native methods, seen in the trace), when, and what they cover the window
// with meanwhile.
#include "platform/desktop/DesktopSimulation.h"
#include "platform/headless/RunnerFolders.h"
#include "tests/runners/TraceFile.h"

#include "engine/base/Trace.h"
#include "engine/scene/Director.h"
#include "engine/store/UserDefault.h"

#include <gtest/gtest.h>

#include <array>

namespace salon::desktop {
namespace {

// Time here is simulated: a test passes absolute seconds to update() and then compares the native
// calls recorded in the sink, the overlays and the modal state. Nothing waits on a real clock.
class DesktopSimulationTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 540, kHeight = 960;

    void SetUp() override {
        // Trace sinks, the settings store and the director are shared by the whole process, so
        // what an earlier test left behind is cleared before the simulation is built.
        engine::Trace::detachAll();
        engine::Trace::attach(&sink_);
        engine::UserDefault::destroyInstance();
        engine::Director::reset();
        std::string why;
        ASSERT_TRUE(headless::RunnerFolders::install(folder_.path(), "", &why)) << why;
        // The times lie apart so that a test can step between them: AdMob's banner at 2 s, the
        // interstitial at 3 s, the rewarded video at 50 s. A covering ad or page stays for 3 s.
        DesktopSimulation::Timing t;
        t.interstitialAfter = 3;
        t.rewardedAfter = 50;
        t.adSeconds = 3;
        t.admobBannerAfter = 2;
        sim_ = std::make_unique<DesktopSimulation>(kWidth, kHeight, t);
    }
    void TearDown() override {
        // The simulation goes first, while the sink and the store it may still use exist. The sink
        // is detached before it is destroyed because the trace was given its address.
        sim_.reset();
        engine::UserDefault::destroyInstance();
        engine::Trace::detach(&sink_);
    }

    // The native methods delivered so far, as "name args".
    std::vector<std::string> natives() const {
        std::vector<std::string> out;
        // Records of other kinds are skipped, and a method without arguments gets no trailing
        // space.
        for (const auto& r : sink_.records)
            if (r.kind == "native")
                out.push_back(r.get("method") + (r.get("args").empty() ? "" : " " + r.get("args")));
        return out;
    }
    bool covered(std::string_view captionStart) const {
        // Only an overlay of the full window size counts, so a banner strip can't pass for a
        // covering page. The caption is matched by its start, which lets a test leave out the text
        // after it.
        for (const auto& o : sim_->overlays())
            if (o.pixels.size.width == kWidth && o.pixels.size.height == kHeight &&
                o.caption.starts_with(captionStart))
                return true;
        return false;
    }

    headless::test::TempFolder folder_;
    engine::MemoryTraceSink sink_;
    std::unique_ptr<DesktopSimulation> sim_;
};

using Natives = std::vector<std::string>;

TEST_F(DesktopSimulationTest, TheHostReportsItsBannerAndABannerTapOpensTheAdvertisersPage) {
    // Just short of the banner's 2 s, so nothing may have been reported yet.
    sim_->update(1.9);
    EXPECT_TRUE(natives().empty());
    sim_->update(2.0);
    EXPECT_EQ(natives(), (Natives{"bannerAdScaleGet 1,77", "admobAdReceive 1"}));
    auto overlays = sim_->overlays();
    ASSERT_EQ(overlays.size(), 1u);
    // The strip is as high as the 77 that bannerAdScaleGet reported to the game.
    EXPECT_EQ(overlays[0].pixels, engine::Rect(0, 0, kWidth, 77));
    EXPECT_FALSE(sim_->modal());

    // click() returns false when the simulation leaves the click to the game. Row 500 is below the
    // 77-pixel strip, row 30 inside it.
    EXPECT_FALSE(sim_->click({270, 500})) << "below the banner the click is the game's";
    EXPECT_TRUE(sim_->click({270, 30}));
    EXPECT_TRUE(sim_->modal());
    EXPECT_TRUE(covered("The advertiser's page"));
    // The click carries no time of its own; the page counts from the last update, at 2.0, and so
    // closes at 5.0.
    sim_->update(4.9);
    EXPECT_TRUE(sim_->modal());
    sim_->update(5.0);
    EXPECT_FALSE(sim_->modal());
    EXPECT_EQ(natives(), (Natives{"bannerAdScaleGet 1,77", "admobAdReceive 1", "adViewWillPresentScreen 1",
                                  "adViewDidDismissScreen 1"}));

    // The game switches to the AppLovin banner: its strip replaces AdMob's.
    sim_->host()->callVoid("hideBannerAd", "()V", {});
    sim_->host()->callVoid("displayAppLovinBennerAd", "()V", {});
    overlays = sim_->overlays();
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_NE(overlays[0].caption.find("AppLovin"), std::string::npos);
    EXPECT_TRUE(sim_->click({10, 10}));
    EXPECT_EQ(natives().back(), "applovinBannerClick");

    // AdMob's banner shown again while AppLovin's stands: the host has one
    // banner view, so still one strip, AppLovin's.
    sim_->host()->callVoid("showBannerAd", "()V", {});
    sim_->update(9.0);
    overlays = sim_->overlays();
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_NE(overlays[0].caption.find("AppLovin"), std::string::npos);
    // The showBannerAd call made while AppLovin's banner stood was remembered, so hiding
    // AppLovin's brings AdMob's strip back.
    sim_->host()->callVoid("hideBannerAppLovin", "()V", {});
    overlays = sim_->overlays();
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_NE(overlays[0].caption.find("AdMob"), std::string::npos);
}

TEST_F(DesktopSimulationTest, AnInterstitialMutesTheGameCoversItAndReportsItsClose) {
    auto& sdk = *sim_->sdk();
    sim_->update(2.5);
    EXPECT_EQ(sdk.callString("isLoadinterstitialAd", "()Ljava/lang/String;"), "NO");
    sim_->update(3.0);
    EXPECT_EQ(sdk.callString("isLoadinterstitialAd", "()Ljava/lang/String;"), "YES");
    // Drops the banner's reports from the earlier updates, leaving only what the interstitial
    // causes.
    sink_.records.clear();

    sdk.callVoid("interstitialAd", "()V", {});
    EXPECT_TRUE(natives().empty()) << "nothing calls back inside the game's own call";
    EXPECT_TRUE(sim_->modal());
    EXPECT_TRUE(covered("Interstitial ad\ncloses in 3 s"));
    // Both inputs are swallowed without closing the ad, unlike on the host's pages.
    EXPECT_TRUE(sim_->click({270, 480})) << "the ad takes the click";
    EXPECT_TRUE(sim_->back()) << "and the back key";
    sim_->update(3.1);
    EXPECT_EQ(natives(), (Natives{"adViewWillPresentScreen 2"}));
    // The ad began at 3.0 and ends at 6.0, so 1.9 s remain here and the caption shows 2.
    sim_->update(4.1);
    EXPECT_TRUE(covered("Interstitial ad\ncloses in 2 s"));
    sim_->update(6.0);
    EXPECT_EQ(natives(), (Natives{"adViewWillPresentScreen 2", "fulladCloseAnroid"}));
    EXPECT_FALSE(sim_->modal());
    EXPECT_EQ(sdk.callString("isLoadinterstitialAd", "()Ljava/lang/String;"), "NO")
        << "the next one is loading";
}

TEST_F(DesktopSimulationTest, ARewardedVideoPlaysThenRewardsAndTheNextOneLoads) {
    auto& sdk = *sim_->sdk();
    // One jump from 0 to 50 makes the banner and the video due together; they must still come out
    // in order of their times.
    sim_->update(50.0);
    EXPECT_EQ(natives(), (Natives{"bannerAdScaleGet 1,77", "admobAdReceive 1", "PelloraOnRewardADLoaded"}))
        << "in time order";
    sdk.callVoid("RewardVideoAD", "()V", {});
    EXPECT_TRUE(covered("Rewarded video"));
    sim_->update(53.0);
    EXPECT_EQ(natives().back(), "PelloraOnUserEarnedReward");
    EXPECT_FALSE(sim_->modal());
    // The next video loads 50 s after the last one closed: 53 + 50 = 103, so at 102.9 the reward
    // is still the latest call.
    sim_->update(102.9);
    EXPECT_EQ(natives().back(), "PelloraOnUserEarnedReward");
    sim_->update(103.0);
    EXPECT_EQ(natives().back(), "PelloraOnRewardADLoaded");
}

TEST_F(DesktopSimulationTest, HostPagesOpenAtTheNextBoundaryAndCloseByTimeClickOrBack) {
    struct Case {
        const char* method;
        const char* caption;
        const char* closedBy;           // "time", "click" or "back"
        std::vector<std::string> after; // natives delivered once it closed
    };
    // The app-open ad appears twice because it must report its close whether time or a click ended
    // it. The review and sponsor pages report nothing.
    const std::array cases{
        Case{"showAdIfAvailable", "App-open ad", "time", {"openadCloseAnroid"}},
        Case{"showAdIfAvailable", "App-open ad", "click", {"openadCloseAnroid"}},
        Case{"Review_Popup", "Enjoying the game?", "back", {}},
        Case{"showVideoSponsorAdsMethod", "Sponsor video", "time", {}},
    };
    // Starts after the banner's 2 s, and the four cases end near 20 s, well before the rewarded
    // video at 50 s, so no ad report lands among the natives compared below.
    double now = 10;
    for (const Case& c : cases) {
        sim_->update(now);
        sink_.records.clear();
        ASSERT_TRUE(sim_->host()->callVoid(c.method, "()V", {}));
        EXPECT_FALSE(sim_->modal()) << c.method;
        // The host call only requests the page; the next update opens it.
        sim_->update(now += 0.1);
        EXPECT_TRUE(covered(c.caption)) << c.method;
        const std::string_view by = c.closedBy;
        if (by == "click") {
            EXPECT_TRUE(sim_->click({1, 500}));
        } else if (by == "back") {
            EXPECT_TRUE(sim_->back());
        } else {
            // Three seconds from the update that opened the page, which is the adSeconds set in
            // SetUp.
            sim_->update(now += 3);
        }
        EXPECT_FALSE(sim_->modal()) << c.method << " closed by " << c.closedBy;
        EXPECT_EQ(natives(), c.after) << c.method;
        now += 1;
    }
}

TEST_F(DesktopSimulationTest, TheQuitDialogWaitsForAnAnswer) {
    const std::array<int, 1> zero{0};
    sim_->host()->callVoid("AlertDialougeBox", "(I)V", zero);
    sim_->update(0.1);
    // Far longer than the 3 s after which ads close: the dialog has no time limit.
    sim_->update(40);
    EXPECT_TRUE(covered("Quit the game?"));
    // Back closes the dialog as a refusal, so no quit is requested.
    EXPECT_TRUE(sim_->back());
    EXPECT_FALSE(sim_->modal());
    EXPECT_FALSE(sim_->quitRequested());
    EXPECT_FALSE(sim_->answerQuitDialog(true)) << "no dialog is open any more";

    sim_->host()->callVoid("AlertDialougeBox", "(I)V", zero);
    sim_->update(40.1);
    // The click is still consumed, so it doesn't reach the game behind the dialog.
    EXPECT_TRUE(sim_->click({270, 300})) << "a click beside the buttons answers nothing";
    EXPECT_TRUE(sim_->modal());
    // The button is found by its caption and clicked in its middle, so the test doesn't depend on
    // the dialog's layout. If none matches, the caption stays empty and the ASSERT stops the test.
    OverlayItem quit;
    for (const auto& o : sim_->overlays())
        if (o.caption.starts_with("Quit (Y)")) quit = o;
    ASSERT_FALSE(quit.caption.empty());
    EXPECT_TRUE(sim_->click({quit.pixels.getMidX(), quit.pixels.getMidY()}));
    EXPECT_TRUE(sim_->quitRequested());
}

TEST_F(DesktopSimulationTest, ComingBackToTheFrontAsksForAnAppOpenAdAndTheNetworkToggles) {
    // This native call arrives at once, without an update in between.
    sim_->cameToForeground();
    EXPECT_EQ(natives(), (Natives{"oppenAdAnroid"}));
    EXPECT_EQ(sim_->host()->callBool("NetworkisConnected", "()Z"), true);
    sim_->toggleNetwork();
    EXPECT_EQ(sim_->host()->callBool("NetworkisConnected", "()Z"), false);
}

} // namespace
} // namespace salon::desktop
