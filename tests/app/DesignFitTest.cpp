/*
 * Pins down fitDesignFrame, which turns a window size into the visible design area, the centring
 * offsets, the long-device nudge and the resolution policy. One table covers portrait, tablet and
 * landscape windows; the other tests probe the nudge threshold and the fallback for unusable
 * sizes.
 */
#include "app/DesignFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace salon {
namespace {

using engine::ResolutionPolicy;

TEST(DesignFit, WindowsFitAsTheTableSays) {
    struct Case {
        float w, h;
        engine::Size screen;
        engine::Size view;
        float offsetX, offsetY, longX, longY;
        ResolutionPolicy policy;
    };
    const auto W = ResolutionPolicy::FIXED_WIDTH, H = ResolutionPolicy::FIXED_HEIGHT;
    // In 1080 x 1920 the width stays 640 and the height becomes 640 * 1920 / 1080 = 1137.78; half
    // the surplus over 1136 gives the offset 0.89. Landscape rows swap screenSize to 1136 x 640,
    // yet their offset is still measured against 640: for 1920 x 1080 it is (2019.56 - 640) / 2 =
    // 689.78.
    const Case cases[] = {
        // narrower than the design: a little taller
        {1080, 1920, {640, 1136}, {640, 1137.78f}, 0, 0.89f, 0, 0, W},
        // much taller: nudged
        {1080, 2340, {640, 1136}, {640, 1386.67f}, 0, 125.33f, 0, 35, W},
        // exactly the design ratio takes the narrower row
        {640, 1136, {640, 1136}, {640, 1136}, 0, 0, 0, 0, W},
        {1280, 2272, {640, 1136}, {640, 1136}, 0, 0, 0, 0, W},
        // wider (tablet)
        {1536, 2048, {640, 1136}, {852, 1136}, 106, 0, 35, 0, H},
        // slightly wider: surplus of 31 units, below the nudge
        {768, 1300, {640, 1136}, {671.11f, 1136}, 15.55f, 0, 0, 0, H},
        // landscape windows lay out on a landscape base
        {1920, 1080, {1136, 640}, {2019.56f, 1136}, 689.78f, 0, 35, 0, H},
        {1000, 1000, {1136, 640}, {1136, 1136}, 248, 0, 35, 0, H},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        DesignFit fit = fitDesignFrame({c.w, c.h});
        EXPECT_EQ(fit.screenSize, c.screen);
        EXPECT_NEAR(fit.viewResolutionSize.width, c.view.width, 0.01);
        EXPECT_NEAR(fit.viewResolutionSize.height, c.view.height, 0.01);
        EXPECT_NEAR(fit.gameLayerPositionX, c.offsetX, 0.01);
        EXPECT_NEAR(fit.gameLayerPositionY, c.offsetY, 0.01);
        EXPECT_EQ(fit.longdeviceScaleXDiff, c.longX);
        EXPECT_EQ(fit.longdeviceScaleYDiff, c.longY);
        EXPECT_EQ(fit.policy, c.policy);
        EXPECT_EQ(fit.designResolution, DesignFrameSize);
    }
}

TEST(DesignFit, NudgeStartsAboveThirtyFiveUnitsOfSurplus) {
    // Visible heights of 1171 (surplus exactly 35) and a bit more.
    EXPECT_EQ(fitDesignFrame({640, 1171}).longdeviceScaleYDiff, 0);
    // The threshold is on the whole surplus, not on the offset, which is half of it: 1172 - 1136 =
    // 36 passes, although the offset is just 18.
    EXPECT_EQ(fitDesignFrame({640, 1172}).longdeviceScaleYDiff, 35);
    EXPECT_EQ(fitDesignFrame({675, 1136}).longdeviceScaleXDiff, 0);
    EXPECT_EQ(fitDesignFrame({676, 1136}).longdeviceScaleXDiff, 35);
}

TEST(DesignFit, UnusableWindowsFitAsTheDesignFrame) {
    // NaN and infinity need an explicit check: NaN makes ordered comparisons false, and infinity
    // passes a plain "greater than zero" test.
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    const engine::Size windows[] = {{0, 0}, {-1080, 1920}, {1080, 0}, {nan, 1920}, {1080, inf}, {inf, inf}};
    for (engine::Size window : windows) {
        SCOPED_TRACE(testing::Message() << window.width << " x " << window.height);
        EXPECT_FALSE(isUsableWindow(window));
        DesignFit fit = fitDesignFrame(window);
        EXPECT_EQ(fit.screenSize, DesignFrameSize);
        EXPECT_EQ(fit.viewResolutionSize, DesignFrameSize);
        EXPECT_EQ(fit.gameLayerPositionX, 0);
        EXPECT_EQ(fit.gameLayerPositionY, 0);
    }
}

} // namespace
} // namespace salon
