// The factors only the activity frame lays out with, read from the game state
// and the engine window: the orientation tests and the popup and panel scales.
// Layout and view positions, the layout scale and the input lock are the ones
// every scene shares (screens/ScreenLayout.h). Each falls back to the portrait
// design frame while the game state holds no fitted screen yet (a scene built
// before launch), so nothing lays out at zero scale.
#pragma once

namespace salon::frame {

// The window captured at launch (`CurscreenSize`) is narrower than tall.
[[nodiscard]] bool portraitScreen();
// `screenSize` is the portrait base (640 x 1136).
[[nodiscard]] bool portraitBase();

// The popup factors: 640 / 768 across and 1136 / 1024 up on a portrait base
// in a portrait window (each part swaps with the orientation of the base and
// of the window); the panel scale is their mean.
[[nodiscard]] float popupScaleX();
[[nodiscard]] float popupScaleY();
[[nodiscard]] float panelScale();

} // namespace salon::frame
