// A node of the scene graph: a 2D transform (position, anchor, scale,
// rotation in degrees with positive clockwise), appearance (visibility, opacity
// 0..255 and colour, neither cascaded to children), ordering (local z with ties
// kept in insertion order, global z for the renderer), identity (tag, name) and
// an ordered list of children that it owns.
//
// A node runs actions and member callbacks through the director's action
// manager and scheduler; they are paused while the node is not part of the
// running scene and stopped by cleanup() (removal with cleanup, scene exit).
// Nodes are reference counted (Ref) and non-copyable; game code keeps plain
// pointers to nodes that its scene owns.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Action;
class Renderer;
class Scene;
class Touch;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    [[nodiscard]] static RefPtr<Node> create();

    // Second-phase set-up run by create(); returns false when the node cannot
    // be built (create() then answers null).
    virtual bool init() { return true; }

    // --- transform ---------------------------------------------------------
    // Position, anchor, scale and rotation are plain setters (not virtual):
    // they run for every node every frame that something moves.
    void setPosition(const Vec2& position) {
        position_ = position;
        transformDirty_ = true;
    }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    [[nodiscard]] const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    [[nodiscard]] float getPositionX() const { return position_.x; }
    [[nodiscard]] float getPositionY() const { return position_.y; }

    // Normalised: (0,0) bottom left of the content, (1,1) top right.
    void setAnchorPoint(const Vec2& anchor) {
        anchor_ = anchor;
        transformDirty_ = true;
    }
    [[nodiscard]] const Vec2& getAnchorPoint() const { return anchor_; }
    [[nodiscard]] Vec2 getAnchorPointInPoints() const;
    // When set, the position places the node's origin rather than its anchor
    // (scenes and layers); scale and rotation still pivot about the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    [[nodiscard]] bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    void setScale(float scale) {
        scaleX_ = scaleY_ = scale;
        transformDirty_ = true;
    }
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX) {
        scaleX_ = scaleX;
        transformDirty_ = true;
    }
    void setScaleY(float scaleY) {
        scaleY_ = scaleY;
        transformDirty_ = true;
    }
    // The x scale (the uniform scale when both axes agree).
    [[nodiscard]] float getScale() const { return scaleX_; }
    [[nodiscard]] float getScaleX() const { return scaleX_; }
    [[nodiscard]] float getScaleY() const { return scaleY_; }

    // Degrees, positive clockwise.
    void setRotation(float degrees);
    [[nodiscard]] float getRotation() const { return rotation_; }

    virtual void setContentSize(const Size& size);
    [[nodiscard]] const Size& getContentSize() const { return contentSize_; }

    // --- appearance --------------------------------------------------------
    virtual void setVisible(bool visible) { visible_ = visible; }
    [[nodiscard]] bool isVisible() const { return visible_; }
    virtual void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    [[nodiscard]] std::uint8_t getOpacity() const { return opacity_; }
    // The opacity drawn with: the node's own (opacity does not cascade).
    [[nodiscard]] std::uint8_t getDisplayedOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& color) { color_ = color; }
    [[nodiscard]] const Color3B& getColor() const { return color_; }
    [[nodiscard]] const Color3B& getDisplayedColor() const { return color_; }

    // --- ordering and identity --------------------------------------------
    // Changing the z-order moves the node behind its siblings of equal z.
    void setLocalZOrder(int z);
    [[nodiscard]] int getLocalZOrder() const { return localZ_; }
    void setGlobalZOrder(float z);
    [[nodiscard]] float getGlobalZOrder() const { return globalZ_; }
    void setTag(int tag) { tag_ = tag; }
    [[nodiscard]] int getTag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& getName() const { return name_; }

    // --- children ----------------------------------------------------------
    // Retains the child; a child that already has a parent is not added
    // (asserts in debug builds).
    virtual void addChild(Node* child, int localZ = 0, int tag = kInvalidTag);
    template <class T> void addChild(const RefPtr<T>& child, int localZ = 0, int tag = kInvalidTag) {
        addChild(static_cast<Node*>(child.get()), localZ, tag);
    }
    // cleanup stops the child's actions and callbacks (recursively).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    [[nodiscard]] Node* getChildByTag(int tag) const;
    [[nodiscard]] Node* getChildByName(std::string_view name) const;
    // Children in drawing order: by local z, ties in insertion order. Copy the
    // list before adding or removing children while walking it.
    [[nodiscard]] const std::vector<RefPtr<Node>>& getChildren() const;
    [[nodiscard]] std::size_t getChildrenCount() const { return children_.size(); }
    [[nodiscard]] Node* getParent() const { return parent_; }
    // The scene this node belongs to, or null.
    [[nodiscard]] Scene* getScene() const;

    // --- spaces ------------------------------------------------------------
    [[nodiscard]] const AffineTransform& getNodeToParentTransform() const;
    [[nodiscard]] AffineTransform getParentToNodeTransform() const;
    [[nodiscard]] AffineTransform getNodeToWorldTransform() const;
    [[nodiscard]] AffineTransform getWorldToNodeTransform() const;
    [[nodiscard]] Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    [[nodiscard]] Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Same, with the node's anchor point as the origin of node space.
    [[nodiscard]] Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    [[nodiscard]] Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    [[nodiscard]] Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    [[nodiscard]] Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // The content rectangle transformed into the parent's space, as an
    // axis-aligned box.
    [[nodiscard]] virtual Rect getBoundingBox() const;
    // Whether a point in the parent's space lies in getBoundingBox().
    [[nodiscard]] bool containsPoint(const Vec2& parentPoint) const {
        return getBoundingBox().containsPoint(parentPoint);
    }
    // Whether the bounding boxes of two nodes overlap (both in their parents' spaces).
    [[nodiscard]] bool intersects(const Node& other) const {
        return getBoundingBox().intersectsRect(other.getBoundingBox());
    }

    // --- life in the running scene ------------------------------------------
    // Called when the node joins / leaves the running scene; overrides must
    // call the base version.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    [[nodiscard]] bool isRunning() const { return running_; }
    // Stops every action and callback of this node and its children.
    virtual void cleanup();
    // Pauses / resumes this node's actions, callbacks and listeners.
    void pause();
    void resume();
    [[nodiscard]] bool isPaused() const { return paused_; }

    // --- actions -----------------------------------------------------------
    // Starts the action on this node and returns it. An action runs on one
    // node at a time.
    Action* runAction(Action* action);
    template <class T> T* runAction(const RefPtr<T>& action) {
        runAction(static_cast<Action*>(action.get()));
        return action.get();
    }
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    [[nodiscard]] Action* getActionByTag(int tag) const;
    [[nodiscard]] int getNumberOfRunningActions() const { return runningActions_; }

    // --- member callbacks --------------------------------------------------
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = 0xfffffffeu;

    // Calls update(dt) every frame (lower priority first).
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Every interval seconds (0 = every frame), first after delay when delay
    // > 0, repeat + 1 times in all (kRepeatForever: until unscheduled). The
    // argument is the time since the previous call. Scheduling a key again
    // replaces it.
    void schedule(Callback callback, float interval, unsigned repeat, float delay, const std::string& key);
    void schedule(Callback callback, float interval, const std::string& key) {
        schedule(std::move(callback), interval, kRepeatForever, 0, key);
    }
    void schedule(Callback callback, const std::string& key) { schedule(std::move(callback), 0, key); }
    void scheduleOnce(Callback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    [[nodiscard]] bool isScheduled(const std::string& key) const;

    // --- drawing -----------------------------------------------------------
    // Draws this node alone (nothing in Node).
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld) {}
    // Draws the subtree: children with z < 0, this node, then the others.
    // Invisible nodes are skipped with their children.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    // Shows a picture of a frame animation (nothing in Node; sprites swap
    // their texture).
    virtual void showAnimationFrame(const std::string& pictureFile) {}

    // Bumped by every change of the tree's shape or order; lets the input
    // dispatcher reuse its listener order while nothing moved.
    [[nodiscard]] static std::uint64_t graphVersion() { return s_graphVersion; }

    // Public so that createNode<T>() can build subclasses; the destructor is
    // protected, so nodes live only on the heap behind RefPtr.
    Node();

protected:
    ~Node() override;

    void markTransformDirty() { transformDirty_ = true; }

private:
    friend class ActionManager;

    void sortChildren() const;
    void detachChild(std::size_t index, bool cleanup);

    // The fields read by every visit first, so that they share cache lines.
    mutable std::vector<RefPtr<Node>> children_;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    float rotCos_ = 1, rotSin_ = 0;
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    bool running_ = false;
    bool paused_ = false;
    mutable bool childrenDirty_ = false;
    int localZ_ = 0;
    std::uint8_t opacity_ = 255;
    Color3B color_ = Color3B::WHITE;
    float globalZ_ = 0;
    int tag_ = kInvalidTag;
    std::uint64_t arrival_ = 0;
    std::string name_;
    int runningActions_ = 0;
    Node* parent_ = nullptr;

    static std::uint64_t s_graphVersion;
    static std::uint64_t s_nextArrival;
};

// Makes a T (a Node type with an accessible constructor) and runs its init();
// null when init() fails. Node types use it in their create().
template <class T, class... Args> RefPtr<T> createNode(Args&&... args) {
    RefPtr<T> node(new T(std::forward<Args>(args)...), adoptRef);
    if (!node->init()) return nullptr;
    return node;
}

} // namespace engine
