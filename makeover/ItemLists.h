// The item lists of an item scene: one vertical scroll view per category,
// children of the scene's side panel at the layout scale, each holding the
// category's thumbnails with their lock badges, and the entry that brings
// one list in.
//
// Thumbnails are stacked bottom-up: the first centred across the panel with
// its bottom edge at y = 50, each next one 20 above the top of the previous.
// A list's view is the panel's width by its height less `heightCut`; its
// content is the first thumbnail's width by the stacked height, and it
// starts scrolled to the top. Lists not shown are parked.
//
// The scene owns the nodes; the lists keep plain pointers to them.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Node;
class ScrollView;
class Sprite;
} // namespace engine

namespace salon {
class LockedItems;
}

namespace salon::makeover {

class ItemLists {
public:
    struct Layout {
        float heightCut = 40;  // view height = panel height - heightCut
        engine::Vec2 builtAt;  // where each list stands after creation
        engine::Vec2 parkedAt; // where the entry parks every list first
        engine::Vec2 shownAt;  // where the entry puts the current list
        engine::Vec2 panelAt;  // where the side panel moves to
    };

    // `thumbnail(category, item)` names the picture of an item; categories
    // are 1..counts.size(), category c holding counts[c - 1] items. Badges are
    // added through `locked` (its key and category numbers).
    void build(engine::Node* panel, const std::vector<int>& counts,
               const std::function<std::string(int category, int item)>& thumbnail, const Layout& layout,
               LockedItems& locked);

    // Brings category c's list in: every list parked, the badge rule for c,
    // then the panel waits 0.3 s, moves in 0.3 s to its place with "Panel
    // Entry.mp3", and the list waits 0.7 s and jumps to its place while its
    // content, set to show the top, scrolls to offset (0, 0) in 1.0 s.
    void enter(int category);
    // The same without moving the panel (a panel that is already in place).
    void showList(int category);
    void parkAll();

    [[nodiscard]] int categories() const { return static_cast<int>(lists_.size()); }
    [[nodiscard]] int count(int category) const;
    [[nodiscard]] engine::ScrollView* list(int category) const;
    [[nodiscard]] engine::Sprite* thumbnail(int category, int item) const;
    [[nodiscard]] engine::Node* panel() const { return panel_; }
    [[nodiscard]] const Layout& layout() const { return layout_; }

private:
    struct Entry {
        engine::ScrollView* list = nullptr;
        std::vector<engine::Sprite*> thumbnails;
    };
    void listStep(int category);

    engine::Node* panel_ = nullptr;
    LockedItems* locked_ = nullptr;
    Layout layout_;
    std::vector<Entry> lists_;
};

// A thumbnail's squash: scale to 0.9 of the layout factors (w / 640,
// h / 1136) in `half` s and back in `half` s.
[[nodiscard]] engine::RefPtr<engine::FiniteTimeAction> thumbSquash(float half);

} // namespace salon::makeover
