/*
 * Tests the game's wrapper around the ad SDK. Outgoing calls go through the recording ads channel,
 * where method name, signature and arguments are compared, and text answers are turned into a
 * height or a flag with strict rules. Incoming reward callbacks are plain functions that pass the
 * event to one registered listener. The last tests cover that listener's lifetime, since the
 * registration is a plain pointer that must not outlive the object.
 */
#include "bridge/Pellora.h"
#include "app/GameState.h"
#include "bridge/NativeCallbacks.h"
#include "tests/support/game/GameTest.h"

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <functional>
#include <limits>

namespace salon {
namespace {

class PelloraTest : public test::GameTest {};

// A listener that writes what it hears into a shared log.
class LoggingListener : public PelloraRewardListener {
public:
    // The log is held by reference, so it must be declared before the listeners that share it.
    // Sharing one log also shows the order in which events arrive.
    LoggingListener(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void onRewardAdLoaded() override { log_.push_back(name_ + ".loaded"); }
    void onRewardAdFailedToLoad() override { log_.push_back(name_ + ".failed"); }
    void onUserEarnedReward() override { log_.push_back(name_ + ".earned"); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// A screen layer that registers itself, as the item popups do.
class RewardLayer : public engine::Layer, public PelloraRewardListener {
public:
    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override { ++rewards; }
    int rewards = 0;
};

TEST_F(PelloraTest, EachOperationCallsItsSdkMethod) {
    struct Case {
        std::function<void()> call;
        const char* method;
        const char* signature;
        std::vector<int> args;
    };
    const Case cases[] = {
        {Pellora::showBannerAdsTop, "bannerAdTop", "()V", {}},
        {Pellora::hideBannerAds, "hideBanner", "()V", {}},
        {Pellora::showInterstitialAds, "interstitialAd", "()V", {}},
        {Pellora::showRewardAds, "RewardVideoAD", "()V", {}},
        {[] { Pellora::showRectangleBanner(1); }, "showRectangleBanner", "(I)V", {1}},
        {Pellora::hideRectangleBanner, "rectangleBannerHide", "()V", {}},
        {Pellora::showMoreApps, "moreApps", "()V", {}},
        {[] { (void)Pellora::getBannerHeight(); }, "bannerHeight", "()Ljava/lang/String;", {}},
        {[] { (void)Pellora::isInterstitalADLoaded(); }, "isLoadinterstitialAd", "()Ljava/lang/String;", {}},
        {[] { (void)Pellora::isIconADLoaded(); }, "isIconLoaded", "()Ljava/lang/String;", {}},
    };
    for (const Case& c : cases) {
        // Calls are cleared before each case so that exactly one can be expected. The trace is not
        // cleared, which is why the check after the loop can count one traced ads call per case.
        ads().clear();
        c.call();
        ASSERT_EQ(ads().calls().size(), 1u) << c.method;
        EXPECT_EQ(ads().calls()[0].method, c.method);
        EXPECT_EQ(ads().calls()[0].signature, c.signature);
        EXPECT_EQ(ads().calls()[0].args, c.args) << c.method;
    }
    EXPECT_TRUE(host().calls().empty()) << "the SDK is not the host activity";
    EXPECT_EQ(tracedCalls("ads").size(), std::size(cases));
}

TEST_F(PelloraTest, BannerHeightIsTheDecimalAnswerOrZero) {
    struct Case {
        std::optional<std::string> answer;
        int height;
    };
    // The whole answer must be a decimal that fits an int, otherwise the height is 0: "150px" does
    // not yield 150, and 99999999999 is too large.
    const Case cases[] = {{"150", 150}, {"0", 0},    {"", 0},    {std::nullopt, 0}, {"abc", 0},
                          {"150px", 0}, {" 150", 0}, {"1.5", 0}, {"99999999999", 0}};
    for (const Case& c : cases) {
        ads().answerString("bannerHeight", c.answer);
        EXPECT_EQ(Pellora::getBannerHeight(), c.height) << c.answer.value_or("(missing)");
    }
}

TEST_F(PelloraTest, LoadedQueriesNeedExactlyYes) {
    struct Case {
        std::optional<std::string> answer;
        bool loaded;
    };
    const Case cases[] = {{"YES", true}, {"yes", false}, {"YES ", false},      {"YESS", false},
                          {"NO", false}, {"", false},    {std::nullopt, false}};
    for (const Case& c : cases) {
        // Both queries get the same answer, so one table holds them to the same rule: the match is
        // exact in case and length, and a missing method counts as not loaded.
        ads().answerString("isLoadinterstitialAd", c.answer);
        ads().answerString("isIconLoaded", c.answer);
        EXPECT_EQ(Pellora::isInterstitalADLoaded(), c.loaded) << c.answer.value_or("(missing)");
        EXPECT_EQ(Pellora::isIconADLoaded(), c.loaded) << c.answer.value_or("(missing)");
    }
}

TEST_F(PelloraTest, IconAdBoxGoesOutAsAScreenRectangle) {
    // A 1080 x 1920 window fitted by width: 1.6875 px per unit, 640 x 1137.78 units.
    director().setFrameSize({1080, 1920});
    director().setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::FIXED_WIDTH);
    ASSERT_FLOAT_EQ(director().getScaleX(), 1.6875f);

    // The point is the box's centre, measured from the bottom, while the SDK gets the top left
    // corner in pixels. Left: (570 - 50) * 1.6875 = 877.5, sent as 877. Top: 1920 - (1035 + 50) *
    // 1.6875 = 89.06, sent as 89. Each side: 100 * 1.6875 = 168.75, sent as 168.
    Pellora::showIconAd(570, 1035, 100, 100);
    ASSERT_NE(ads().last("showIconAd"), nullptr);
    EXPECT_EQ(ads().last("showIconAd")->signature, "(IIII)V");
    EXPECT_EQ(ads().last("showIconAd")->args, (std::vector<int>{877, 89, 168, 168}));

    Pellora::hideIconAd();
    // The same values an empty box at (0, 0) would map to: left 0, top 1920 - 0, and no size. The
    // box lies at the bottom edge of the window.
    EXPECT_EQ(ads().last("showIconAd")->args, (std::vector<int>{0, 1920, 0, 0}));

    const float inf = std::numeric_limits<float>::infinity();
    // Values that fit no int must still give defined arguments: the NaN left edge becomes 0, the
    // top falls to minus infinity and saturates at INT_MIN, and the sizes saturate at the limit of
    // their own sign.
    Pellora::showIconAd(std::nanf(""), inf, -inf, 1e30f);
    EXPECT_EQ(ads().last("showIconAd")->args,
              (std::vector<int>{0, std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
                                std::numeric_limits<int>::max()}));
}

TEST_F(PelloraTest, RewardCallbacksReachOnlyTheRegisteredListener) {
    std::vector<std::string> log;
    LoggingListener first("first", log), second("second", log);

    PelloraOnRewardADLoaded();
    EXPECT_TRUE(LockManage) << "set even with no listener";
    EXPECT_TRUE(log.empty());

    Pellora::setPelloraRewardListener(&first);
    // Registering a second listener replaces the first, so there is one receiver at a time and
    // nothing marked "first" may reach the log.
    Pellora::setPelloraRewardListener(&second);
    PelloraOnRewardADLoaded();
    PelloraOnRewardAdFailedToLoad();
    PelloraOnUserEarnedReward();
    EXPECT_EQ(log, (std::vector<std::string>{"second.loaded", "second.failed", "second.earned"}));

    Pellora::removePelloraRewardListener();
    // With the listener removed the callback must do nothing, so the log stays at the three
    // entries made before.
    PelloraOnUserEarnedReward();
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(PelloraTest, ListenerRegistrationDiesWithItsScene) {
    // The layer is kept here for now so that its reward count can be read. The block below drops
    // the local scene reference, leaving the director to hold the scene.
    engine::RefPtr<RewardLayer> layer = engine::createNode<RewardLayer>();
    {
        auto scene = engine::Scene::create();
        scene->addChild(layer);
        director().runWithScene(scene);
    }
    Pellora::setPelloraRewardListener(layer.get());
    PelloraOnUserEarnedReward();
    EXPECT_EQ(layer->rewards, 1);

    layer.reset(); // the scene holds the layer now
    director().replaceScene(engine::Scene::create());
    // The step lets the scene change finish and the old scene go, and the layer with it. Its end
    // must clear the registration.
    step();
    EXPECT_EQ(Pellora::pelloraRewardListener(), nullptr);
    PelloraOnUserEarnedReward(); // would touch the dead layer (ASan)
    PelloraOnRewardADLoaded();
}

TEST_F(PelloraTest, ReplacedListenerDyingLeavesTheNewOneRegistered) {
    std::vector<std::string> log;
    LoggingListener kept("kept", log);
    {
        // The replaced listener dies at the end of this block while another is registered. Its
        // destruction may clear the registration only if it is itself the current listener;
        // otherwise the new one would be lost.
        LoggingListener gone("gone", log);
        Pellora::setPelloraRewardListener(&gone);
        Pellora::setPelloraRewardListener(&kept);
    }
    EXPECT_EQ(Pellora::pelloraRewardListener(), &kept);
}

} // namespace
} // namespace salon
