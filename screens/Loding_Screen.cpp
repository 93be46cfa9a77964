/*
 * Shows an animated strip for a fixed time and then opens the next activity. init() asks for the
 * interstitial first, refreshes the two global times that buildStrip() compares, and lets that
 * method pick the variant and start the matching one-shot sequence, which ends in
 * openNextActivity(). Beside that sequence run a repeating review check and the touch handler for
 * the two buttons; neither delays the activity.
 */
#include "screens/Loding_Screen.h"

#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/AdSponsor.h"
#include "bridge/Analytics.h"
#include "bridge/NativeBridge.h"
#include "bridge/Pellora.h"
#include "screens/ActivityScenes.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"

#include <cstdio>

namespace salon {

namespace {

// A frame animation of the pictures `pattern` formatted with first..last.
engine::RefPtr<engine::Action> loopFrames(const char* pattern, int first, int last, float delay) {
    auto animation = engine::Animation::create({}, delay);
    for (int i = first; i <= last; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, pattern, i);
        animation->addSpriteFrameWithFile(name);
    }
    return engine::RepeatForever::create(engine::Animate::create(animation));
}

} // namespace

engine::RefPtr<engine::Scene> Loding_Screen::createScene() {
    return layout::sceneWith<Loding_Screen>();
}

bool Loding_Screen::init() {
    if (!engine::Layer::init()) return false;
    layout::reportScreen("LoadingScreen");
    Pellora::showInterstitialAds();
    Pellora::hideIconAd();
    Pellora::hideBannerAds();

    const float L = layout::scale();
    background_ = layout::addSprite(this, "Loding_Bg.png", layout::view(320, 568), L);
    // The lock is a running action on background_, so an endless animation on that sprite would
    // block the buttons for good.
    layout::lockFor(background_, 1.2f);
    layout::addSprite(this, "LodingIocn_Text.png", layout::view(315, 833), L);
    engine::Sprite* badge = layout::addSprite(this, "LodingIocn.png", layout::view(302, 477), L);
    badge->runAction(layout::pulse(0.9f * L, L));
    // MainScreen resets this to 0; from here on it is non-zero.
    if (ScrollLevelPosX == 0) ScrollLevelPosX = 1;

    // The stored close time is 32-bit seconds; compare like with like.
    AdDisplayTime = static_cast<std::int32_t>(NativeBridge::getCurrentSeconds());
    // Both times must be set before buildStrip(), which subtracts them.
    AdCounter = NativeBridge::GetUserDefaultInt(keys::AdCounter);
    buildStrip();

    schedule([this](float) { rateusMethod(); }, 0.2f, kRepeatForever, 1.5f, "rateusMethod");

    layout::addBottomBand(this, 1.0f);
    sponsorButton_ = layout::addSponsorButton(this);
    moreGames_ = layout::addSprite(this, "more_games_button.png", layout::view(560, 60), L);
    layout::addIconAd(this, {570, 1280}, layout::at(570, 1285), 0.9f);

    layout::listenTouches(this, [this](engine::Touch* t) { onTouchBegan(t->getLocation()); });
    // MainScreen turns the shared dispatcher off when play is tapped, so touches have to be
    // switched on again.
    layout::enableTouches(true);
    return true;
}

void Loding_Screen::buildStrip() {
    const float L = layout::scale();
    engine::Sprite* strip = layout::addSprite(this, "Loading_1.png", layout::view(315, 243), L);
    // Decided once. A gap of exactly SECOND_AFTER_AD still gives the short variant.
    longVariant_ = NativeBridge::isInternetConnected() && AdDisplayTime - AdCounter > SECOND_AFTER_AD;
    if (longVariant_) {
        strip->setTexture("Loading_11.png");
        strip->runAction(loopFrames("Loading_1%d.png", 1, 4, 0.25f));
        runAction(engine::Sequence::create(
            engine::DelayTime::create(1.5f), engine::CallFunc::create([] { IsAdsPlay = true; }),
            engine::DelayTime::create(3.0f), engine::CallFunc::create([this] { openNextActivity(); })));
    } else {
        strip->runAction(loopFrames("Loading_%d.png", 1, 4, 0.25f));
        runAction(engine::Sequence::create(engine::DelayTime::create(3.1f),
                                           engine::CallFunc::create([this] { openNextActivity(); })));
    }
}

// Runs once per screen, so nothing retries after the early return. The wrap writes the global
// itself: 8 becomes 1 for later readers too.
void Loding_Screen::openNextActivity() {
    if (WhichLevel <= 0) return;
    if (WhichLevel > 7) WhichLevel = 1;
    openActivity(WhichLevel);
}

// The timer goes on firing after the request; reviewRequested_ is what limits it to one.
void Loding_Screen::rateusMethod() {
    if (!RateUsManage || reviewRequested_) return;
    reviewRequested_ = true;
    AdSponsor::RateGame();
}

void Loding_Screen::onTouchBegan(const engine::Vec2& touch) {
    if (layout::locked(background_)) return;
    // The buttons are children of this layer, and hit() expects a point in their parent's space.
    engine::Vec2 at = convertToNodeSpace(touch);
    if (layout::hit(sponsorButton_, at)) {
        Analytics::logEvent("LodingScreenYoutubeClick");
        AdSponsor::showVideoSponsorAds();
        engine::AudioEngine::instance().playEffect("chat.mp3");
    } else if (layout::hit(moreGames_, at)) {
        IsAdsPlay = true;
        engine::AudioEngine::instance().playEffect("bubble pop.mp3");
        Pellora::showMoreApps();
    }
}

} // namespace salon
