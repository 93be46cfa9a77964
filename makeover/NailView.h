// Activity 4, nails: a hand decorated in seven categories (nail set, nail
// colour, texture, diamonds, ring, bracelet, tattoo) chosen from the item
// frame's strip and lists. Choosing a colour turns the finger into a brush:
// dragging paints into an off-screen canvas that shows only through the
// nails of the current nail set, because a clipping node draws the
// background and the hand over everything below it except where the nail
// stencil is opaque. Changing the nail set rebuilds that node, so existing
// paint shows through the new nails. Nothing is stored but the unlock
// counters of the locked items.
//
// The brush measures and stamps in the canvas's own space (the game layer's
// coordinates), so the paint lands under the finger on every window; a
// stroke starts afresh at every touch (never from the parked "last painted"
// point), and the end of a stroke runs the completion check, so painting
// may be the last thing done.
#pragma once

#include "makeover/ItemScene.h"

#include "engine/base/Geometry.h"

#include <array>

namespace engine {
class ClippingNode;
class Node;
class RenderTexture;
class Scene;
class Sprite;
} // namespace engine

namespace salon {

class NailView : public ItemScene {
public:
    static constexpr int kCategories = 7;
    static constexpr int kPages = 3;
    static constexpr int kColours = 15;
    // Where the last painted point rests between strokes.
    static constexpr float kNoPoint = 100000;

    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();

    // Items per category (1..7).
    [[nodiscard]] static int itemCount(int category);
    // Colour n (1..15) of the nail colour table.
    [[nodiscard]] static engine::Color3B colour(int n);

    // Rebuilds the nail clipping node: the content picture and a hand over
    // everything below except where the stencil is opaque.
    void MaskSprite(const std::string& stencil, const engine::Vec2& stencilAt, const std::string& content,
                    const engine::Vec2& contentAt);
    // Applies (or, for item 0, removes) the selected item of the current category.
    void SelectSroolItem();
    // Squeezes the running scene by the stored banner factor when it is below 1.
    void scale_Change();

    // --- for tests ------------------------------------------------------------
    [[nodiscard]] engine::Sprite* hand() const { return hand_; }
    [[nodiscard]] engine::Sprite* handFront() const { return handFront_; }
    [[nodiscard]] engine::Sprite* categoryLayer(int category) const;
    [[nodiscard]] engine::RenderTexture* canvas() const { return canvas_; }
    [[nodiscard]] engine::Sprite* brush() const { return brush_; }
    [[nodiscard]] engine::ClippingNode* nailMask() const { return mask_; }
    [[nodiscard]] bool paintMode() const { return paintMode_; }
    [[nodiscard]] const engine::Vec2& lastPainted() const { return lastPainted_; }
    // Stamps drawn by the last paint move.
    [[nodiscard]] int lastStampCount() const { return lastStamps_; }
    [[nodiscard]] engine::Node* fingertipSparkle(int k) const;

    NailView();

protected:
    ~NailView() override;

private:
    void build() override;
    void itemTapped(int item) override;
    void touchStarted(const engine::Vec2& world) override;
    void touchMovedOff(const engine::Vec2& world) override;
    void touchEndedFirst() override;
    void categoryChanged(int category) override;
    void buildGameLayer();
    void buildStrip();
    void paint(const engine::Vec2& world);
    // Applies item n of a category (0 takes it off); a colour arms the brush.
    void select(int category, int n);
    void fingertipSparkles();

    engine::Sprite* hand_ = nullptr;
    engine::Sprite* handFront_ = nullptr;
    engine::Sprite* brush_ = nullptr;
    engine::RefPtr<engine::Sprite> stamp_;
    engine::RenderTexture* canvas_ = nullptr;
    engine::ClippingNode* mask_ = nullptr;
    std::array<engine::Sprite*, kCategories + 1> layers_{}; // 1 and 3..7
    std::array<engine::Node*, 5> fingertips_{};
    engine::Node* ringSparkle_ = nullptr;
    engine::Node* braceletSparkle_ = nullptr;
    bool paintMode_ = false;
    bool stroked_ = false;
    int lastStamps_ = 0;
    engine::Vec2 lastPainted_{kNoPoint, kNoPoint};
};

} // namespace salon
