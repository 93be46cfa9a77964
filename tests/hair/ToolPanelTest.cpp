// The shared tool panel on a bare layer: where its pages and slots lie, which
// tools a touch can take, and the slide and put-back timings the scenes rely
// on.
#include "hair/ToolPanel.h"
#include "app/GameState.h"
#include "hair/HairTools.h"
#include "screens/ScreenLayout.h"
#include "tests/support/game/GameTest.h"

#include "engine/base/FileUtils.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace salon::test {
namespace {

using engine::Vec2;
using hair::ToolPanel;

// Each test starts with a launched game and a panel of three tools, built on an otherwise empty
// layer. The panel's own callback counts arrivals in landed_.
class ToolPanelTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::FileUtils::instance().addSearchPath(SALON_ASSET_DIR);
        ASSERT_TRUE(launch());
        auto scene = engine::Scene::create();
        auto layer = engine::Layer::create();
        scene->addChild(layer);
        host_ = layer.get();
        lock_ = layout::addSprite(host_, "DOT.png", hair::kFarOff, 1);
        director().replaceScene(scene);
        step();
        // Two slots lie on page 0 and one on page 1. The 10 is added to every slot's y without
        // scaling, and the 4 is how many panel widths to the left the panel starts.
        panel_.build(host_, lock_, {{{{100, 150}, 0}, {{400, 150}, 0}, {{200, 100}, 1}}, 10, 4},
                     [this] { ++landed_; });
        // Tool 1 gets tag 0 and can be taken. Tools 2 and 3 get kDone, which keeps them disabled
        // until something enables them.
        for (int n = 1; n <= 3; ++n)
            panel_.addTool(n, "HairSpaPenalTool_4.png", n == 1 ? 0 : hair::kDone);
    }
    // A panel point in world (touch) coordinates.
    Vec2 world(const Vec2& panelPoint) { return panel_.layer()->convertToWorldSpace(panelPoint); }

    engine::Layer* host_ = nullptr;
    engine::Sprite* lock_ = nullptr;
    ToolPanel panel_;
    int landed_ = 0;
};

TEST_F(ToolPanelTest, SlotsLieOnTheirPagesAndThePanelComesInFromTheLeft) {
    const float W = panel_.width();
    ASSERT_GT(W, 0);
    EXPECT_FLOAT_EQ(panel_.layer()->getPositionX(), -4 * W);
    EXPECT_FLOAT_EQ(panel_.layer()->getPositionY(), GameLayerPositionY - LongdeviceScaleYDiff);
    // Slot 2 has x 200 on page 1, so the design x is scaled first and one full panel width is then
    // added.
    EXPECT_FLOAT_EQ(panel_.slot(2).x, 200 * layout::ratioX() + W) << "page 1 starts one width on";
    EXPECT_FLOAT_EQ(panel_.slot(0).y, 10 + 150 * layout::ratioY());
    EXPECT_EQ(panel_.slot(3), Vec2()) << "outside the table";
    EXPECT_EQ(panel_.tool(3)->getPosition(), panel_.slot(2)) << "tool n stands in slot n - 1";
    EXPECT_EQ(panel_.tool(0), nullptr);
    EXPECT_EQ(panel_.tool(4), nullptr);

    // The entry slide takes 3 s: nothing has landed at 2.9 s, and at 3.1 s the panel is at 0 with
    // exactly one callback.
    advance(2.9);
    EXPECT_EQ(landed_, 0);
    advance(0.2);
    EXPECT_FLOAT_EQ(panel_.layer()->getPositionX(), 0);
    EXPECT_EQ(landed_, 1);
}

TEST_F(ToolPanelTest, OnlyAnEnabledToolUnderThePointIsHit) {
    // Slots are panel points and go to hit() as they are, so the result holds although the panel
    // is still off to the left.
    const Vec2 one = panel_.slot(0), two = panel_.slot(1);
    EXPECT_TRUE(panel_.hit(1, one));
    EXPECT_FALSE(panel_.hit(1, two)) << "another tool's place";
    EXPECT_FALSE(panel_.hit(2, two)) << "disabled";
    EXPECT_FALSE(panel_.hit(9, one)) << "no such tool";
    panel_.enable(2);
    EXPECT_TRUE(panel_.hit(2, two));
    EXPECT_GT(panel_.tool(2)->getNumberOfRunningActions(), 0) << "the hop hint runs";
    panel_.take(2);
    EXPECT_EQ(panel_.tool(2)->getNumberOfRunningActions(), 0) << "taking it stops the hint";
}

TEST_F(ToolPanelTest, SlidingLocksInputAndEnablesTheNextToolOnArrival) {
    // The entry slide has to finish first, or the panel would not start this slide from x 0.
    advance(3.1);
    const float W = panel_.width();
    int then = 0;
    // Asks for page 1, with tool 3 to be enabled on arrival. The slide lasts 1 s, so the checks
    // stand at 0.9 s and 1.1 s.
    panel_.slideTo(1, 3, [&] { ++then; });
    EXPECT_TRUE(layout::locked(lock_));
    advance(0.9);
    EXPECT_EQ(panel_.tool(3)->getTag(), hair::kDone);
    advance(0.2);
    EXPECT_FLOAT_EQ(panel_.layer()->getPositionX(), -W);
    EXPECT_EQ(panel_.tool(3)->getTag(), 0);
    EXPECT_EQ(then, 1);
    // This makes 1.3 s in all, just past the lock, which outlasts the slide by 0.2 s.
    advance(0.2);
    EXPECT_FALSE(layout::locked(lock_)) << "the lock lasts 1.2 s";
}

TEST_F(ToolPanelTest, PutBackGlidesHomeThenRestoresAndHintsAgain) {
    advance(3.1);
    engine::Sprite* tool = panel_.take(1);
    tool->setPosition(panel_.slot(0) + Vec2(300, 300));
    // A different texture and a far position, so the checks below can only pass if the put-back
    // restores both.
    tool->setTexture("HairSpaPenalTool_5.png");
    panel_.putBackTool(1, "HairSpaPenalTool_4.png");
    EXPECT_TRUE(layout::locked(lock_));
    // At 0.35 s the tool is already home while the lock still has 0.15 s to run.
    advance(0.35);
    EXPECT_EQ(tool->getPosition(), panel_.slot(0));
    EXPECT_EQ(tool->getTexture(), engine::Sprite::create("HairSpaPenalTool_4.png")->getTexture());
    EXPECT_GT(tool->getNumberOfRunningActions(), 0) << "the hop hint runs again";
    advance(0.2);
    EXPECT_FALSE(layout::locked(lock_)) << "the lock lasts 0.5 s";

    // sendHome takes no texture and is checked for position alone, within 0.25 s.
    panel_.tool(1)->setPosition({0, 0});
    panel_.sendHome(1);
    advance(0.25);
    EXPECT_EQ(panel_.tool(1)->getPosition(), panel_.slot(0));
}

} // namespace
} // namespace salon::test
