// The swipeable strip of category icons along the bottom of an item scene:
// a layer at z-order 10 and the layout scale whose content is laid out in
// pages side by side (page k from k * W, W the layer's content width; the
// strip shows page k when its x is -k * W). A finger that lands on the
// strip's hit area drags it sideways; its release pages by swipes of at
// least 150 points (springing back past either end) and, when it ends
// within 10 points of where the touch began, counts as a tap on an icon.
//
// The scene owns the nodes; the strip keeps plain pointers to them.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

#include <string>
#include <vector>

namespace engine {
class Node;
class Sprite;
} // namespace engine

namespace salon::makeover {

class CategoryStrip {
public:
    // A release this far (or farther) from the drag start turns the page.
    static constexpr float kSwipe = 150;

    struct Icon {
        std::string file;
        engine::Vec2 view; // view position on its page, before the page offset and `lift`
        int page = 0;
    };

    // Builds the strip layer into `scene` at (`GameLayerPositionX`,
    // `GameLayerPositionY` - 2.3 * `LongdeviceScaleYDiff`) with one sprite
    // per icon (icon 1 first) at its view position plus (page * W, lift).
    void build(engine::Node* scene, const std::vector<Icon>& icons, int pages, float lift);
    // The invisible node whose box, in its parent's space, starts a drag.
    void setHitArea(engine::Node* hitArea) { hitArea_ = hitArea; }
    // Starts `widths` strip widths to the left and, after 1.0 s, moves to
    // x = 0 in 2.0 s.
    void slideIn(int widths);

    // A touch began at `world`. The drag flag is decided afresh here on every
    // touch, locked or not: a drag whose release fell inside an input lock
    // leaves nothing behind. `accepted` false (the scene's input lock is
    // busy) only clears the flag. True when the strip is now dragged.
    bool began(const engine::Vec2& world, bool accepted = true);
    // Moves the strip by the finger's horizontal movement since the last
    // point; false (nothing moved) when no drag is under way.
    bool moved(const engine::Vec2& world);
    // Ends a drag: clears the flag, locks `inputLock` for 1.0 s and pages.
    // When the release lies within 10 points (scene space) of `touchStart`,
    // returns the first icon (1-based) under the release, in strip
    // coordinates, other than `current`; 0 otherwise (also when no drag was
    // under way).
    int ended(const engine::Vec2& world, const engine::Vec2& touchStart, engine::Node* inputLock,
              int current);

    [[nodiscard]] bool dragging() const { return dragging_; }
    [[nodiscard]] int page() const { return page_; }
    [[nodiscard]] int pages() const { return pages_; }
    [[nodiscard]] float width() const;
    // x of the strip when it rests on a page.
    [[nodiscard]] float restingX(int page) const { return -width() * static_cast<float>(page); }
    [[nodiscard]] engine::Node* layer() const { return layer_; }
    [[nodiscard]] engine::Node* hitArea() const { return hitArea_; }
    [[nodiscard]] int iconCount() const { return static_cast<int>(icons_.size()); }
    [[nodiscard]] engine::Sprite* icon(int number) const;

private:
    [[nodiscard]] engine::Vec2 sceneSpace(const engine::Vec2& world) const;

    engine::Node* layer_ = nullptr;
    engine::Node* hitArea_ = nullptr;
    std::vector<engine::Sprite*> icons_;
    int pages_ = 1;
    int page_ = 0;
    bool dragging_ = false;
    engine::Vec2 dragStart_, previous_;
};

// The squash of a tapped category icon: x to 0.9, then y to 0.9, then both
// back, of the layout factors (w / 640, h / 1136), 0.2 s each.
[[nodiscard]] engine::RefPtr<engine::FiniteTimeAction> iconSquash();

} // namespace salon::makeover
