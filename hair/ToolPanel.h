// The sliding tool panel of the hair activities: one layer holding several
// pages side by side (page k starts k widths to the right), each page a few
// slots with one tool each. The panel slides in from the left when the scene
// opens, slides on a page when the scene's step machine asks, and the scene
// takes tools from it and puts them back.
//
// Tool n stands in slot n - 1 (slot 0 is the first slot of the table). A
// tool with tag 10 (hair::kDone) is disabled: hit() ignores it. Enabling a
// tool starts its hop hint and clears its tag.
//
// The panel layer and the tool sprites belong to the parent given to build();
// the panel keeps plain pointers to them for the life of that scene.
#pragma once

#include "engine/base/Geometry.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Node;
class Sprite;
} // namespace engine

namespace salon::hair {

class ToolPanel {
public:
    // A slot's design point (on its page) and the page it is on.
    struct Slot {
        engine::Vec2 design;
        int page = 0;
    };
    // How the panel is laid out and comes in.
    struct Layout {
        std::vector<Slot> slots;
        // Added to every slot's y, in view units (the tool panels use
        // LongdeviceScaleYDiff / 1.5; a popup's panel 0).
        float slotBaseY = 0;
        // The panel starts this many widths to the left of its rest.
        int startPages = 3;
        int z = 2;
    };

    // Builds the panel layer into `parent` at z-order layout.z, scale L, at
    // y = GameLayerPositionY - LongdeviceScaleYDiff and x = -startPages * W;
    // after 1.0 s it moves to x 0 in 2.0 s, then `landed` runs. `lock` is the
    // node whose actions are the scene's input lock. Returns the layer.
    engine::Node* build(engine::Node* parent, engine::Node* lock, Layout layout,
                        std::function<void()> landed);

    [[nodiscard]] engine::Node* layer() const { return layer_; }
    // The page width W (the panel layer's content width); 0 before build.
    [[nodiscard]] float width() const;
    [[nodiscard]] int slotCount() const { return static_cast<int>(slots_.size()); }
    // Slot `index` (0-based) in panel coordinates: x = design x * view ratio
    // x + page * W, y = slotBaseY + design y * view ratio y. The origin for
    // an index outside the table.
    [[nodiscard]] engine::Vec2 slot(int index) const;
    // Where the panel rests to show `page`: x = -page * W.
    [[nodiscard]] float pageX(int page) const;

    // Adds tool `number` (1 ..) of the picture at its slot, scale L, with
    // the given tag (disabled by default). Returns the sprite.
    engine::Sprite* addTool(int number, const std::string& picture, int tag = 10, int z = 0);
    // Tool `number`, or null when there is none.
    [[nodiscard]] engine::Sprite* tool(int number) const;

    // True when tool `number` exists, is enabled (tag not 10) and its box
    // holds `panelPoint` (panel coordinates).
    [[nodiscard]] bool hit(int number, const engine::Vec2& panelPoint) const;
    // Takes tool `number` into the hand: its actions (the hop hint) stop.
    // Returns the sprite (null when there is none).
    engine::Sprite* take(int number) const;

    // Enables a node: the hop hint starts and its tag becomes `tag`.
    static void enable(engine::Node* node, int tag = 0);
    void enable(int number, int tag = 0) const;

    // Input lock 1.2 s; the panel moves to pageX(page) in 1.0 s; then tool
    // `next` is enabled (none when 0) and `then` runs.
    void slideTo(int page, int next, std::function<void()> then = {});

    // Puts a tool back after a release: all sound effects stop, input lock
    // 0.5 s; `carrier` (the tool itself or what the hand held) glides to
    // `home` in 0.3 s, then after a zero-length delay `restore` runs and the
    // hop hint of tool `number` starts again.
    void putBack(engine::Node* carrier, const engine::Vec2& home, int number,
                 std::function<void()> restore = {}) const;
    // The form for a tool carried itself: it glides back to its slot and
    // takes its panel picture again.
    void putBackTool(int number, const std::string& panelPicture) const;
    // A finished tool goes home: it stops and moves to its slot in `seconds`.
    void sendHome(int number, float seconds = 0.2f) const;

private:
    engine::Node* layer_ = nullptr;
    engine::Node* lock_ = nullptr;
    std::vector<Slot> slots_;
    float slotBaseY_ = 0;
    std::vector<engine::Sprite*> tools_; // index = tool number - 1
};

} // namespace salon::hair
