// Activity 3's first scene, the hairstyle choice: six style cards in two
// piles. The up button moves the next card from the lower pile onto the
// upper one, the down button moves the top card back; only the top card of
// the upper pile reacts to a tap. A free style opens the styling scene for
// it; a locked one (styles 4 to 6 until a reward, shown with three lock marks
// while rewarded ads are available) opens the activity panel's video popup,
// and the reward hides its marks in place.
//
// Every node is built at creation and lives until the scene is replaced.
#pragma once

#include "frame/StyleLockHolder.h"

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

#include <array>

namespace engine {
class ParticleSystem;
class Scene;
class Sprite;
class Touch;
} // namespace engine

namespace salon {

class SettingPanel;

class HairSelection : public engine::Layer, public StyleLockHolder {
public:
    static constexpr int kStyles = 6;
    // Tag of the one card that answers a tap.
    static constexpr int kSelectable = 10;

    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();
    bool init() override;

    void onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);

    // The shade, padlock and ring over card `style` (1 to 6).
    [[nodiscard]] std::array<engine::Node*, 3> styleLockMarks(int style) const override;

    // --- state, for tests ---------------------------------------------------
    [[nodiscard]] int shownCount() const { return shown_; }
    [[nodiscard]] engine::Sprite* card(int style) const;
    [[nodiscard]] bool isLocked(int style) const;
    [[nodiscard]] engine::Sprite* background() const { return bg_; }
    [[nodiscard]] engine::Node* cardLayer() const { return cardLayer_; }
    [[nodiscard]] engine::Sprite* upButton() const { return up_; }
    [[nodiscard]] engine::Sprite* downButton() const { return down_; }
    [[nodiscard]] engine::Sprite* backButton() const { return back_; }
    [[nodiscard]] engine::Sprite* selectMarker() const { return marker_; }
    [[nodiscard]] engine::ParticleSystem* selectParticle() const { return particle_; }
    [[nodiscard]] SettingPanel* settingPanel() const { return panel_; }
    [[nodiscard]] engine::Vec2 lowerSlot() const { return lower_; }
    [[nodiscard]] engine::Vec2 upperSlot() const { return upper_; }

    HairSelection();

protected:
    ~HairSelection() override;

private:
    struct Lock {
        engine::Sprite* shade = nullptr;
        engine::Sprite* padlock = nullptr;
        engine::Sprite* ring = nullptr;
    };

    void buildCards();
    void buildButtons();
    void goBack();
    void pressUp();
    void pressDown();
    void tapCard(int style);
    // Card k flies to `slot`, spinning, then rests at z-order `z` with
    // rotation `tilt`; then only card shownCount answers taps.
    void moveCard(int k, const engine::Vec2& slot, int z, float tilt);
    void markSelectable();

    SettingPanel* panel_ = nullptr;
    engine::Sprite* bg_ = nullptr;
    engine::Node* cardLayer_ = nullptr;
    engine::Sprite* up_ = nullptr;
    engine::Sprite* down_ = nullptr;
    engine::Sprite* back_ = nullptr;
    engine::Sprite* marker_ = nullptr;
    engine::ParticleSystem* particle_ = nullptr;
    std::array<engine::Sprite*, kStyles> cards_{};
    std::array<Lock, kStyles> locks_{};
    engine::Vec2 touch_, cardTouch_;
    engine::Vec2 lower_, upper_;
    int shown_ = 0;
};

} // namespace salon
