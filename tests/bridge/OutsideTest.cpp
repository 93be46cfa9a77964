/*
 * Tests the layer through which the game reaches the host activity, the ad SDK and the analytics
 * service. Each call goes to whichever endpoint is installed and also leaves a trace record, and
 * that record must appear even when no endpoint answers. The fixture installs recording endpoints,
 * which the first test removes to see the fallback. The other tests check answers, arguments and
 * how the recording channel treats missing methods.
 */
#include "bridge/Outside.h"
#include "bridge/Analytics.h"
#include "bridge/NativeCallbacks.h"
#include "tests/support/game/GameTest.h"

namespace salon {
namespace {

class OutsideTest : public test::GameTest {};

TEST_F(OutsideTest, NullEndpointsFindNothingButStillTrace) {
    // Removes the fixture's recording endpoints. From here a void call reports false and a query
    // gives nullopt, so callers must handle having no answer.
    Outside::reset();
    const int args[] = {3, -4};
    EXPECT_FALSE(Outside::host().callVoid("anything", "(II)V", args));
    EXPECT_EQ(Outside::host().callBool("NetworkisConnected", "()Z"), std::nullopt);
    EXPECT_EQ(Outside::ads().callString("bannerHeight", "()Ljava/lang/String;"), std::nullopt);
    Analytics::start();
    Analytics::setCurrentScreen("MainScreen");

    auto calls = traceOf("host.call");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].get("target"), "host");
    EXPECT_EQ(calls[0].get("args"), "3,-4");
    // A call without an answer has no such field at all, which is why find is used here: it tells
    // an absent field from an empty one.
    EXPECT_EQ(calls[0].find("answer"), nullptr);
    EXPECT_EQ(calls[2].get("target"), "ads");
    EXPECT_EQ(countTrace("analytics.screen"), 1u);
    EXPECT_TRUE(analytics().screens().empty()) << "the recording service was uninstalled";
}

TEST_F(OutsideTest, InstalledChannelAnswersAndTheAnswerIsTraced) {
    // The reference is taken before any call is made and compared again afterwards: the channel
    // object must stay at the same address.
    StaticMethodChannel& before = Outside::host();
    host().answerBool("NetworkisConnected", true);
    ads().answerString("bannerHeight", "150");
    EXPECT_EQ(Outside::host().callBool("NetworkisConnected", "()Z"), true);
    EXPECT_EQ(Outside::ads().callString("bannerHeight", "()Ljava/lang/String;"), "150");
    EXPECT_EQ(&Outside::host(), &before) << "callers may keep the reference";

    auto calls = traceOf("host.call");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].get("answer"), "true");
    EXPECT_EQ(calls[1].get("answer"), "150");
}

TEST_F(OutsideTest, AnalyticsSendsTheScreenNameAsItsClass) {
    Analytics::start();
    Analytics::setCurrentScreen("HairSpa");
    Analytics::logEvent("HairSpaStart");
    EXPECT_EQ(analytics().initializations(), 1);
    EXPECT_EQ(analytics().screens(), (std::vector<RecordingAnalytics::Screen>{{"HairSpa", "HairSpa"}}));
    EXPECT_EQ(analytics().events(), std::vector<std::string>{"HairSpaStart"});

    const engine::TraceRecord* screen = lastTrace("analytics.screen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->get("name"), "HairSpa");
    EXPECT_EQ(screen->get("class"), "HairSpa");
    EXPECT_NE(findTrace("analytics.event", "name", "HairSpaStart"), nullptr);
}

TEST_F(OutsideTest, NativeMethodsTraceTheirArguments) {
    bannerAdScaleGet(2, 120.5f);
    admobAdReceive(3);
    rewardAdShowFailed();
    auto natives = traceOf("native");
    ASSERT_EQ(natives.size(), 3u);
    EXPECT_EQ(natives[0].get("method"), "bannerAdScaleGet");
    // Arguments are joined by commas in call order, with the float in its short form. A method
    // without arguments still has the field, holding an empty string.
    EXPECT_EQ(natives[0].get("args"), "2,120.5");
    EXPECT_EQ(natives[1].get("args"), "3");
    EXPECT_EQ(natives[2].get("method"), "rewardAdShowFailed");
    EXPECT_EQ(natives[2].get("args"), "");
}

TEST_F(OutsideTest, RecordingChannelMarksMissingMethods) {
    host().setMissing("showBannerAd");
    EXPECT_FALSE(Outside::host().callVoid("showBannerAd", "()V", {}));
    EXPECT_TRUE(Outside::host().callVoid("hideBannerAd", "()V", {}));
    host().answerBool("NetworkisConnected", true);
    // The missing mark must win over the answer already set. All three calls are recorded either
    // way, and the found flag tells which of them met a method.
    host().setMissing("NetworkisConnected");
    EXPECT_EQ(Outside::host().callBool("NetworkisConnected", "()Z"), std::nullopt);
    ASSERT_EQ(host().calls().size(), 3u);
    EXPECT_FALSE(host().calls()[0].found);
    EXPECT_TRUE(host().calls()[1].found);
    EXPECT_FALSE(host().calls()[2].found);
}

} // namespace
} // namespace salon
