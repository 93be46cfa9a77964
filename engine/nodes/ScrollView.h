// A window of `viewSize` onto a larger container: the content offset is the
// container's position inside the view (0,0 shows its bottom left; a vertical
// offset of viewHeight - contentHeight shows its top). Children added to the
// scroll view go into the container. Drawing is clipped to the view.
//
// With touch enabled a finger that lands in the view drags the content along
// the scroll direction, kept between the two ends; other listeners still hear
// the touch (the view does not swallow it). Offsets set by code are taken as
// given.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {

class EventListenerTouchOneByOne;
class Touch;

class ScrollView : public Layer {
public:
    enum class Direction { HORIZONTAL, VERTICAL, BOTH };
    static constexpr int kScrollActionTag = 0x5C011;

    // A fresh container when none is given.
    [[nodiscard]] static RefPtr<ScrollView> create(const Size& viewSize, Node* container = nullptr);

    void setViewSize(const Size& size) { viewSize_ = size; }
    [[nodiscard]] const Size& getViewSize() const { return viewSize_; }
    // The container's size (also this node's content size).
    void setContentSize(const Size& size) override;
    [[nodiscard]] Node* getContainer() const { return container_; }

    void setContentOffset(const Vec2& offset, bool animated = false);
    // Moves there at an even pace over `seconds`.
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    [[nodiscard]] Vec2 getContentOffset() const;
    // The offsets that show the content's far end and its origin.
    [[nodiscard]] Vec2 minContainerOffset() const;
    [[nodiscard]] Vec2 maxContainerOffset() const { return {0, 0}; }

    void setDirection(Direction direction) { direction_ = direction; }
    [[nodiscard]] Direction getDirection() const { return direction_; }
    void setTouchEnabled(bool enabled);
    [[nodiscard]] bool isTouchEnabled() const { return touchEnabled_; }
    // Whether the current (or last) touch dragged the content.
    [[nodiscard]] bool isTouchMoved() const { return touchMoved_; }
    void setClippingToBounds(bool clipping) { clipping_ = clipping; }
    [[nodiscard]] bool isClippingToBounds() const { return clipping_; }

    void addChild(Node* child, int localZ = 0, int tag = kInvalidTag) override;
    using Node::addChild;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

    bool init() override;
    // A drag under way when the view leaves the running scene ends there: the
    // end of its touch can no longer reach the view.
    void onExit() override;

    ScrollView();

protected:
    ~ScrollView() override = default;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    [[nodiscard]] Vec2 clamped(Vec2 offset) const;

    Node* container_ = nullptr;
    Size viewSize_;
    Direction direction_ = Direction::BOTH;
    RefPtr<EventListenerTouchOneByOne> listener_;
    bool touchEnabled_ = true;
    bool touchMoved_ = false;
    bool dragging_ = false;
    bool clipping_ = true;
    bool adding_ = false;
};

} // namespace engine
