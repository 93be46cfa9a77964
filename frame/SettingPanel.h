// The heads-up layer every activity adds over its content at z-order 20: the
// settings row in the upper left (toggle, home, music), the completion
// effects (particle burst, praise voice, the next button flying in), the done
// button of the photo shoot and the rewarded-video popup that unlocks a
// hairstyle.
//
// The panel hears every touch without swallowing it, so the activity below
// gets the same touches. Its row ignores touches while its input lock runs
// (1.5 s after creation, and briefly after each press). It is the reward
// listener only while its video popup asked for a video; leaving the running
// scene unregisters it.
#pragma once

#include "bridge/PelloraRewardListener.h"

#include "engine/nodes/Sprite.h"
#include "engine/scene/Layer.h"

#include <string>

namespace engine {
class Label;
class ParticleSystem;
class Touch;
} // namespace engine

namespace salon {

class SettingPanel : public engine::Layer, public PelloraRewardListener {
public:
    [[nodiscard]] static engine::RefPtr<SettingPanel> create();
    bool init() override;
    void onExit() override;

    // The activity is complete: burst, row opens, home pulses, `LevelCount`
    // advances when this was the newest activity (never past 7), and the next
    // button flies in as the row's fourth button.
    void ViewComplete();
    // Plays a random praise voice, stopping the previous one.
    void play_vocal();
    // The done button comes into view and pulses; ViewComplete follows 0.5 s later.
    void EnableNextButton();
    // Hides the three row buttons (they still answer taps at their places).
    void HideSettingPanel();
    // Opens the rewarded-video popup for hairstyle `HairVideoSelect`.
    void Video_Popup();
    // After a reward: hides the parent's lock marks of style `HairVideoSelect`
    // (when the parent is a StyleLockHolder), stores the style as unlocked and
    // clears `HairVideoSelect`.
    void HideItemParent();

    void OpenSettingPanel();
    void CloseSettingPanel();
    void HighLightButton();

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    // Closes the popup and unlocks on the next action step; unregisters.
    void onUserEarnedReward() override;

    // The row's open state (the toggle's opacity 254 means open).
    [[nodiscard]] bool isRowOpen() const;
    [[nodiscard]] bool isInputLocked() const;

    [[nodiscard]] engine::Sprite* settingsToggle() const { return toggle_; }
    [[nodiscard]] engine::Sprite* homeButton() const { return home_; }
    [[nodiscard]] engine::Sprite* musicButton() const { return music_; }
    [[nodiscard]] engine::Sprite* doneButton() const { return done_; }
    [[nodiscard]] engine::Sprite* nextButton() const { return next_; }
    [[nodiscard]] engine::Sprite* inputLock() const { return lock_; }
    [[nodiscard]] engine::ParticleSystem* completionParticle() const { return particle_; }
    // The video popup's parts; null until the first Video_Popup.
    [[nodiscard]] engine::Layer* videoPopup() const { return popup_; }
    [[nodiscard]] engine::Sprite* videoButton() const { return videoButton_; }
    [[nodiscard]] engine::Sprite* popupCloseButton() const { return closeButton_; }
    [[nodiscard]] engine::Sprite* popupBackdrop() const { return backdrop_.get(); }
    [[nodiscard]] engine::Label* popupLabel() const { return label_; }
    // The music picture shown ("SettingItem3.png" on, "SettingItem4.png" off).
    [[nodiscard]] const std::string& musicPicture() const { return musicPicture_; }

    SettingPanel() = default;

protected:
    ~SettingPanel() override = default;

private:
    void onTouchBegan(engine::Touch* touch);
    void storeTouch(engine::Touch* touch);
    void touchVideoPopup();
    void touchRow();
    void touchNext();
    void pressed(engine::Sprite* button);
    void toggleRow();
    void goHome();
    void toggleMusic();
    void finishRun();
    void stopParent();
    void closeVideoPopup();
    void setMusicPicture(const std::string& file);

    engine::Vec2 touch_;
    engine::Sprite* toggle_ = nullptr;
    engine::Sprite* home_ = nullptr;
    engine::Sprite* music_ = nullptr;
    engine::Sprite* done_ = nullptr;
    engine::Sprite* next_ = nullptr;
    engine::Sprite* lock_ = nullptr;
    float rowY_ = 1050;
    float doneX_ = 590;
    engine::ParticleSystem* particle_ = nullptr;
    unsigned praiseVoice_ = 0;
    engine::Layer* popup_ = nullptr;
    engine::Vec2 popupTouch_;
    engine::Sprite* videoButton_ = nullptr;
    engine::Sprite* closeButton_ = nullptr;
    // Held past its own removal, so a later popup can tell whether it is gone.
    engine::RefPtr<engine::Sprite> backdrop_;
    engine::Label* label_ = nullptr;
    std::string musicPicture_;
    // The style a video was asked for by the popup's button (0: none).
    int rewardStyle_ = 0;
};

} // namespace salon
