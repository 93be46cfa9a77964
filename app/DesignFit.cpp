/*
 * Compares the window's aspect ratio with the design frame's, keeps the design length on one axis
 * and stretches the other, in design units, until the visible area has the window's shape. Half of
 * the surplus then centres the frame.
 */
#include "app/DesignFit.h"

#include <cmath>

namespace salon {

namespace {

// Surplus above which scenes nudge their panels on long screens.
constexpr double kLongSurplus = 35;

} // namespace

bool isUsableWindow(engine::Size window) {
    return std::isfinite(window.width) && std::isfinite(window.height) && window.width > 0 &&
           window.height > 0;
}

DesignFit fitDesignFrame(engine::Size window) {
    // Swapping in the design frame first keeps zero and non-finite sizes out of the divisions
    // below.
    if (!isUsableWindow(window)) window = DesignFrameSize;
    const double w = window.width, h = window.height;
    const double designW = DesignFrameSize.width, designH = DesignFrameSize.height;
    const bool portrait = w < h;
    // In double, so that a window of exactly the design ratio compares equal.
    const bool narrower = w / h <= designW / designH;

    DesignFit fit;
    fit.screenSize = portrait ? DesignFrameSize : engine::Size(DesignFrameSize.height, DesignFrameSize.width);
    fit.designResolution = DesignFrameSize;
    if (narrower) {
        // A 1080 x 2400 window shows 2400 * 640 / 1080 = 1422.2 units of height, so the offset is
        // 143.1 and the nudge 35.
        const double visibleHeight = h * designW / w;
        fit.policy = engine::ResolutionPolicy::FIXED_WIDTH;
        fit.viewResolutionSize = {DesignFrameSize.width, static_cast<float>(visibleHeight)};
        fit.gameLayerPositionY = static_cast<float>((visibleHeight - designH) / 2);
        if (visibleHeight > designH + kLongSurplus) fit.longdeviceScaleYDiff = portrait ? 35.0f : 33.0f;
    } else {
        // A 1536 x 2048 window shows 1536 * 1136 / 2048 = 852 units of width, so the offset is
        // 106.
        const double visibleWidth = w * designH / h;
        fit.policy = engine::ResolutionPolicy::FIXED_HEIGHT;
        fit.viewResolutionSize = {static_cast<float>(visibleWidth), DesignFrameSize.height};
        fit.gameLayerPositionX = static_cast<float>((visibleWidth - designW) / 2);
        if (visibleWidth > designW + kLongSurplus) fit.longdeviceScaleXDiff = 35.0f;
    }
    return fit;
}

} // namespace salon
