// The girl selection: three girls on a strip that pages left and right with
// the next and previous buttons (each page change locks input for 1 s).
// Tapping the girl on screen stores her number in `GirlCharcterInt` and opens
// the activity map; home returns to the main screen. Creating it starts the
// activity chain again (`LevelCount` 1, map offset cleared).
#pragma once

#include "engine/scene/Layer.h"

#include <array>

namespace engine {
class Scene;
class Sprite;
} // namespace engine

namespace salon {

class GirlSelection : public engine::Layer {
public:
    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();

    bool init() override;

    // A button counts as enabled while its opacity is 255 (150: disabled).
    static constexpr std::uint8_t kEnabled = 255;
    static constexpr std::uint8_t kDisabled = 150;

    [[nodiscard]] int pageIndex() const { return pageIndex_; }
    [[nodiscard]] engine::Node* strip() const { return strip_; }
    [[nodiscard]] engine::Sprite* girl(int number) const { return girls_.at(number - 1); }
    [[nodiscard]] engine::Sprite* nextButton() const { return next_; }
    [[nodiscard]] engine::Sprite* previousButton() const { return previous_; }
    [[nodiscard]] engine::Sprite* homeButton() const { return home_; }

    GirlSelection() = default;

protected:
    ~GirlSelection() override = default;

private:
    void onTouchBegan(const engine::Vec2& touch);
    void turnPage(int delta, engine::Sprite* button, float pressHalf);
    void chooseGirl(int number);

    engine::Sprite* background_ = nullptr;
    engine::Node* strip_ = nullptr;
    std::array<engine::Sprite*, 3> girls_{};
    engine::Sprite* next_ = nullptr;
    engine::Sprite* previous_ = nullptr;
    engine::Sprite* sponsorButton_ = nullptr;
    engine::Sprite* moreGames_ = nullptr;
    engine::Sprite* home_ = nullptr;
    engine::Node* sparkle_ = nullptr;
    int pageIndex_ = 0;
};

} // namespace salon
