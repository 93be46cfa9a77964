// The design-frame factors the activity frame lays out with, read from the
// game state and the engine window. Each falls back to the portrait design
// frame while the game state holds no fitted screen yet (a scene built before
// launch), so nothing lays out at zero scale.
#pragma once

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

namespace salon::frame {

// The window captured at launch (`CurscreenSize`) is narrower than tall.
[[nodiscard]] bool portraitScreen();
// `screenSize` is the portrait base (640 x 1136).
[[nodiscard]] bool portraitBase();

// Layout position (x * w / 640, y * h / 1136) of `screenSize` (640 and 1136
// swap on a landscape base) and the layout scale, the mean of the two factors.
[[nodiscard]] engine::Vec2 layoutAt(float x, float y);
[[nodiscard]] float layoutScale();
// View position: (x, y) times `ViewResolutionSize` / `screenSize` per axis.
[[nodiscard]] engine::Vec2 viewAt(float x, float y);

// The popup factors: 640 / 768 across and 1136 / 1024 up on a portrait base
// in a portrait window (each part swaps with the orientation of the base and
// of the window); the panel scale is their mean.
[[nodiscard]] float popupScaleX();
[[nodiscard]] float popupScaleY();
[[nodiscard]] float panelScale();

// A scene's input lock: held while the chosen node runs any action.
[[nodiscard]] bool locked(const engine::Node* lock);
void lockFor(engine::Node* lock, float seconds);

} // namespace salon::frame
