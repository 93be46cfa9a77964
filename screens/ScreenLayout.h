// Layout and input helpers the flow screens share: the design-frame factors
// read from the game state, the input lock, the endless pulses and the touch
// and key listeners every screen registers.
//
// All factors fall back to 1 while the game state has no fitted screen yet
// (a scene built before launch), so a screen never lays out at zero scale.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/input/InputEvent.h"
#include "engine/scene/Scene.h"

#include <functional>
#include <string>

namespace engine {
class Node;
class Sprite;
class Touch;
} // namespace engine

namespace salon::layout {

// A new scene holding one new screen layer of type T (the scene stays empty
// if the layer cannot be built).
template <class T, class... Args> engine::RefPtr<engine::Scene> sceneWith(Args&&... args) {
    auto scene = engine::Scene::create();
    if (auto layer = engine::createNode<T>(std::forward<Args>(args)...)) scene->addChild(layer);
    return scene;
}

// x and y factors of a layout position: w / 640 and h / 1136 of `screenSize`
// (the two swap on a landscape base).
[[nodiscard]] float baseX();
[[nodiscard]] float baseY();
// The layout scale L: the mean of the two factors above.
[[nodiscard]] float scale();
// A layout position (x * w / 640, y * h / 1136).
[[nodiscard]] engine::Vec2 at(float x, float y);
// The view ratio `ViewResolutionSize` / `screenSize`, per axis.
[[nodiscard]] float ratioX();
[[nodiscard]] float ratioY();
// A view position (x, y) times the view ratio.
[[nodiscard]] engine::Vec2 view(float x, float y);

// Reports a flow screen to analytics: the current screen (name and class)
// and the event of the same name.
void reportScreen(const std::string& name);

// The engine window in design units.
[[nodiscard]] engine::Size window();

// A screen's input lock: the chosen node runs any action.
[[nodiscard]] bool locked(const engine::Node* lock);
// Starts (or restarts) a lock of the given length on the node.
void lockFor(engine::Node* lock, float seconds);

// Endless pulse: scale to `first` in `half` s, then to `second` in `half` s.
[[nodiscard]] engine::RefPtr<engine::Action> pulse(float first, float second, float half = 0.5f);

// A sprite of the picture at a position and uniform scale, added to parent.
engine::Sprite* addSprite(engine::Node* parent, const std::string& file, const engine::Vec2& position,
                          float scale, int z = 0);

// A touch test against the bounding box, in the node's parent space
// (hidden nodes count: an invisible tap target is still hit).
[[nodiscard]] bool hit(const engine::Node* node, const engine::Vec2& parentPoint);

// Registers a one-by-one touch listener with scene-graph priority on the
// node; began always claims the touch. Null handlers are left out.
using TouchHandler = std::function<void(engine::Touch*)>;
void listenTouches(engine::Node* node, TouchHandler began, TouchHandler moved = {}, TouchHandler ended = {});
// Registers a key listener that hears key releases.
void listenKeys(engine::Node* node, std::function<void(engine::KeyCode)> released);

// Turns the engine's input dispatch on or off (screens turn it off just
// before they switch scenes, and the next screen turns it on).
void enableTouches(bool enabled);

// The icon-ad placeholder shared by the menu screens: parked at x = 570000
// until the SDK has an icon ad, then moved to `shownAt` and the SDK is asked
// to show its icon in the box centred on `adBox` (100 x 100 design units).
engine::Sprite* addIconAd(engine::Node* parent, const engine::Vec2& shownAt, const engine::Vec2& adBox,
                          float pulseLow);

// The black band hanging below the bottom edge, at (320 * ratio, 0), which
// comes into view when the scene is squeezed by the banner factor.
engine::Sprite* addBottomBand(engine::Node* parent, float scale);

// The sponsor-video button at (95, 80) (layout position), scale 0.5, pulsing
// between 0.6 L and 0.5 L.
engine::Sprite* addSponsorButton(engine::Node* parent);

// A particle system of the definition file at a position and scale, added
// to parent; `running` starts it, otherwise it waits for restart().
engine::Node* addParticles(engine::Node* parent, const std::string& file, const engine::Vec2& position,
                           float scale, int z, bool running);
// Restarts a system made by addParticles (a one-shot burst plays again).
void restartParticles(engine::Node* particles);

// A text label of the font file and size at a position, white with an
// outline of the given colour and width (0: none), added to parent.
engine::Node* addLabel(engine::Node* parent, const std::string& text, const std::string& font, float size,
                       const engine::Vec2& position, const engine::Color3B& outline, int outlineWidth,
                       int z = 0);
void setLabelText(engine::Node* label, const std::string& text);
[[nodiscard]] std::string labelText(const engine::Node* label);

// Press feedback on a button: scale to pressed * L, back to L, each in
// `half` s, optionally followed by a wait and a callback.
[[nodiscard]] engine::RefPtr<engine::FiniteTimeAction> press(float pressed, float half, float wait,
                                                             std::function<void()> then);

} // namespace salon::layout
