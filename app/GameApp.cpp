/*
 * Carries the application through launch, background and foreground, and moves settings between
 * the store and the global game state. Launch goes in a fixed order: the window fit, first-launch
 * seeding, loading the settings into the globals, the ad timers, the volumes and last the first
 * scene, which can then rely on all of them. The sound switches write the store and the globals
 * together, so a later launch finds the same choice. The banner fit works apart from this, on a
 * root node handed in by a scene, and needs the window height published at launch.
 */
#include "app/GameApp.h"

#include "app/DesignFit.h"
#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/AdNetwork.h"
#include "bridge/Analytics.h"
#include "bridge/HostNumbers.h"
#include "bridge/NativeBridge.h"
#include "bridge/Pellora.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Trace.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/UserDefault.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace salon {

namespace {

// Owning pointer: createOwned() fills it and destroyOwned() deletes the object and clears it.
GameApp* s_owned = nullptr;
GameApp::SceneFactory s_firstSceneFactory = nullptr;

constexpr const char* kFirstSceneName = "LodingScreen_PortraitQuorvel";
constexpr const char* kBackgroundMusic = "HairGameSound.mp3";
constexpr float kMusicOnVolume = 0.1f;
constexpr float kSoundOnVolume = 0.7f;
constexpr int kHairStyles = 6;
constexpr int kFreeHairStyles = 3;

// A stored volume as the audio engine can take it.
float volumeInRange(float volume) {
    // The finite test has to come first, because std::clamp lets a NaN through. An infinite volume
    // becomes 0 as well, not 1.
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

std::int64_t storedMilliseconds(const char* key) {
    std::string text = engine::UserDefault::instance().getStringForKey(key);
    // Text that does not parse as a number counts as 0, which restoreAdmobSwitch() takes to mean
    // that no disable period runs.
    return parseDecimal64(text).value_or(0);
}

// Reads the switches and volumes from the globals, so it has to run after loadSettings().
void applyVolumes() {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    audio.setBackgroundMusicVolume(isMusicOn ? MusicSound : 0.0f);
    audio.setEffectsVolume(isSoundOn ? SFXSound : 0.0f);
}

void fitWindow() {
    engine::Director& director = engine::Director::instance();
    engine::Size window = director.getFrameSize();
    if (!isUsableWindow(window)) {
        engine::Trace::line("log").str("text", "window size unusable; fitting the design frame as it is");
    }
    // The size is published as reported, even when unusable. GetBannerHeight() therefore tests the
    // height again before it divides by it.
    CurscreenSize = window;
    Device_Resosultion_Height = window.height;
    director.setAnimationInterval(1.0 / 60.0);

    DesignFit fit = fitDesignFrame(window);
    screenSize = fit.screenSize;
    ViewResolutionSize = fit.viewResolutionSize;
    GameLayerPositionX = fit.gameLayerPositionX;
    GameLayerPositionY = fit.gameLayerPositionY;
    LongdeviceScaleXDiff = fit.longdeviceScaleXDiff;
    LongdeviceScaleYDiff = fit.longdeviceScaleYDiff;
    director.setDesignResolutionSize(fit.designResolution.width, fit.designResolution.height, fit.policy);
    director.setContentScaleFactor(1.0f);
}

// Runs while isGameLaunchFirstTime1 still reads false and sets it to true, so later launches keep
// what the player has changed since.
void seedFirstLaunch(int today) {
    NativeBridge::SetUserDefaultBool(keys::isGamePlayFirstTime, true);
    NativeBridge::SetUserDefaultBool(keys::isGamePlayFirstTimeStart, true);
    NativeBridge::SetUserDefaultBool(keys::isGameLaunchFirstTime1, true);
    NativeBridge::SetUserDefaultBool(keys::isSpinEnable, true);
    NativeBridge::SetUserDefaultBool(keys::IsRivewDone, false);
    NativeBridge::SetUserDefaultInt(keys::PrvDate, today);
    NativeBridge::SetUserDefaultFloat(keys::SFXSound, kSoundOnVolume);
    NativeBridge::SetUserDefaultFloat(keys::MusicSound, kMusicOnVolume);
    NativeBridge::SetUserDefaultBool(keys::isMusicOn, true);
    NativeBridge::SetUserDefaultBool(keys::isSoundOn, true);
    NativeBridge::SetUserDefaultBool(keys::isAdmobEnable, true);
    isAdmobEnable = true;
    for (int style = 1; style <= kHairStyles; ++style) {
        // Styles 1 to 3 are stored as true and 4 to 6 as false, under the keys HairStyle_1 to
        // HairStyle_6.
        NativeBridge::SetUserDefaultBool(keys::numbered(keys::HairStyle, style), style <= kFreeHairStyles);
    }
}

// Has to follow seedFirstLaunch(): before seeding, the absent sound keys read as false and 0, and
// a first launch would be silent.
void loadSettings() {
    NativeBridge::SetUserDefaultInt(keys::GameStartNewDay, 0);
    isMusicOn = NativeBridge::GetUserDefaultBool(keys::isMusicOn);
    isSoundOn = NativeBridge::GetUserDefaultBool(keys::isSoundOn);
    SFXSound = volumeInRange(NativeBridge::GetUserDefaultFloat(keys::SFXSound));
    MusicSound = volumeInRange(NativeBridge::GetUserDefaultFloat(keys::MusicSound));
    isAdmobEnable = NativeBridge::GetUserDefaultBool(keys::isAdmobEnable);
    nextAdmobSeconds = storedMilliseconds(keys::nextAdmobSeconds);
    nextAdmobTime = storedMilliseconds(keys::nextAdmobTime);
}

// The ad clocks start one gap in the past, so the first app-open check and
// the first between-activity loading screen find the gap elapsed.
void startAdClocks() {
    int past = storedSeconds(NativeBridge::getCurrentSeconds() - SECOND_AFTER_AD);
    NativeBridge::SetUserDefaultInt(keys::AdCounter, past);
    NativeBridge::SetUserDefaultInt(keys::OpenAdCounter, past);
    int gap = NativeBridge::GetUserDefaultInt(keys::SECOND_AFTER_AD);
    // An absent key reads as 0, so a store without a gap gets 60 seconds here. A stored zero or
    // negative gap is replaced in the same way.
    if (gap < 1) {
        SECOND_AFTER_AD = 60;
        NativeBridge::SetUserDefaultInt(keys::SECOND_AFTER_AD, SECOND_AFTER_AD);
    } else {
        SECOND_AFTER_AD = gap;
    }
}

// Turns the ad switch back on once its disable period has ended. Nothing changes if either timer
// value is 0, if the switch is already on or if the end time still lies ahead, so loadSettings()
// must have filled all three globals.
void restoreAdmobSwitch() {
    if (nextAdmobSeconds == 0 || nextAdmobTime == 0 || isAdmobEnable) return;
    if (NativeBridge::getCurrentTime() < nextAdmobTime) return;
    NativeBridge::stopSpinTimer();
    isAdmobEnable = true;
    NativeBridge::SetUserDefaultBool(keys::isAdmobEnable, true);
}

// A switch: store the flag and the standard volume (or 0), then read the
// volume back and apply it.
float setSwitch(bool on, const char* flagKey, const char* volumeKey, float onVolume) {
    NativeBridge::SetUserDefaultBool(flagKey, on);
    NativeBridge::SetUserDefaultFloat(volumeKey, on ? onVolume : 0.0f);
    return volumeInRange(NativeBridge::GetUserDefaultFloat(volumeKey));
}

} // namespace

GameApp::~GameApp() {
    engine::AudioEngine::instance().end();
}

bool GameApp::applicationDidFinishLaunching() {
    // The view is the runner's: it sets the window size before launch.
    fitWindow();

    int today = NativeBridge::getDate();
    NativeBridge::SetUserDefaultFloat(keys::AdScale, 1.0f);
    // Cleared at each launch, not just the first, so a value left by an earlier run does not carry
    // over.
    NativeBridge::SetUserDefaultBool(keys::IsVideoComplated, false);
    if (!NativeBridge::GetUserDefaultBool(keys::isGameLaunchFirstTime1)) seedFirstLaunch(today);
    loadSettings();
    startAdClocks();
    restoreAdmobSwitch();
    applyVolumes();

    AdNetwork::installSceneScaleRule();
    Analytics::start();
    engine::Director::instance().runWithScene(createFirstScene());
    return true;
}

void GameApp::applicationDidEnterBackground() {
    // A phone may kill a backgrounded app or lose power: what was saved is made durable now.
    engine::UserDefault::syncInstance();
    engine::Director::instance().stopAnimation();
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    // Only the audio engine is muted. MusicSound, SFXSound and the two switches keep their values,
    // so the volumes to return to are not lost.
    audio.setBackgroundMusicVolume(0.0f);
    audio.setEffectsVolume(0.0f);
}

void GameApp::applicationWillEnterForeground() {
    engine::Director::instance().startAnimation();
    NativeBridge::SoundOn();
}

GameApp& GameApp::createOwned() {
    // The old instance goes first: its destructor clears the application
    // registration that the new one makes.
    destroyOwned();
    s_owned = new GameApp();
    return *s_owned;
}

GameApp* GameApp::owned() {
    return s_owned;
}

void GameApp::destroyOwned() {
    // The pointer is cleared before the delete starts, so owned() already returns null while the
    // destructor runs, and a second call deletes null, which does nothing.
    delete std::exchange(s_owned, nullptr);
}

void GameApp::setFirstSceneFactory(SceneFactory factory) {
    s_firstSceneFactory = factory;
}

engine::RefPtr<engine::Scene> GameApp::createFirstScene() {
    if (s_firstSceneFactory) {
        if (auto scene = s_firstSceneFactory()) return scene;
    }
    auto scene = engine::Scene::create();
    scene->setName(kFirstSceneName);
    return scene;
}

void GameApp::setMusicStatus(float on) {
    isMusicOn = on != 0.0f;
    MusicSound = setSwitch(isMusicOn, keys::isMusicOn, keys::MusicSound, kMusicOnVolume);
    engine::AudioEngine::instance().setBackgroundMusicVolume(isMusicOn ? MusicSound : 0.0f);
}

void GameApp::setSoundStatus(float on) {
    isSoundOn = on != 0.0f;
    SFXSound = setSwitch(isSoundOn, keys::isSoundOn, keys::SFXSound, kSoundOnVolume);
    engine::AudioEngine::instance().setEffectsVolume(isSoundOn ? SFXSound : 0.0f);
}

void GameApp::GetBannerHeight(engine::Node* root) {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    // Comes before the root test, so the music starts even when root is null or already squeezed.
    if (!audio.isBackgroundMusicPlaying()) audio.playBackgroundMusic(kBackgroundMusic, true);
    // The vertical scale doubles as the "already fitted" mark: once it differs from 1, repeated
    // calls leave the root alone instead of squeezing it again.
    if (!root || root->getScaleY() != 1.0f) return;
    float window = Device_Resosultion_Height;
    float banner = static_cast<float>(Pellora::getBannerHeight());
    // A height of 0 (no banner yet) or one that would leave no room keeps
    // the full height; the next call tries again.
    if (!(window > 0.0f) || !(banner > 0.0f) || !(banner < window)) return;
    root->setAnchorPoint({0.5f, 0.0f});
    // A banner of 96 pixels in a window of 1920 gives a scale of 0.95. With the anchor at the
    // bottom, the freed 5% lies at the top.
    root->setScaleY(1.0f - banner / window);
}

void viewScale(engine::Node* root) {
    if (!root) return;
    GameApp::GetBannerHeight(root);
    // The callback holds a bare pointer, which relies on the action running on that same root and
    // not outliving it. The repeats go on after the squeeze, and from then on they only restart
    // music that has stopped.
    auto again =
        engine::Sequence::create(engine::DelayTime::create(1.0f),
                                 engine::CallFunc::create([root] { GameApp::GetBannerHeight(root); }));
    root->runAction(engine::RepeatForever::create(again));
}

} // namespace salon
