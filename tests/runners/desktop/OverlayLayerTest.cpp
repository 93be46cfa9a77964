// Overlays land on the window pixels they name, over the scene, whatever the
// design resolution, and change only when their boxes change.
#include "platform/desktop/OverlayLayer.h"

#include "engine/nodes/LayerColor.h"
#include "engine/render/EglContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <array>

namespace salon::desktop {
namespace {

constexpr int kWidth = 200, kHeight = 400;

class OverlayLayerTest : public ::testing::TestWithParam<engine::ResolutionPolicy> {
protected:
    void SetUp() override {
        std::string why;
        // The context comes first because the GLES2 renderer created below needs one. A skip here
        // still runs TearDown, with egl_ empty.
        egl_ = engine::EglContext::create(kWidth, kHeight, &why);
        if (!egl_) GTEST_SKIP() << "no headless GL: " << why;
        engine::Director::reset();
        engine::Director& d = engine::Director::instance();
        d.setFrameSize({kWidth, kHeight});
        d.setDesignResolutionSize(640, 1136, GetParam());
        d.setRenderer(engine::Renderer::createGles2());
        auto scene = engine::Scene::create();
        // Sized by what the director reports, since the policy can change the visible size from
        // 640 x 1136.
        const engine::Size win = d.getWinSize();
        scene->addChild(engine::LayerColor::create({0, 0, 255, 255}, win.width, win.height).get());
        d.runWithScene(scene);
        overlay_ = OverlayLayer::create();
        d.setOverlay(overlay_.get());
    }
    void TearDown() override {
        // The overlay and the director, with its renderer, are released while the GL context still
        // exists.
        overlay_ = nullptr;
        engine::Director::reset();
        egl_.reset();
    }
    // The returned pointer looks into frame_, so the next call makes it stale. It is null when the
    // readback fails.
    const std::uint8_t* pixelAfterFrame(int x, int y) {
        engine::Director::instance().stepFrame(1.0 / 60.0);
        frame_ = engine::Director::instance().renderer().readFramebuffer();
        return frame_ ? frame_->row(y) + x * 4 : nullptr;
    }

    std::unique_ptr<engine::EglContext> egl_;
    engine::RefPtr<OverlayLayer> overlay_;
    std::optional<engine::Image> frame_;
};

TEST_P(OverlayLayerTest, BoxesCoverTheirWindowPixelsOverTheScene) {
    overlay_->show({{engine::Rect(0, 0, kWidth, 40), {255, 0, 0, 255}, "banner"},
                    {engine::Rect(150, 300, 40, 40), {0, 255, 0, 255}, ""}});
    const std::uint8_t* p = pixelAfterFrame(2, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_GT(p[0], 200);
    EXPECT_LT(p[2], 60);
    // Each entry is x, y and the expected red, green and blue, with y counted from the top. The
    // strip fills rows 0 to 39, so 38 is inside and 44 is below; the green box spans columns 150
    // to 189 and rows 300 to 339.
    for (auto [x, y, r, g, b] : {std::array{198, 38, 255, 0, 0},   // inside the top strip, far corner
                                 std::array{100, 44, 0, 0, 255},   // just below it: the scene
                                 std::array{170, 320, 0, 255, 0},  // the green box
                                 std::array{145, 320, 0, 0, 255},  // left of it
                                 std::array{170, 345, 0, 0, 255}}) // below it
    {
        const std::uint8_t* q = frame_->row(y) + x * 4;
        EXPECT_NEAR(q[0], r, 12) << x << "," << y;
        EXPECT_NEAR(q[1], g, 12) << x << "," << y;
        EXPECT_NEAR(q[2], b, 12) << x << "," << y;
    }
    // The green box has an empty caption and so adds no text node.
    EXPECT_EQ(overlay_->getChildrenCount(), 3u) << "two boxes and one caption";

    // An empty list removes the boxes; a new frame is needed before the pixels show the scene's
    // blue again.
    overlay_->show({});
    p = pixelAfterFrame(2, 2);
    EXPECT_LT(p[0], 20);
    EXPECT_GT(p[2], 230);
}

INSTANTIATE_TEST_SUITE_P(Policies, OverlayLayerTest,
                         ::testing::Values(engine::ResolutionPolicy::EXACT_FIT,
                                           engine::ResolutionPolicy::FIXED_WIDTH,
                                           engine::ResolutionPolicy::FIXED_HEIGHT));

} // namespace
} // namespace salon::desktop
