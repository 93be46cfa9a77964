// The title screen. Its elements fly in during a 4.5 s intro in which touches
// are ignored; then play opens the girl selection, the sound button switches
// music and effects together, and the sponsor-video and more-games buttons
// open the host's pages. The back key asks the host for its quit dialog.
// Creating it starts the activity chain again (`LevelCount` 1, map offset
// cleared) and starts the background music once per run.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
class Sprite;
} // namespace engine

namespace salon {

class MainScreen : public engine::Layer {
public:
    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();

    bool init() override;

    // Starts "HairGameSound.mp3" looping unless it was started in this run.
    void LoadBgMusic();

    [[nodiscard]] engine::Sprite* playButton() const { return playButton_; }
    [[nodiscard]] engine::Sprite* soundButton() const { return soundButton_; }
    [[nodiscard]] engine::Sprite* moreGamesButton() const { return moreGames_; }
    [[nodiscard]] engine::Sprite* sponsorButton() const { return sponsorButton_; }
    [[nodiscard]] engine::Sprite* iconAd() const { return iconAd_; }

    MainScreen() = default;

protected:
    ~MainScreen() override = default;

private:
    void buildIntro();
    void onTouchBegan(const engine::Vec2& at);
    void toggleSound();

    engine::Sprite* background_ = nullptr;
    engine::Sprite* sponsorButton_ = nullptr;
    engine::Sprite* playButton_ = nullptr;
    engine::Node* playSparkle_ = nullptr;
    engine::Sprite* moreGames_ = nullptr;
    engine::Sprite* soundButton_ = nullptr;
    engine::Sprite* iconAd_ = nullptr;
};

} // namespace salon
