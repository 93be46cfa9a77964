/*
 * Turns one finger's touch into button phases for a single callback. The listener made in init
 * forwards touches to the private handlers, where tracking_ marks a claimed press and gates the
 * later phases, while highlighted_ follows whether the finger is over the button. Each handler
 * settles its state, refreshes the pictures through updateLook and calls report last, so the
 * callback sees the button in its new state.
 */
#include "engine/nodes/Button.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"

namespace engine {

Button::Button() = default;

// The dispatcher drops the listener when the node dies.
Button::~Button() = default;

RefPtr<Button> Button::create(const std::string& normal, const std::string& pressed,
                              const std::string& disabled) {
    // loadTextures uses the three sprites without a null test, so init must have run by the time
    // it is called.
    RefPtr<Button> button = createNode<Button>();
    if (button) button->loadTextures(normal, pressed, disabled);
    return button;
}

bool Button::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    // The local RefPtr ends with each pass; from then on the child list owns the sprite and the
    // slot is a plain pointer to it.
    for (Sprite** slot : {&normal_, &pressed_, &disabled_}) {
        RefPtr<Sprite> sprite = Sprite::create();
        addChild(sprite);
        *slot = sprite.get();
    }
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    // The lambdas capture a bare this: the button owns the listener, so a RefPtr here would form a
    // cycle and neither would ever be freed.
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
    updateLook();
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    normal_->setTexture(normal);
    // An empty name leaves any earlier texture in its sprite, but the cleared flag stops
    // updateLook from showing it.
    hasPressed_ = !pressed.empty();
    hasDisabled_ = !disabled.empty();
    if (hasPressed_) pressed_->setTexture(pressed);
    if (hasDisabled_) disabled_->setTexture(disabled);
    // The normal picture alone sets the box: at 120 x 40, all three sprites are placed at (60,
    // 20).
    const Size size = normal_->getContentSize();
    setContentSize(size);
    for (Sprite* s : {normal_, pressed_, disabled_})
        s->setPosition(size.width / 2, size.height / 2);
    updateLook();
}

void Button::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // enabled_ is already false here, so the callback that receives CANCELED finds the button
    // disabled.
    if (!enabled && tracking_) onTouchCancelled();
    updateLook();
}

// Exactly one picture is visible after this. A disabled button without a disabled picture falls
// back to the normal one, as does a highlighted button without a pressed one.
void Button::updateLook() {
    const bool showDisabled = !enabled_ && hasDisabled_;
    const bool showPressed = enabled_ && highlighted_ && hasPressed_;
    normal_->setVisible(!showDisabled && !showPressed);
    pressed_->setVisible(showPressed);
    disabled_->setVisible(showDisabled);
}

void Button::onExit() {
    Node::onExit();
    if (!tracking_) return;
    // If this stayed set, onTouchBegan would refuse every touch after the button returned to the
    // scene.
    tracking_ = false;
    highlighted_ = false;
    updateLook();
}

// Walks from the button up to the root, since a hidden ancestor hides the button without changing
// its own flag.
bool Button::visibleInTree() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

void Button::setOpacity(std::uint8_t opacity) {
    Node::setOpacity(opacity);
    // The slots are null until init has filled them, so an earlier call only reaches the node's
    // own value.
    for (Sprite* look : {normal_, pressed_, disabled_})
        if (look) look->setOpacity(opacity);
}

void Button::setColor(const Color3B& color) {
    Node::setColor(color);
    for (Sprite* look : {normal_, pressed_, disabled_})
        if (look) look->setColor(color);
}

bool Button::hitTest(const Vec2& worldPoint) const {
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return false;
    // A button scaled to nothing (itself or an ancestor at scale 0) covers no
    // area; its transform has no inverse to map the touch with.
    const AffineTransform& world = getNodeToWorldTransform();
    // This is the determinant of the linear part: a scale of 0 along x makes a and b both 0, hence
    // 0 * d - 0 * c = 0.
    if (world.a * world.d - world.b * world.c == 0) return false;
    const Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0, 0, size.width, size.height).containsPoint(local);
}

void Button::report(TouchEventType type) {
    // The callback may remove the button; keep it alive until it returns.
    RefPtr<Button> self(this);
    if (callback_) callback_(this, type);
}

bool Button::onTouchBegan(Touch* touch) {
    // Returning false leaves the touch to later listeners. The tracking_ test turns away a second
    // finger while the first still holds the button.
    if (!enabled_ || tracking_ || !visibleInTree() || !hitTest(touch->getLocation())) return false;
    tracking_ = true;
    highlighted_ = true;
    updateLook();
    report(TouchEventType::BEGAN);
    return true;
}

void Button::onTouchMoved(Touch* touch) {
    if (!tracking_) return;
    // Tested anew on each move, so sliding off and back restores the pressed look; MOVED is
    // reported either way.
    highlighted_ = hitTest(touch->getLocation());
    updateLook();
    report(TouchEventType::MOVED);
}

void Button::onTouchEnded(Touch* touch) {
    if (!tracking_) return;
    const bool inside = hitTest(touch->getLocation());
    // Cleared before the report: a callback that disables the button on ENDED finds no press under
    // way, so no CANCELED follows.
    tracking_ = false;
    highlighted_ = false;
    updateLook();
    report(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

// Reached from the dispatcher and from setEnabled; the tracking_ test keeps one press from being
// reported as cancelled twice.
void Button::onTouchCancelled() {
    if (!tracking_) return;
    tracking_ = false;
    highlighted_ = false;
    updateLook();
    report(TouchEventType::CANCELED);
}

} // namespace engine
