/*
 * Builds the settings row, the completion effects and the video popup on one layer and drives them
 * from one touch listener. A touch start is stored in node space, goes to the video popup or to
 * the row, and then to the next button. Much of the state sits in the nodes: the toggle's opacity
 * marks the row open, the next button's tag marks it pressed, and actions on the lock sprite hold
 * input back. HairVideoSelect carries the style from the popup to the unlock, and a reward still
 * pending when the panel exits is handed to a static listener.
 */
#include "frame/SettingPanel.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "bridge/Pellora.h"
#include "frame/FlowHooks.h"
#include "frame/FrameLayout.h"
#include "frame/StyleLockHolder.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/base/Trace.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace salon {

using namespace engine;

namespace {

// The row's state is stored as the toggle's opacity, because 255 and 254 look alike on screen.
// Code that fades the toggle or resets its opacity would therefore also change whether the row
// counts as open.
constexpr std::uint8_t kRowClosed = 255;
constexpr std::uint8_t kRowOpen = 254;
// Tags of the next button. It answers a press only while it carries the parked tag, so a second
// tap cannot advance WhichLevel again.
constexpr int kNextParked = -1;
constexpr int kNextPressed = 10;
constexpr int kLastActivity = 7;

const char* const kTap = "bubble pop.mp3";

void playEffect(const char* file) {
    AudioEngine::instance().playEffect(file);
}

void clearTextureCache() {
    TextureCache& cache = TextureCache::instance();
    cache.removeAllTextures();
    cache.removeUnusedTextures();
}

// The width of a row button as drawn (the row is spaced by the toggle's).
float drawnWidth(const Node* node) {
    // A mirrored node has a negative scale; its width must still come out positive, or the row
    // would be laid out to the left.
    float scale = node->getScaleX();
    return node->getContentSize().width * (scale < 0 ? -scale : scale);
}

} // namespace

RefPtr<SettingPanel> SettingPanel::create() {
    return createNode<SettingPanel>();
}

bool SettingPanel::init() {
    if (!Layer::init()) return false;
    const float panel = frame::panelScale();

    // This sprite gets no picture. It carries timed actions: the input lock and the delayed step
    // of goHome. The raw member pointers here and below stay valid because the panel holds the
    // nodes as children.
    auto lock = Sprite::create();
    lock_ = lock.get();
    lock_->setPosition(layout::view(568, 320));
    lock_->setScale(panel);
    addChild(lock);
    layout::lockFor(lock_, 1.5f);

    const bool portrait = frame::portraitScreen();
    // Kept in a member because CloseSettingPanel works out the row's starting point from it again.
    rowY_ = portrait ? 1050.0f : 580.0f;
    doneX_ = portrait ? 590.0f : 1060.0f;

    const Vec2 rowStart = layout::view(65, rowY_);
    // All three buttons start at the same point with scale 0. The toggle alone gets its size below
    // and is raised above the other two, which stay unseen until the row opens.
    toggle_ = layout::addSprite(this, "SettingItem1.png", rowStart, 0, 1);
    home_ = layout::addSprite(this, "SettingItem2.png", rowStart, 0, 2);
    music_ = layout::addSprite(this, "SettingItem3.png", rowStart, 0, 3);
    toggle_->setLocalZOrder(5);
    toggle_->setScale(panel);

    // Starts at scale 0 as well; EnableNextButton gives it its size.
    done_ = layout::addSprite(this, "CommonDoneButton.png", layout::view(doneX_, rowY_), 0, 10);
    setMusicPicture(isMusicOn ? "SettingItem3.png" : "SettingItem4.png");

    auto particle = ParticleSystem::create("complete_particle_1.plist");
    particle_ = particle.get();
    particle_->setPosition(layout::view(320, 1136));
    particle_->setScale(panel);
    addChild(particle, 100);
    // The burst is built in advance and held still, so ViewComplete only has to reset it.
    particle_->stopSystem();
    particle_->setGlobalZOrder(1);

    // Parked 2000 units to the right of the row until ViewComplete flies it in.
    next_ = layout::addSprite(this, "NextBtn.png", rowStart + Vec2(2000, -110), 1, 100);
    next_->setTag(kNextParked);

    auto touches = EventListenerTouchOneByOne::create();
    // Returning true claims the touch; without it the moved and ended callbacks would not be
    // called for this touch.
    touches->onTouchBegan = [this](Touch* touch, Event*) {
        onTouchBegan(touch);
        return true;
    };
    touches->onTouchMoved = [this](Touch* touch, Event*) { storeTouch(touch); };
    touches->onTouchEnded = [this](Touch* touch, Event*) { storeTouch(touch); };
    EventDispatcher& dispatcher = Director::instance().getEventDispatcher();
    dispatcher.addEventListenerWithSceneGraphPriority(touches, this);
    auto keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](KeyCode, Event*) {};
    dispatcher.addEventListenerWithSceneGraphPriority(keys, this);
    // stopParent switches the dispatcher off for the whole program on the way out of a scene, so a
    // new panel has to switch it on again.
    dispatcher.setEnabled(true);
    return true;
}

namespace {

// Stands in for a panel whose scene went while its video was asked for: a
// reward that arrives then reaches no node, and still unlocks the style.
class LateStyleUnlock : public PelloraRewardListener {
public:
    // The hairstyle whose reward is still awaited, 1 to 6, or 0 for none.
    int style = 0;
    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override {
        Pellora::removePelloraRewardListener();
        if (style < 1 || style > 6) return;
        NativeBridge::SetUserDefaultBool(keys::numbered(keys::HairStyle, style), true);
        // Another style may have been selected since the video was asked for; that selection is
        // left alone.
        if (HairVideoSelect == style) HairVideoSelect = 0;
        style = 0;
    }
};

// The static object outlives every scene, so the listener pointer registered in onExit stays valid
// however late the reward comes.
LateStyleUnlock& lateStyleUnlock() {
    static LateStyleUnlock unlock;
    return unlock;
}

} // namespace

void SettingPanel::onExit() {
    // A reward that arrives after the scene has gone must not reach it; the
    // unlock it was asked for is still stored.
    if (Pellora::pelloraRewardListener() == this) {
        Pellora::removePelloraRewardListener();
        // onUserEarnedReward resets rewardStyle_ to 0, so a value from 1 to 6 means a video was
        // asked for and its reward has not come.
        if (rewardStyle_ >= 1 && rewardStyle_ <= 6) {
            lateStyleUnlock().style = rewardStyle_;
            Pellora::setPelloraRewardListener(&lateStyleUnlock());
        }
    }
    Layer::onExit();
}

bool SettingPanel::isRowOpen() const {
    return toggle_->getOpacity() == kRowOpen;
}

bool SettingPanel::isInputLocked() const {
    return layout::locked(lock_);
}

void SettingPanel::setMusicPicture(const std::string& file) {
    musicPicture_ = file;
    music_->setTexture(file);
}

// --- the row ---------------------------------------------------------------

void SettingPanel::OpenSettingPanel() {
    // ViewComplete calls this even when the player has already opened the row; the check keeps the
    // buttons from flying out a second time.
    if (toggle_->getOpacity() != kRowClosed) return;
    toggle_->setOpacity(kRowOpen);
    const float panel = frame::panelScale();
    const Vec2 at = toggle_->getPosition();
    // Distances are multiples of the toggle's drawn width: at 80 units, home lands 92 to the right
    // (1.15 times) and music 184 (2.3 times).
    const float width = drawnWidth(toggle_);
    auto flyOut = [&](Sprite* button, float seconds, float spacing, float turn) {
        button->runAction(EaseBackOut::create(Spawn::create(
            ScaleTo::create(seconds, panel), MoveTo::create(seconds, at + Vec2(spacing * width, 0)),
            RotateBy::create(seconds, turn))));
    };
    // The turns are whole ones, 6 for home and 8 for music, so both buttons end upright. Another
    // angle that is not a multiple of 360 would leave them tilted.
    flyOut(home_, 0.25f, 1.15f, 2160);
    flyOut(music_, 0.5f, 2.3f, 2880);
}

// Expects an open row: unlike OpenSettingPanel it does not check, and toggleRow calls it only in
// that state.
void SettingPanel::CloseSettingPanel() {
    toggle_->setOpacity(kRowClosed);
    const Vec2 home = layout::view(65, rowY_) + Vec2(LongdeviceScaleXDiff, 0);
    auto flyIn = [&](Sprite* button, float seconds, float turn) {
        // The ScaleTo of zero length comes after the move, so the buttons travel back at their
        // full size and vanish only on arrival.
        button->runAction(Sequence::create(
            EaseBackIn::create(Spawn::create(MoveTo::create(seconds, home), RotateBy::create(seconds, turn))),
            ScaleTo::create(0, 0), DelayTime::create(1)));
    };
    flyIn(home_, 0.25f, -2160);
    flyIn(music_, 0.5f, -2880);
}

void SettingPanel::HighLightButton() {
    const float panel = frame::panelScale();
    home_->runAction(layout::pulse(0.9f * panel, panel, 0.5f));
}

void SettingPanel::HideSettingPanel() {
    toggle_->setVisible(false);
    home_->setVisible(false);
    music_->setVisible(false);
}

// --- completion ------------------------------------------------------------

void SettingPanel::ViewComplete() {
    particle_->resetSystem();
    OpenSettingPanel();
    HighLightButton();
    // Only the newest activity advances the count: with LevelCount 3, finishing activity 3 makes
    // it 4, while replaying activity 2 leaves it at 3. Below the limit a second call for the same
    // activity no longer matches, so it counts once.
    if (LevelCount == WhichLevel) {
        if (LevelCount < kLastActivity) {
            ++LevelCount;
        } else {
            // The map has no activity after the photo shoot to open.
            Trace::line("note").str("text", "LevelCount stays at 7 after the last activity");
        }
    }
    playEffect("PARTICLE2.mp3");
    const float panel = frame::panelScale();
    // 3.45 is three steps of 1.15, the slot after music. The 3600 degrees below are ten whole
    // turns, so the button lands upright.
    const Vec2 landing = toggle_->getPosition() + Vec2(3.45f * drawnWidth(toggle_), 0);
    next_->stopAllActions();
    next_->runAction(EaseBackOut::create(Spawn::create(
        ScaleTo::create(0.5f, panel), MoveTo::create(0.5f, landing), RotateBy::create(0.5f, 3600))));
}

void SettingPanel::EnableNextButton() {
    // The delay lets the done button show up before the row opens and the burst starts.
    scheduleOnce([this](float) { ViewComplete(); }, 0.5f, "EnableNextButton");
    const float panel = frame::panelScale();
    done_->setScale(panel);
    done_->runAction(layout::pulse(0.9f * panel, panel, 0.5f));
}

void SettingPanel::play_vocal() {
    AudioEngine& audio = AudioEngine::instance();
    audio.stopEffect(praiseVoice_);
    // Each test makes a fresh draw, so the chances are uneven: about 1/2 for the first voice
    // tested, then 1/6, 1/12 and 1/20. The remaining 1/5 keeps the default chosen below.
    auto draw = [] { return Random::instance().engine()(); };
    const char* voice = "Well_Done.mp3";
    if (draw() % 2 == 0) {
        voice = "amzing.mp3";
    } else if (draw() % 3 == 0) {
        voice = "GOOD_JOB.mp3";
    } else if (draw() % 4 == 0) {
        voice = "owsome.mp3";
    } else if (draw() % 5 == 0) {
        voice = "perfect.mp3";
    }
    praiseVoice_ = audio.playEffect(voice, false, 1.0f, 0.0f, 1.0f);
}

// --- touches ---------------------------------------------------------------

void SettingPanel::storeTouch(Touch* touch) {
    touch_ = convertToNodeSpace(touch->getLocation());
}

void SettingPanel::onTouchBegan(Touch* touch) {
    storeTouch(touch);
    // The popup's buttons are children of popup_, which has its own position and scale, so their
    // hit test needs the touch in the popup's space and not in the panel's.
    if (isVideoPopup && popup_) popupTouch_ = popup_->convertToNodeSpace(touch->getLocation());
    if (isPlayAreaPopupOpen) {
        // The row sleeps under any popup; only the video popup's own buttons
        // and the next button answer.
        if (isVideoPopup) touchVideoPopup();
    } else {
        // Leaving here skips touchNext too, so with no popup open the lock also holds back the
        // next button.
        if (isInputLocked()) return;
        touchRow();
    }
    touchNext();
}

void SettingPanel::touchVideoPopup() {
    // Closed or just opening: the popup's buttons have no size yet.
    if (!popup_ || popup_->getScale() == 0 || isInputLocked()) return;
    const float L = layout::scale();
    if (videoButton_->containsPoint(popupTouch_)) {
        playEffect(kTap);
        // The lock outlasts the 0.4 s of scaling, so a second tap cannot start another request
        // before this one has gone out.
        layout::lockFor(lock_, 0.5f);
        videoButton_->runAction(Sequence::create(ScaleTo::create(0.2f, 0.8f * L), ScaleTo::create(0.2f, L),
                                                 CallFunc::create([this] {
                                                     // The style is noted and the listener registered
                                                     // before the video is shown, so a reward finds both
                                                     // in place. onExit reads rewardStyle_ if the scene
                                                     // goes first.
                                                     rewardStyle_ = HairVideoSelect;
                                                     Pellora::setPelloraRewardListener(this);
                                                     Pellora::showRewardAds();
                                                 }),
                                                 DelayTime::create(1.3f)));
    } else if (closeButton_->containsPoint(popupTouch_)) {
        // With the selection cleared, HideItemParent unlocks nothing for a reward that comes in
        // after this.
        HairVideoSelect = 0;
        // One second covers the 0.4 s press and the 0.3 s shrink that closeVideoPopup starts after
        // it.
        layout::lockFor(lock_, 1.0f);
        playEffect(kTap);
        closeButton_->runAction(Sequence::create(ScaleTo::create(0.2f, 0.9f * L), ScaleTo::create(0.2f, L),
                                                 CallFunc::create([this] { closeVideoPopup(); })));
    }
}

void SettingPanel::touchRow() {
    // The first hit wins and the toggle is tested first, so a tap on the closed row, where home
    // and music lie beneath it, reaches the toggle.
    Sprite* const buttons[] = {toggle_, home_, music_, done_};
    for (Sprite* button : buttons) {
        if (!button->containsPoint(touch_)) continue;
        pressed(button);
        if (button == toggle_) {
            toggleRow();
        } else if (button == home_) {
            goHome();
        } else if (button == music_) {
            toggleMusic();
        } else {
            finishRun();
        }
        return;
    }
}

// Feedback shared by the row's buttons. It has to run before the button's own handler, because
// stopAllActions would cancel the rotation that toggleRow adds. It also ends a pulse or flight
// still running on the button, and the ScaleTo pair brings it back to full size.
void SettingPanel::pressed(Sprite* button) {
    playEffect(kTap);
    const float panel = frame::panelScale();
    button->stopAllActions();
    button->runAction(Sequence::create(ScaleTo::create(0.2f, 0.9f * panel), ScaleTo::create(0.2f, panel)));
    // This drops whatever the lock was running, goHome's delayed step included, so goHome must add
    // its step afterwards. The new lock of 0.6 s is longer than the row's slowest flight of 0.5 s.
    lock_->stopAllActions();
    layout::lockFor(lock_, 0.6f);
}

void SettingPanel::toggleRow() {
    if (toggle_->getOpacity() == kRowClosed) {
        toggle_->runAction(RotateBy::create(0.4f, 360));
        OpenSettingPanel();
    } else {
        toggle_->runAction(RotateBy::create(0.4f, -360));
        CloseSettingPanel();
    }
}

// Quiets the activity before it is left: its timers, update and actions stop, and input goes off
// for the whole program. Only the parent node itself is stopped; this panel's own actions keep
// running, which goHome needs for its delayed step.
void SettingPanel::stopParent() {
    clearTextureCache();
    Director::instance().getEventDispatcher().setEnabled(false);
    if (Node* parent = getParent()) {
        parent->unscheduleAllCallbacks();
        parent->unscheduleUpdate();
        parent->stopAllActions();
    }
}

void SettingPanel::goHome() {
    stopParent();
    // The wait equals the 0.4 s press animation, which would freeze halfway if the director were
    // paused at once. open_check is read when the wait ends, not at the tap, and a nonzero value
    // cancels the popup.
    lock_->runAction(Sequence::create(DelayTime::create(0.4f), CallFunc::create([this] {
                                          if (open_check != 0) return;
                                          AudioEngine& audio = AudioEngine::instance();
                                          audio.pauseAllEffects();
                                          audio.pauseBackgroundMusic();
                                          Director::instance().pause();
                                          if (auto popup = FlowHooks::createExitPopup()) addChild(popup, 100);
                                      })));
}

void SettingPanel::toggleMusic() {
    if (isMusicOn) {
        GameApp::setMusicStatus(0);
        GameApp::setSoundStatus(0);
        setMusicPicture("SettingItem4.png");
    } else {
        GameApp::setMusicStatus(1);
        GameApp::setSoundStatus(1);
        // pressed played its tap before the sound was switched on, so the tap is played again
        // here.
        playEffect(kTap);
        setMusicPicture("SettingItem3.png");
    }
}

void SettingPanel::finishRun() {
    stopParent();
    if (auto scene = FlowHooks::createGirlSelection()) Director::instance().replaceScene(scene);
}

void SettingPanel::touchNext() {
    if (next_->getTag() != kNextParked || !next_->containsPoint(touch_)) return;
    next_->setTag(kNextPressed);
    playEffect("puzzlePut.mp3");
    next_->setVisible(false);
    // Raised before the loading screen is created, so code run while creating it already sees the
    // next activity's number.
    ++WhichLevel;
    if (auto scene = FlowHooks::createLoadingScreen()) Director::instance().replaceScene(scene);
}

// --- the video popup -------------------------------------------------------

void SettingPanel::Video_Popup() {
    // Both flags are set before anything is built; from now on onTouchBegan passes touches to the
    // popup and leaves the row out.
    isPlayAreaPopupOpen = true;
    isVideoPopup = true;
    // closeVideoPopup leaves the old popup attached at scale 0, so it is removed here. The
    // backdrop removes itself after closing, hence the parent check before it is taken out.
    if (popup_) removeChild(popup_);
    if (backdrop_ && backdrop_->getParent() == this) removeChild(backdrop_.get());
    runAction(Sequence::create(DelayTime::create(0.3f),
                               CallFunc::create([] { playEffect("pop up Window open.mp3"); })));

    const float L = layout::scale();
    backdrop_ = Sprite::create("ComplateBg.png");
    backdrop_->setPosition(layout::view(320, 568));
    backdrop_->setScale(L);
    // Dims the whole panel, the row included, under the popup.
    addChild(backdrop_, 99);

    auto popup = Layer::create();
    popup_ = popup.get();
    popup_->setPosition(GameLayerPositionX, GameLayerPositionY);
    // The popup grows from 0 in the last step below; touchVideoPopup ignores taps as long as the
    // scale is exactly 0.
    popup_->setScale(0);
    addChild(popup, 100);

    layout::addSprite(popup_, "LevelComplate_Penal.png", layout::at(320, 568), L, 0);
    auto label = Label::createWithTTF("Watch Video ad And \n\n Unlock New Hair Style", "GROBOLD.ttf", 40,
                                      Size(500, 0), TextHAlign::Left, TextVAlign::Top);
    label_ = label.get();
    label_->setTextColor({252, 252, 57, 255});
    label_->enableShadow({0, 0, 0, 255}, Size(-1, -1), 1);
    label_->setPosition(layout::at(360, 610));
    label_->setScale(L);
    popup_->addChild(label);
    videoButton_ = layout::addSprite(popup_, "VideoBtn_1.png", layout::at(205, 470), L, 0);
    closeButton_ = layout::addSprite(popup_, "WatchVideoPopupCloseBtn.png", layout::at(455, 458), L, 0);

    // Swaps the two pictures every 0.25 s without end. touchVideoPopup adds its press animation
    // without stopping this one, so the button keeps blinking.
    videoButton_->runAction(RepeatForever::create(
        Animate::create(Animation::create({"VideoBtn_1.png", "VideoBtn_2.png"}, 0.25f))));
    popup_->runAction(EaseElasticInOut::create(ScaleTo::create(0.5f, L), 0.3f));
}

// Shrinks the popup but keeps it as a child, while the backdrop waits out the same 0.3 s and then
// removes itself. The flags drop at once, so the row can answer again before the shrinking ends,
// provided the input lock is not running.
void SettingPanel::closeVideoPopup() {
    playEffect("pop up Window close.mp3");
    if (popup_) popup_->runAction(EaseElasticInOut::create(ScaleTo::create(0.3f, 0), 0.3f));
    if (backdrop_ && backdrop_->getParent() == this)
        backdrop_->runAction(Sequence::create(DelayTime::create(0.3f), RemoveSelf::create()));
    isPlayAreaPopupOpen = false;
    isVideoPopup = false;
}

// Clears rewardStyle_ at once, so that onExit does not wait for the same reward again, and leaves
// the work on nodes to an action of this panel.
void SettingPanel::onUserEarnedReward() {
    rewardStyle_ = 0;
    runAction(CallFunc::create([this] {
        // Must come before HideItemParent, which clears isVideoPopup and would leave the popup
        // standing.
        if (isVideoPopup) closeVideoPopup();
        HideItemParent();
    }));
    Pellora::removePelloraRewardListener();
}

void SettingPanel::HideItemParent() {
    isVideoPopup = false;
    const int style = HairVideoSelect;
    // A reward that arrives after the popup was closed has no style to unlock.
    if (style < 1 || style > 6) return;
    // A parent that is no StyleLockHolder has no marks to hide; the unlock below is stored all the
    // same.
    if (auto* holder = dynamic_cast<const StyleLockHolder*>(getParent())) {
        for (Node* mark : holder->styleLockMarks(style))
            if (mark) mark->setVisible(false);
    }
    // LateStyleUnlock writes the same key, so a change to the key or the range of styles belongs
    // in both places.
    NativeBridge::SetUserDefaultBool(keys::numbered(keys::HairStyle, style), true);
    HairVideoSelect = 0;
}

} // namespace salon
