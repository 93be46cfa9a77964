// Activity 5, makeup: eight categories of ten items on the girl's face. An
// item goes onto its category's own layer with a sparkle, a sound and a
// praise voice; tapping the applied item again takes it off. The choice of
// each category is kept in `MakeupInt` (1..8; 0 = none), which the dress-up
// and photo scenes draw from. Category 6 (lipstick) has a set per girl. Items
// 3 to 10 may be locked behind a rewarded video per category.
//
// The hair is drawn from `PhotoHair` (taken from `HairStyleSelect` when it is
// still 0) and `GirlHairColorInt`, with the front fringe of styles 4 and 5
// over the makeup.
#pragma once

#include "makeover/ItemScene.h"

#include <array>

namespace engine {
class Node;
class Scene;
class Sprite;
} // namespace engine

namespace salon {

class MakeupView : public ItemScene {
public:
    static constexpr int kCategories = 8;
    static constexpr int kItems = 10;
    static constexpr int kPages = 4;

    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();

    // The picture of item n (0 = bare) of category c on the face.
    [[nodiscard]] static std::string itemFile(int category, int item);
    [[nodiscard]] static std::string thumbFile(int category, int item);

    // --- for tests ------------------------------------------------------------
    [[nodiscard]] engine::Sprite* character() const { return character_; }
    [[nodiscard]] engine::Sprite* hair() const { return hair_; }
    [[nodiscard]] engine::Sprite* frontHair() const { return frontHair_; }
    [[nodiscard]] engine::Sprite* categoryLayer(int category) const;
    // Category c's own particle system, and the extra one fired with it (or null).
    [[nodiscard]] engine::Node* sparkle(int category) const;
    [[nodiscard]] engine::Node* extraSparkle(int category) const;

    MakeupView();

protected:
    ~MakeupView() override;

private:
    void build() override;
    void itemTapped(int item) override;
    void buildGameLayer();
    void buildStrip();
    void buildParticles();
    void applyItem(int category, int item);

    engine::Sprite* character_ = nullptr;
    engine::Sprite* hair_ = nullptr;
    engine::Sprite* frontHair_ = nullptr;
    std::array<engine::Sprite*, kCategories + 1> layers_{}; // 1..8
    std::array<engine::Node*, kCategories + 1> sparkles_{}; // 1..8
    std::array<engine::Node*, kCategories + 1> extras_{};   // 1..8, shared where the table says
};

} // namespace salon
