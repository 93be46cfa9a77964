/*
 * Builds the title screen and turns taps into scene changes, sound switching or host pages. init()
 * resets the activity chain, lets buildIntro() start a set of parallel, hand-timed animations, and
 * locks background_ until they have landed. From then on onTouchBegan() sends a tap to the first
 * button it hits. That lock is a running action on the background sprite, which the sound and
 * more-games buttons reuse to ignore quick repeats.
 */
#include "screens/MainScreen.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "bridge/AdSponsor.h"
#include "bridge/Analytics.h"
#include "bridge/NativeBridge.h"
#include "bridge/Pellora.h"
#include "screens/GirlSelection.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace salon {

using namespace engine;

RefPtr<Scene> MainScreen::createScene() {
    return layout::sceneWith<MainScreen>();
}

bool MainScreen::init() {
    if (!Layer::init()) return false;
    layout::reportScreen("MainScreen");

    const float L = layout::scale();
    background_ = layout::addSprite(this, "MainScreenBackground.png", layout::view(320, 568), L);
    // Must outlast the fly-ins in buildIntro(): the sound button lands last, at 3.0 + 1.0 = 4.0 s.
    // Lengthening the intro means lengthening this too.
    layout::lockFor(background_, 4.5f);
    sponsorButton_ = layout::addSponsorButton(this);
    LevelCount = 1;
    ScrollLevelPosX = 0;
    buildIntro();
    iconAd_ = layout::addIconAd(this, layout::at(570, 1030), layout::at(570, 1035), 0.95f);
    layout::addBottomBand(this, 1.0f);

    scheduleOnce([this](float) { LoadBgMusic(); }, 0.5f, "LoadBgMusic");

    layout::listenTouches(this, [this](Touch* t) { onTouchBegan(t->getLocation()); });
    layout::enableTouches(true);
    layout::listenKeys(this, [](KeyCode key) {
        if (key == KeyCode::BACK) NativeBridge::ExitGame();
    });
    return true;
}

void MainScreen::buildIntro() {
    const float L = layout::scale();
    const float rx = layout::ratioX(), ry = layout::ratioY();

    layout::addParticles(this, "PhotoShootPartical_100.plist", layout::view(320, 1136), L, 0, true);

    Sprite* girl = layout::addSprite(this, "MainScreenChacrter.png", {474 * rx + 1200, 250 * ry}, L);
    girl->runAction(EaseElasticIn::create(MoveTo::create(2.0f, layout::view(474, 250)), 0.3f));

    Sprite* title = layout::addSprite(this, "MainScreenTitle.png", {205 * rx, 770 * ry + 1000}, L);
    const Vec2 titleAt = layout::view(205, 770);
    // The endless bounce starts from a callback because a repeating action has no end and so
    // cannot be followed by, or timed as, a step of this sequence. Jumping to titleAt, where the
    // title already stands, makes it hop on the spot; a round takes 2 + 1 + 0.2 = 3.2 s.
    title->runAction(Sequence::create(
        DelayTime::create(1.0f), MoveTo::create(1.0f, titleAt), CallFunc::create([title, titleAt, L] {
            title->runAction(RepeatForever::create(Sequence::create(
                DelayTime::create(2.0f),
                Spawn::create(JumpTo::create(1.0f, titleAt, 10, 3), ScaleTo::create(1.0f, 0.9f * L)),
                ScaleTo::create(0.2f, L))));
        })));

    const Vec2 buttonsFrom = layout::view(210, 455);
    playButton_ = layout::addSprite(this, "PlayBtn.png", buttonsFrom, 0, 2);
    playButton_->setOpacity(0);
    // The spawn lasts as long as its longest part, the wobble of 5 x 0.4 s, so this entrance ends
    // at 1.5 + 2.0 = 3.5 s.
    playButton_->runAction(Sequence::create(
        DelayTime::create(1.5f),
        Spawn::create(
            ScaleTo::create(1.0f, L),
            Repeat::create(Sequence::create(RotateTo::create(0.2f, 2), RotateTo::create(0.2f, -2)), 5),
            FadeTo::create(1.0f, 255))));
    // Runs beside the entrance above. Its leading 4 s delay keeps the two from scaling the button
    // at the same time, and also spaces the later bursts of five pulses.
    playButton_->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(4.0f),
        Repeat::create(Sequence::create(ScaleTo::create(0.3f, 0.8f * L), ScaleTo::create(0.3f, L)), 5))));
    // Created stopped; onTouchBegan() restarts it when play is tapped.
    playSparkle_ = layout::addParticles(this, "PlayBtnPartical.plist", buttonsFrom, L, 20, false);

    moreGames_ = layout::addSprite(this, "more_games_button.png", buttonsFrom, 0);
    // Comes out of the play button's position. The move takes 0.5 s but the two full turns (720
    // degrees) take 1 s, so the pulse begins at 3.5 s.
    moreGames_->runAction(
        Sequence::create(DelayTime::create(2.5f),
                         Spawn::create(MoveTo::create(0.5f, layout::view(85, 350)), ScaleTo::create(1.0f, L),
                                       RotateTo::create(1.0f, 720)),
                         CallFunc::create([this, L] { moreGames_->runAction(layout::pulse(L, 0.9f * L)); })));

    soundButton_ =
        layout::addSprite(this, isMusicOn ? "SettingItem3.png" : "SettingItem4.png", buttonsFrom, 0);
    soundButton_->runAction(Sequence::create(
        DelayTime::create(3.0f), Spawn::create(MoveTo::create(0.5f, layout::view(315, 330)),
                                               ScaleTo::create(1.0f, L), RotateTo::create(1.0f, 720))));
}

void MainScreen::LoadBgMusic() {
    // The flag reads the other way round from its name: true means the music has already been
    // started, so returning to this screen does not restart it.
    if (isFirstTime) return;
    isFirstTime = true;
    AudioEngine::instance().playBackgroundMusic("HairGameSound.mp3", true);
}

void MainScreen::onTouchBegan(const Vec2& touch) {
    if (layout::locked(background_)) return;
    const Vec2 at = convertToNodeSpace(touch);
    AudioEngine& audio = AudioEngine::instance();
    if (layout::hit(sponsorButton_, at)) {
        Analytics::logEvent("MainScreenYoutubeClick");
        AdSponsor::showVideoSponsorAds();
        audio.playEffect("chat.mp3");
    } else if (layout::hit(playButton_, at)) {
        audio.playEffect("particle 1.mp3");
        // Blocks a second tap while the press animation runs, 0.2 + 0.2 + 0.5 = 0.9 s before the
        // scene changes. The switch is on the shared dispatcher, so it outlives this screen and
        // the next one has to turn it on again.
        layout::enableTouches(false);
        unscheduleAllCallbacks();
        layout::restartParticles(playSparkle_);
        playButton_->runAction(layout::press(
            0.9f, 0.2f, 0.5f, [] { Director::instance().replaceScene(GirlSelection::createScene()); }));
    } else if (layout::hit(soundButton_, at)) {
        audio.playEffect("bubble pop.mp3");
        soundButton_->runAction(layout::press(0.9f, 0.2f, 0, nullptr));
        // Slightly longer than the 0.4 s press, so a double tap cannot flip the sound twice.
        layout::lockFor(background_, 0.5f);
        toggleSound();
    } else if (layout::hit(moreGames_, at)) {
        IsAdsPlay = true;
        audio.playEffect("bubble pop.mp3");
        layout::lockFor(background_, 0.5f);
        Pellora::showMoreApps();
    }
}

// isMusicOn is the one state behind both settings and the picture; buildIntro() reads it as well,
// so a rebuilt screen shows the matching button.
void MainScreen::toggleSound() {
    const bool on = !isMusicOn;
    isMusicOn = on;
    GameApp::setMusicStatus(on ? 1.0f : 0.0f);
    GameApp::setSoundStatus(on ? 1.0f : 0.0f);
    soundButton_->setTexture(on ? "SettingItem3.png" : "SettingItem4.png");
}

} // namespace salon
