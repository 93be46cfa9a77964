// Activity 7, the photo shoot: the dressed girl stands in a studio and a
// pointing hand leads the player through a fixed script: the four lights
// switched on one by one, the backdrop changed (eleven in a cycle), Done,
// which brings the camera in, and a tap on its viewfinder, which zooms, fires
// the flash and photographs the girl before the backdrop into
// "GirlPhotoFrame.png". The panel's next button then ends the chain.
//
// The order is held by tags: a light answers only after its hint armed it
// (tag 0) and goes dark to touches once lit (tag 10); the viewfinder answers
// once, after the camera came in. Layers, drawn bottom up: the studio (the
// full-size backdrop and a girl shown once the camera is in), the viewfinder
// (the studio in miniature, which the camera's screen shows), and the game
// layer (the girl, lights, camera, hint hand, flash), which after Done shows
// the backdrop and the girl everywhere but inside the viewfinder's shape.
//
// Every node is built at creation and lives until the scene is replaced; the
// accessors hand out plain pointers to them for tests.
#pragma once

#include "frame/Snapshot.h"

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

#include <array>
#include <string>

namespace engine {
class ClippingNode;
class Scene;
class Sprite;
class Touch;
} // namespace engine

namespace salon {

class SettingPanel;

class PhotoShootView : public engine::Layer {
public:
    static constexpr int kLights = 4;
    static constexpr int kBackdrops = 11;
    // The hint step that arms the viewfinder.
    static constexpr int kViewfinderStep = 6;

    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();
    bool init() override;

    void onTouchesBegan(engine::Touch* touch);

    // Dresses a girl body with every choice of the earlier activities.
    void AddCharcter(engine::Sprite* sprite);
    // Places the hint hand for the current hint step and arms its target.
    void HintAnimation();
    // The inverted clipping node over the game layer: `backdrop` and a girl
    // made for it show everywhere except inside the viewfinder's shape.
    void MaskSprite(const std::string& backdrop, const engine::Vec2& position);
    // Photographs the studio and the game layer into "GirlPhotoFrame.png"
    // and offers the panel's next button.
    void PhotoChapture();
    // What PhotoChapture draws: the studio and the game layer, with the panel
    // left out and the lights, stand, camera, viewfinder, hand and flash (and
    // the clipping node, which repeats the studio) hidden.
    [[nodiscard]] Snapshot photoShot() const;

    // --- state, for tests ---------------------------------------------------
    [[nodiscard]] int hintStep() const { return hintStep_; }
    [[nodiscard]] int currentLight() const { return currentLight_; }
    [[nodiscard]] int backdropNumber() const { return backdrop_; }
    [[nodiscard]] bool photoTaken() const { return photoTaken_; }
    [[nodiscard]] SettingPanel* panel() const { return panel_; }
    [[nodiscard]] engine::Node* inputLock() const;
    [[nodiscard]] engine::Node* studioLayer() const { return studio_; }
    [[nodiscard]] engine::Node* viewfinderLayer() const { return viewfinder_; }
    [[nodiscard]] engine::Node* gameLayer() const { return game_; }
    [[nodiscard]] engine::Sprite* studioBackdrop() const { return studioBackdrop_; }
    [[nodiscard]] engine::Sprite* studioGirl() const { return studioGirl_; }
    // The girl the game layer shows: its own until Done, then the clipping node's.
    [[nodiscard]] engine::Sprite* girl() const { return girl_; }
    [[nodiscard]] engine::ClippingNode* clipping() const { return clipping_; }
    // Lights and beams 1..4.
    [[nodiscard]] engine::Sprite* light(int i) const;
    [[nodiscard]] engine::Sprite* beam(int i) const;
    [[nodiscard]] engine::Sprite* lightStand() const { return stand_; }
    [[nodiscard]] engine::Sprite* backdropButton() const { return backdropButton_; }
    [[nodiscard]] engine::Sprite* viewfinderFrame() const { return frame_; }
    [[nodiscard]] engine::Sprite* camera() const { return camera_; }
    [[nodiscard]] engine::Sprite* hintHand() const { return hand_; }
    [[nodiscard]] engine::Sprite* flash() const { return flash_; }
    [[nodiscard]] engine::Sprite* doneButton() const { return done_; }
    [[nodiscard]] engine::Node* backdropSparkle() const { return sparkle_; }

protected:
    ~PhotoShootView() override = default;

private:
    void buildStudio();
    void buildViewfinder();
    void buildGameLayer();
    engine::Sprite* addGirl(engine::Node* parent, int z);
    void stopHint();
    void changeBackdrop();
    void cameraStep();
    void focus();
    void flashOnce();
    void lightUp(int i);

    SettingPanel* panel_ = nullptr;
    engine::Node* studio_ = nullptr;
    engine::Node* viewfinder_ = nullptr;
    engine::Node* game_ = nullptr;
    engine::Sprite* studioBackdrop_ = nullptr;
    engine::Sprite* studioGirl_ = nullptr;
    engine::Sprite* viewfinderBackdrop_ = nullptr;
    engine::Sprite* girl_ = nullptr;
    engine::ClippingNode* clipping_ = nullptr;
    std::array<engine::Sprite*, kLights + 1> lights_{};
    std::array<engine::Sprite*, kLights + 1> beams_{};
    engine::Sprite* stand_ = nullptr;
    engine::Sprite* backdropButton_ = nullptr;
    engine::Sprite* frame_ = nullptr;
    engine::Sprite* camera_ = nullptr;
    engine::Sprite* hand_ = nullptr;
    engine::Sprite* flash_ = nullptr;
    engine::Sprite* done_ = nullptr;
    engine::Node* sparkle_ = nullptr;

    int hintStep_ = 1;
    int currentLight_ = 0;
    int backdrop_ = 0;
    bool photoTaken_ = false;
};

} // namespace salon
