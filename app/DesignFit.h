// How the 640 x 1136 portrait design frame fits a window: the layout base,
// the visible area in design units, the offset of the frame inside it, the
// long-screen nudges and the engine's design resolution and policy. A pure
// function of the window size in pixels, computed once at launch.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Director.h"

namespace salon {

inline constexpr engine::Size DesignFrameSize{640, 1136};

struct DesignFit {
    engine::Size screenSize;         // 640 x 1136, or 1136 x 640 on a landscape window
    engine::Size viewResolutionSize; // one axis the design frame's, the other at least as long
    float gameLayerPositionX = 0;    // half the surplus width, design units
    float gameLayerPositionY = 0;    // half the surplus height
    float longdeviceScaleXDiff = 0;  // 35 when the surplus width exceeds 35
    float longdeviceScaleYDiff = 0;  // 35 (33 landscape) when the surplus height exceeds 35
    engine::Size designResolution;   // what the engine is given
    engine::ResolutionPolicy policy = engine::ResolutionPolicy::FIXED_WIDTH;
};

// A window that is not a positive finite size fits as if it were the design
// frame itself.
[[nodiscard]] DesignFit fitDesignFrame(engine::Size windowPixels);
[[nodiscard]] bool isUsableWindow(engine::Size windowPixels);

} // namespace salon
