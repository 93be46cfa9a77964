/*
 * Keeps a tree of reference-counted nodes and turns each node's position, anchor, scale and
 * rotation into matrices. Changes only mark the matrix or the child order dirty; the next read or
 * visit rebuilds them. Adding a child to a running node enters it at once, while other subtrees
 * wait for their parent's onEnter(). Removal runs the exit callbacks first, then the optional
 * cleanup, then the unlinking. Actions and timers are passed on to the director's services, keyed
 * by the node's address, so the destructor has to unregister it.
 */
#include "engine/scene/Node.h"

#include "engine/actions/ActionManager.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace engine {

std::uint64_t Node::s_graphVersion = 0;
// Shared by all nodes and only ever incremented, so no two nodes hold the same arrival number and
// ties in z always resolve.
std::uint64_t Node::s_nextArrival = 0;

RefPtr<Node> Node::create() {
    return createNode<Node>();
}

Node::Node() : arrival_(++s_nextArrival) {}

// A child may outlive this node through another RefPtr, so its parent_ is cleared before the list
// lets go. The director is reached through alive() because nodes can also die during its teardown,
// when there is nothing to unregister from.
Node::~Node() {
    for (auto& child : children_)
        child->parent_ = nullptr;
    children_.clear();
    if (Director* director = Director::alive()) {
        director->getScheduler().unscheduleAllForTarget(this);
        director->getEventDispatcher().removeEventListenersForTarget(this);
    }
    ++s_graphVersion;
}

Vec2 Node::getAnchorPointInPoints() const {
    return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
}

void Node::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

// The matrix puts -sin in b, which makes positive angles clockwise with y up: at 90 degrees cos is
// 0 and sin is 1, so the point (1, 0) turns to (0, -1).
void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    // Kept apart from the transform so that moving a node does not pay for
    // the trigonometry again.
    double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    rotCos_ = static_cast<float>(std::cos(radians));
    rotSin_ = static_cast<float>(std::sin(radians));
    transformDirty_ = true;
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    transformDirty_ = true;
}

// A fresh arrival number is taken even when z stays the same, so setting the current z again moves
// the node last among its equals.
void Node::setLocalZOrder(int z) {
    localZ_ = z;
    arrival_ = ++s_nextArrival;
    if (parent_) parent_->childrenDirty_ = true;
    ++s_graphVersion;
}

void Node::setGlobalZOrder(float z) {
    globalZ_ = z;
    ++s_graphVersion;
}

void Node::addChild(Node* child, int localZ, int tag) {
    assert(child && "addChild(nullptr)");
    assert(child != this && "a node cannot be its own child");
    assert(!child->parent_ && "the child already has a parent: remove it first");
    // Repeats the asserts because NDEBUG builds compile them out; there a bad call leaves the tree
    // unchanged.
    if (!child || child == this || child->parent_) return;
    child->parent_ = this;
    child->localZ_ = localZ;
    child->arrival_ = ++s_nextArrival;
    if (tag != kInvalidTag) child->tag_ = tag;
    children_.emplace_back(child);
    childrenDirty_ = true;
    ++s_graphVersion;
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// The local RefPtr keeps the child alive through its callbacks and past the erase. parent_ stays
// set until those callbacks are done, so exit handlers can still reach the parent.
void Node::detachChild(std::size_t index, bool cleanup) {
    RefPtr<Node> child = children_[index];
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // onExit may have rearranged the children: find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    // Not found means a callback already removed the child, and that nested call did the
    // unlinking.
    if (it != children_.end()) {
        child->parent_ = nullptr;
        children_.erase(it);
    }
    ++s_graphVersion;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) detachChild(static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

// Rereads the list on each pass because exit handlers may change it; children they add are removed
// too.
void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty())
        detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// With duplicate tags the first in drawing order wins: a child at z -1 is found before one at z 0,
// even if added later.
Node* Node::getChildByTag(int tag) const {
    for (const auto& child : getChildren())
        if (child->tag_ == tag) return child.get();
    return nullptr;
}

Node* Node::getChildByName(std::string_view name) const {
    for (const auto& child : getChildren())
        if (child->name_ == name) return child.get();
    return nullptr;
}

// Const because getters and visit() need the order; the list and its flag are mutable. Unique
// arrival numbers leave no equal elements, so the unstable std::sort gives one result: (z 0,
// arrival 5), (z 0, arrival 7), (z -1, arrival 9) become 9, 5, 7.
void Node::sortChildren() const {
    if (!childrenDirty_) return;
    std::sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

const std::vector<RefPtr<Node>>& Node::getChildren() const {
    sortChildren();
    return children_;
}

// Climbs to the root, which may be a scene that is not running; null when the root is not a Scene.
Scene* Node::getScene() const {
    const Node* top = this;
    while (top->parent_)
        top = top->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(top));
}

const AffineTransform& Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        Vec2 ap = getAnchorPointInPoints();
        float x = position_.x, y = position_.y;
        if (ignoreAnchor_) x += ap.x, y += ap.y;
        AffineTransform& t = transform_;
        t.a = rotCos_ * scaleX_;
        t.b = -rotSin_ * scaleX_;
        t.c = rotSin_ * scaleY_;
        t.d = rotCos_ * scaleY_;
        // Chooses the translation that lands the anchor on (x, y). Position (100, 50), size 40x20,
        // anchor (0.5, 0.5) and scale 2 give ap (20, 10) and a translation of (60, 30); the anchor
        // then maps to 2 * 20 + 60 = 100 and 2 * 10 + 30 = 50.
        t.tx = x - (t.a * ap.x + t.c * ap.y);
        t.ty = y - (t.b * ap.x + t.d * ap.y);
        transformDirty_ = false;
    }
    return transform_;
}

AffineTransform Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().inverse();
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor multiplies from the left, so the node's own transform applies first and the
    // root's last.
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2();
}

// Covers the content size only, not the children. A 40x20 node turned by 90 degrees gives a 20x40
// box.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// running_ is set before the children are walked, so a child added by a handler is entered by
// addChild(); the test on child->running_ keeps it from entering twice, and the parent test skips
// children removed meanwhile.
void Node::onEnter() {
    running_ = true;
    resume();
    // Copy: a child's onEnter may add or remove siblings.
    std::vector<RefPtr<Node>> children = getChildren();
    for (auto& child : children)
        if (child->parent_ == this && !child->running_) child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> children = getChildren();
    for (auto& child : children)
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> children = getChildren();
    for (auto& child : children)
        if (child->parent_ == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so a child added by one of their handlers is not entered
    // into a node that is leaving.
    running_ = false;
    std::vector<RefPtr<Node>> children = getChildren();
    for (auto& child : children)
        if (child->parent_ == this && child->running_) child->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<RefPtr<Node>> children = children_;
    for (auto& child : children)
        child->cleanup();
}

// The flag is kept here as well as in the scheduler, because callbacks scheduled later read it to
// decide whether to start paused.
void Node::pause() {
    paused_ = true;
    if (Director* director = Director::alive()) director->getScheduler().pauseTarget(this);
}

void Node::resume() {
    paused_ = false;
    if (Director* director = Director::alive()) director->getScheduler().resumeTarget(this);
}

Action* Node::runAction(Action* action) {
    assert(action && "runAction(nullptr)");
    if (action) Director::instance().getActionManager().addAction(action, this);
    return action;
}

// Node only reads runningActions_, which ActionManager can reach as a friend. At zero the call
// into the manager is skipped, here and in the methods below.
void Node::stopAllActions() {
    if (runningActions_ > 0) Director::instance().getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action && runningActions_ > 0) Director::instance().getActionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (runningActions_ > 0) Director::instance().getActionManager().removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (runningActions_ > 0) Director::instance().getActionManager().removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return runningActions_ > 0 ? Director::instance().getActionManager().getActionByTag(tag, this) : nullptr;
}

// The lambda holds a bare this, which stays valid because the destructor unschedules everything
// for this target. Before the node enters the scene the entry starts paused, and resume() in
// onEnter() releases it.
void Node::scheduleUpdate(int priority) {
    Director::instance().getScheduler().scheduleUpdate(this, priority, !running_ || paused_,
                                                       [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    Director::instance().getScheduler().unscheduleUpdate(this);
}

void Node::schedule(Callback callback, float interval, unsigned repeat, float delay, const std::string& key) {
    Director::instance().getScheduler().schedule(std::move(callback), this, interval, repeat, delay,
                                                 !running_ || paused_, key);
}

void Node::scheduleOnce(Callback callback, float delay, const std::string& key) {
    // A once-callback is a timer whose first (and only) firing comes after
    // `delay`, also when delay is 0 (then it fires in the next frame).
    Director::instance().getScheduler().schedule(std::move(callback), this, delay, 0, delay,
                                                 !running_ || paused_, key);
}

void Node::unschedule(const std::string& key) {
    Director::instance().getScheduler().unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (Director* director = Director::alive()) director->getScheduler().unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::instance().getScheduler().isScheduled(key, this);
}

// One index runs through both loops: with children at z -1, 0 and 2, the first loop visits -1, the
// node draws itself, and the second loop goes on with 0 and 2. Sorting has to come first, since
// the first loop stops at the first z that is not negative.
void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    AffineTransform world = parentToWorld * getNodeToParentTransform();
    sortChildren();
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i)
        children_[i]->visit(renderer, world);
    draw(renderer, world);
    for (; i < children_.size(); ++i)
        children_[i]->visit(renderer, world);
}

} // namespace engine
