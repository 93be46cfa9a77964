/*
 * Computes orientation and scales afresh on each call from the game state's sizes and the
 * director's window, so nothing is cached when either changes.
 */
#include "frame/FrameLayout.h"

#include "app/GameState.h"

#include "engine/scene/Director.h"

namespace salon::frame {

namespace {

bool portraitWindow() {
    const engine::Size& win = engine::Director::instance().getWinSize();
    return win.width < win.height;
}

bool landscapeWindow() {
    const engine::Size& win = engine::Director::instance().getWinSize();
    return win.width > win.height;
}

} // namespace

bool portraitScreen() {
    return !(CurscreenSize.width > 0 && CurscreenSize.height > 0) ||
           CurscreenSize.width < CurscreenSize.height;
}

bool portraitBase() {
    const bool fitted = screenSize.width > 0 && screenSize.height > 0;
    // A square base counts as portrait, unlike a square CurscreenSize above.
    return !fitted || screenSize.width <= screenSize.height;
}

float popupScaleX() {
    return (portraitBase() ? 640.0f : 1136.0f) / (portraitWindow() ? 768.0f : 1024.0f);
}

float popupScaleY() {
    // Tests landscape, not portrait, so a square window divides both factors by 1024.
    return (portraitBase() ? 1136.0f : 640.0f) / (landscapeWindow() ? 768.0f : 1024.0f);
}

float panelScale() {
    // Portrait base and window: (0.833 + 1.109) / 2 = 0.971.
    return (popupScaleX() + popupScaleY()) / 2;
}

} // namespace salon::frame
