// An image button: a normal picture, and optionally pressed and disabled
// ones, centred in its content box (the normal picture's size). It takes the
// touches that land on it while enabled and visible, and reports each phase
// to its callback: BEGAN when a touch lands, MOVED as it moves (pressed look
// only while the finger stays on it), ENDED when it lifts on the button,
// CANCELED when it lifts off it or the touch is cancelled.
#pragma once

#include "engine/nodes/Sprite.h"
#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace engine {

class EventListenerTouchOneByOne;
class Touch;

class Button : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using Callback = std::function<void(Button*, TouchEventType)>;

    // Empty names leave that look to the normal picture.
    [[nodiscard]] static RefPtr<Button> create(const std::string& normal, const std::string& pressed = "",
                                               const std::string& disabled = "");

    void loadTextures(const std::string& normal, const std::string& pressed = "",
                      const std::string& disabled = "");
    void addTouchEventListener(Callback callback) { callback_ = std::move(callback); }

    // A disabled button shows its disabled picture and ignores touches; a
    // touch in progress is cancelled.
    void setEnabled(bool enabled);
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    [[nodiscard]] bool isHighlighted() const { return highlighted_; }

    // Whether a point in world coordinates lies on the button.
    [[nodiscard]] bool hitTest(const Vec2& worldPoint) const;

    [[nodiscard]] Sprite* getNormalSprite() const { return normal_; }
    [[nodiscard]] Sprite* getPressedSprite() const { return pressed_; }
    [[nodiscard]] Sprite* getDisabledSprite() const { return disabled_; }

    // The button's look is its pictures: opacity and colour (and fades and
    // tints run on the button) reach all three.
    void setOpacity(std::uint8_t opacity) override;
    void setColor(const Color3B& color) override;

    bool init() override;
    // A press under way when the button leaves the running scene is dropped
    // without a report: the end of its touch can no longer reach the button.
    void onExit() override;

    Button();

protected:
    ~Button() override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled();
    void updateLook();
    void report(TouchEventType type);
    [[nodiscard]] bool visibleInTree() const;

    Sprite* normal_ = nullptr;
    Sprite* pressed_ = nullptr;
    Sprite* disabled_ = nullptr;
    bool hasPressed_ = false, hasDisabled_ = false;
    RefPtr<EventListenerTouchOneByOne> listener_;
    Callback callback_;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool tracking_ = false;
};

} // namespace engine
