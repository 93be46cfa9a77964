/*
 * Shows a movable container through a fixed window. Scrolling is nothing more than moving the
 * container: code sets its position directly or through a tagged MoveTo action, and touches add
 * their movement to it, clamped to the content's ends. Each of these first stops a scroll action
 * still running, so that only one of them drives the position. Drawing marks the window in the
 * stencil and then visits the children inside it.
 */
#include "engine/nodes/ScrollView.h"

#include "engine/actions/IntervalActions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

#include <algorithm>

namespace engine {

namespace {
// A finger travelling less than this (view units) still counts as a tap.
constexpr float kMoveSlop = 7;
} // namespace

ScrollView::ScrollView() = default;

RefPtr<ScrollView> ScrollView::create(const Size& viewSize, Node* container) {
    RefPtr<ScrollView> view = createNode<ScrollView>();
    if (!view) return nullptr;
    view->viewSize_ = viewSize;
    if (container) {
        // init has already made an empty container, which gives way to the caller's.
        view->removeChild(view->container_);
        view->container_ = nullptr;
        view->adding_ = true;
        view->Layer::addChild(container);
        view->adding_ = false;
        view->container_ = container;
        // The base version is called so that the view takes over the container's size without
        // writing it back to the container.
        view->Node::setContentSize(container->getContentSize());
    }
    return view;
}

bool ScrollView::init() {
    if (!Layer::init()) return false;
    // The view is placed by its origin and does not pivot about its centre.
    setAnchorPoint({0, 0});
    RefPtr<Node> container = Node::create();
    // While adding_ is set, addChild goes to the base class, so the container becomes a child of
    // the view itself and not of a container.
    adding_ = true;
    Layer::addChild(container.get());
    adding_ = false;
    container_ = container.get();
    Node::setContentSize({});

    listener_ = EventListenerTouchOneByOne::create();
    // The result tells the dispatcher whether this view follows the touch; a refused touch brings
    // no later move or end.
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch*, Event*) { dragging_ = false; };
    listener_->onTouchCancelled = [this](Touch*, Event*) { dragging_ = false; };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
    return true;
}

void ScrollView::onExit() {
    Layer::onExit();
    dragging_ = false;
}

void ScrollView::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (container_) container_->setContentSize(size);
}

void ScrollView::addChild(Node* child, int localZ, int tag) {
    if (adding_ || !container_) {
        Layer::addChild(child, localZ, tag);
        return;
    }
    container_->addChild(child, localZ, tag);
}

Vec2 ScrollView::minContainerOffset() const {
    // The container's scale counts: a 300 high view over content 1000 high gives -700 at scale 1
    // and -1700 at scale 2. Content smaller than the view gives a positive value.
    const Size& content = container_->getContentSize();
    return {viewSize_.width - content.width * container_->getScaleX(),
            viewSize_.height - content.height * container_->getScaleY()};
}

Vec2 ScrollView::clamped(Vec2 offset) const {
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    // For content smaller than the view lo is above 0; the inner min then makes both bounds 0,
    // which pins the content to the origin and keeps the lower bound from exceeding the upper, as
    // std::clamp requires.
    offset.x = std::clamp(offset.x, std::min(lo.x, hi.x), hi.x);
    offset.y = std::clamp(offset.y, std::min(lo.y, hi.y), hi.y);
    return offset;
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, 0.15f);
        return;
    }
    // A running scroll action would otherwise move the container away again on the next frame.
    container_->stopActionByTag(kScrollActionTag);
    container_->setPosition(offset);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    container_->stopActionByTag(kScrollActionTag);
    // Written as a negation so that NaN also takes the immediate path.
    if (!(seconds > 0)) {
        container_->setPosition(offset);
        return;
    }
    RefPtr<MoveTo> move = MoveTo::create(seconds, offset);
    move->setTag(kScrollActionTag);
    container_->runAction(move);
}

Vec2 ScrollView::getContentOffset() const {
    return container_->getPosition();
}

void ScrollView::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (!enabled) dragging_ = false;
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // A second finger is refused while one is dragging, so a single touch drives the content.
    if (!touchEnabled_ || dragging_) return false;
    // A hidden ancestor hides the view although the view's own flag stays true, so the whole chain
    // is checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(local)) return false;
    dragging_ = true;
    touchMoved_ = false;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!dragging_ || !touchEnabled_) return;
    const AffineTransform toLocal = getWorldToNodeTransform();
    // Movement is converted as a vector, without translation, so the content keeps up with the
    // finger under a scaled parent: at scale 2, 10 world units become 5 here.
    Vec2 delta = toLocal.applyVector(touch->getDelta());
    if (direction_ == Direction::VERTICAL) delta.x = 0;
    if (direction_ == Direction::HORIZONTAL) delta.y = 0;
    // Measured from where the touch began and on both axes, even one the direction locks. Once
    // past the slop the flag stays set until the next touch begins.
    const Vec2 fromStart = toLocal.applyVector(touch->getLocation() - touch->getStartLocation());
    if (fromStart.length() > kMoveSlop) touchMoved_ = true;
    container_->stopActionByTag(kScrollActionTag);
    container_->setPosition(clamped(container_->getPosition() + delta));
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    if (!clipping_) {
        Layer::visit(renderer, parentToWorld);
        return;
    }
    const float z = getGlobalZOrder();
    // When the stencil cannot be started the content is still drawn, only unclipped.
    if (!renderer.beginStencil(false, 1, z)) {
        Layer::visit(renderer, parentToWorld);
        return;
    }
    const AffineTransform world = parentToWorld * getNodeToParentTransform();
    const Vec2 corners[4] = {
        {0, 0}, {viewSize_.width, 0}, {viewSize_.width, viewSize_.height}, {0, viewSize_.height}};
    Quad mask;
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = world.apply(corners[i]);
        mask.v[i].x = p.x;
        mask.v[i].y = p.y;
    }
    // The mask must come between beginStencil and beginStencilContent, as it shapes the stencil
    // that the children are tested against. Its corners went through the world transform, so the
    // window turns and scales with the view.
    renderer.addQuad(mask, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, z);
    renderer.beginStencilContent(z);
    Layer::visit(renderer, parentToWorld);
    renderer.endStencil(z);
}

} // namespace engine
