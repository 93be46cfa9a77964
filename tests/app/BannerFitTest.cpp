/*
 * Checks how a launched game squeezes its root layer to make room for a banner, and when the
 * background music starts. The fit tests script the answer to the bannerHeight query, hand the
 * root to viewScale and advance time so that the repeated query can pick the answer up.
 */
#include "app/GameApp.h"
#include "app/GameState.h"
#include "tests/support/game/GameTest.h"

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace salon {
namespace {

// An activity's root layer on a launched 1080 x 1920 game.
class BannerFitTest : public test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(launch());
        auto scene = engine::Scene::create();
        auto layer = engine::Layer::create();
        root = layer.get();
        scene->addChild(layer);
        director().replaceScene(scene);
        step();
    }
    // Borrowed: the running scene keeps the layer alive, so root must not be used once that scene
    // is replaced.
    engine::Node* root = nullptr;
};

TEST_F(BannerFitTest, RootShrinksOnceWhenTheBannerHeightArrives) {
    ads().answerString("bannerHeight", "0");
    viewScale(root);
    EXPECT_EQ(root->getScaleY(), 1.0f);
    advance(2.0);
    EXPECT_EQ(root->getScaleY(), 1.0f) << "no banner yet";

    ads().answerString("bannerHeight", "150");
    advance(1.0);
    // 1 - 150 / 1920 = 0.921875; the bottom-centre anchor leaves the freed strip at the top.
    EXPECT_FLOAT_EQ(root->getScaleY(), 1.0f - 150.0f / 1920.0f);
    EXPECT_EQ(root->getAnchorPoint(), engine::Vec2(0.5f, 0.0f));
    EXPECT_EQ(root->getScaleX(), 1.0f);

    ads().answerString("bannerHeight", "300");
    advance(3.0);
    EXPECT_FLOAT_EQ(root->getScaleY(), 1.0f - 150.0f / 1920.0f) << "the squeeze happens at most once";
}

TEST_F(BannerFitTest, ImpossibleBannerHeightsKeepFullHeight) {
    viewScale(root);
    // 1920 equals the window height and would squeeze the root to zero scale.
    for (const char* answer : {"-50", "1920", "5000", "2147483647", "junk"}) {
        ads().answerString("bannerHeight", answer);
        advance(1.0);
        EXPECT_EQ(root->getScaleY(), 1.0f) << answer;
    }
}

TEST_F(BannerFitTest, StartsTheMusicWhenNoneIsPlaying) {
    GameApp::GetBannerHeight(root);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(audio().backgroundMusicFile(), "HairGameSound.mp3");
    EXPECT_TRUE(audio().musicLoops());
    GameApp::GetBannerHeight(root);
    EXPECT_EQ(audio().musicStarts(), 1);
}

TEST_F(BannerFitTest, RepetitionEndsWithTheScene) {
    viewScale(root);
    director().replaceScene(engine::Scene::create());
    step();
    // Drops the queries recorded so far, so the count covers just the time after the switch.
    ads().clear();
    advance(3.0);
    EXPECT_EQ(ads().count("bannerHeight"), 0u);
}

} // namespace
} // namespace salon
