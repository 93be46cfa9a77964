// Input as the runner hands it over: a std::variant of small structs, queued
// on the event dispatcher and delivered at the start of the next frame. Touch
// locations are window pixels (origin top left, y down); the director
// converts them through the design-resolution policy when it delivers them.
#pragma once

#include "engine/base/Geometry.h"

#include <variant>

namespace engine {

enum class KeyCode {
    NONE,
    BACK, // the Android back key (desktop: Escape or Backspace)
    MENU,
    ESCAPE,
    BACKSPACE,
    ENTER,
    SPACE,
    TAB,
    LEFT_ARROW,
    RIGHT_ARROW,
    UP_ARROW,
    DOWN_ARROW,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    NUM_0,
    NUM_1,
    NUM_2,
    NUM_3,
    NUM_4,
    NUM_5,
    NUM_6,
    NUM_7,
    NUM_8,
    NUM_9,
};

struct TouchBegan {
    int id = 0;
    Vec2 windowPixels;
};
struct TouchMoved {
    int id = 0;
    Vec2 windowPixels;
};
struct TouchEnded {
    int id = 0;
    Vec2 windowPixels;
};
struct TouchCancelled {
    int id = 0;
    Vec2 windowPixels;
};
struct KeyPressed {
    KeyCode key = KeyCode::NONE;
};
struct KeyReleased {
    KeyCode key = KeyCode::NONE;
};

using InputEvent = std::variant<TouchBegan, TouchMoved, TouchEnded, TouchCancelled, KeyPressed, KeyReleased>;

} // namespace engine
