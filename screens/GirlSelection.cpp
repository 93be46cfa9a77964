/*
 * Shows three girls side by side on one wide strip and moves that strip by a whole width for each
 * page. Every touch goes through onTouchBegan(), which tests the fixed buttons before the girls
 * and hands over to turnPage() or chooseGirl(). The opacity of the two arrows doubles as their
 * state, and a timed lock on the background keeps touches out while things move. Leaving for
 * another scene first turns touches off, then plays a press animation whose end replaces the
 * scene.
 */
#include "screens/GirlSelection.h"

#include "app/GameState.h"
#include "bridge/AdSponsor.h"
#include "bridge/Analytics.h"
#include "bridge/Pellora.h"
#include "screens/LevelScreen.h"
#include "screens/MainScreen.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <string>

namespace salon {

using namespace engine;

RefPtr<Scene> GirlSelection::createScene() {
    return layout::sceneWith<GirlSelection>();
}

bool GirlSelection::init() {
    if (!Layer::init()) return false;
    layout::reportScreen("GirlSelectionScreen");
    Pellora::hideIconAd();
    Pellora::hideBannerAds();
    // Both globals are read by the map screen: `LevelCount` picks the segment to walk, and a zero
    // `ScrollLevelPosX` makes it play its long opening scroll.
    LevelCount = 1;
    ScrollLevelPosX = 0;

    const float L = layout::scale();
    const float rx = layout::ratioX(), ry = layout::ratioY();
    background_ = layout::addSprite(this, "CharcterSelectonBg.png", layout::view(320, 568), L);
    // onTouchBegan() drops touches while this lock lasts.
    layout::lockFor(background_, 1.2f);

    auto strip = Layer::create();
    strip_ = strip.get();
    addChild(strip);
    const Vec2 home(GameLayerPositionX, GameLayerPositionY);
    const float W = strip_->getContentSize().width;
    strip_->setScale(L);
    // The strip waits two widths to the left for 1 s, then slides in and reaches its home place
    // after 2 s.
    strip_->setPosition(-2 * W, home.y);
    strip_->runAction(Sequence::create(DelayTime::create(1.0f), MoveTo::create(1.0f, home)));
    for (int k = 1; k <= 3; ++k) {
        // Girls 1, 2 and 3 stand 0, W and 2W to the right of the middle, so moving the strip left
        // by W brings up the next one.
        const Vec2 at = layout::at(320, 568) + Vec2((k - 1) * W, 0);
        girls_[k - 1] =
            layout::addSprite(strip_, "CharcterSelectonGirl_" + std::to_string(k) + ".png", at, L);
    }

    layout::addSprite(this, "CharcterSelectonBgUp.png", layout::view(320, 568), L);
    next_ = layout::addSprite(this, "CharcterSelectonNext.png", {565 * rx + 1000, 630 * ry}, L);
    // The first page has nothing before it, so next starts enabled and previous disabled.
    // turnPage() keeps the pair in step with `pageIndex_` from here on.
    next_->setOpacity(kEnabled);
    next_->runAction(Sequence::create(DelayTime::create(2.0f), MoveTo::create(0.5f, layout::view(565, 630))));
    previous_ = layout::addSprite(this, "CharcterSelectonPrv.png", {65 * rx - 1000, 630 * ry}, L);
    previous_->setOpacity(kDisabled);
    previous_->runAction(
        Sequence::create(DelayTime::create(2.0f), MoveTo::create(0.5f, layout::view(65, 630))));

    sponsorButton_ = layout::addSponsorButton(this);
    moreGames_ = layout::addSprite(this, "more_games_button.png", layout::view(560, 60), L);
    moreGames_->runAction(layout::pulse(L, 0.9f * L));
    layout::addIconAd(this, layout::at(570, 1060) + Vec2(0, 220), layout::at(570, 1285), 0.9f);
    home_ = layout::addSprite(this, "HomeBtn.png", {65 * rx - 1000, 1040 * ry}, L);
    home_->runAction(Sequence::create(DelayTime::create(2.0f), MoveTo::create(0.5f, layout::view(65, 1040))));
    sparkle_ = layout::addParticles(this, "stepdoneparitcle.plist", layout::view(320, 568), L, 50, false);
    layout::addBottomBand(this, 1.0f);

    layout::listenTouches(this, [this](Touch* t) { onTouchBegan(t->getLocation()); });
    layout::enableTouches(true);
    return true;
}

void GirlSelection::onTouchBegan(const Vec2& touch) {
    if (layout::locked(background_)) return;
    // The buttons are children of this layer but the girls are children of the moving strip, so
    // the touch is needed in both spaces.
    const Vec2 at = convertToNodeSpace(touch);
    const Vec2 inStrip = strip_->convertToNodeSpace(touch);
    AudioEngine& audio = AudioEngine::instance();
    if (layout::hit(sponsorButton_, at)) {
        Analytics::logEvent("GirlSelectionYoutubeClick");
        AdSponsor::showVideoSponsorAds();
        audio.playEffect("chat.mp3");
    } else if (layout::hit(moreGames_, at)) {
        IsAdsPlay = true;
        audio.playEffect("bubble pop.mp3");
        Pellora::showMoreApps();
    } else if (layout::hit(home_, at)) {
        audio.playEffect("bubble pop.mp3");
        layout::enableTouches(false);
        unscheduleAllCallbacks();
        home_->runAction(layout::press(0.9f, 0.2f, 0.5f,
                                       [] { Director::instance().replaceScene(MainScreen::createScene()); }));
    } else if (next_->getOpacity() == kEnabled && layout::hit(next_, at)) {
        turnPage(+1, next_, 0.2f);
    } else if (previous_->getOpacity() == kEnabled && layout::hit(previous_, at)) {
        turnPage(-1, previous_, 0.1f);
    } else {
        // Reached only when no button took the touch, so a button lying over a girl wins.
        for (int k = 1; k <= 3; ++k) {
            if (layout::hit(girls_[k - 1], inStrip)) {
                chooseGirl(k);
                return;
            }
        }
    }
}

// Relies on the caller's opacity check to keep `pageIndex_` within 0 to 2: the arrow that would
// leave the range is disabled at each end, so no clamp is made here.
void GirlSelection::turnPage(int delta, Sprite* button, float pressHalf) {
    AudioEngine::instance().playEffect("bubble pop.mp3");
    layout::lockFor(background_, 1.0f);
    pageIndex_ += delta;
    // A step in one direction always makes the other one possible. From page 1, next leads to page
    // 2: previous is enabled and next, now at the end, is disabled.
    if (delta > 0) {
        previous_->setOpacity(kEnabled);
        if (pageIndex_ == 2) next_->setOpacity(kDisabled);
    } else {
        next_->setOpacity(kEnabled);
        if (pageIndex_ == 0) previous_->setOpacity(kDisabled);
    }
    // Paging moves by whole strip widths from 0: the design-frame offset of
    // the first slide-in is not kept.
    const float W = strip_->getContentSize().width;
    // The target comes from the page number and not from the strip's present x, so errors cannot
    // add up: page 2 is always at -2W.
    const Vec2 to(-W * static_cast<float>(pageIndex_), strip_->getPositionY());
    button->runAction(
        layout::press(0.9f, pressHalf, 0, [this, to] { strip_->runAction(MoveTo::create(0.5f, to)); }));
}

// `number` must be 1 to 3, as it indexes `girls_`. Touches go off at once, so a second tap cannot
// choose again during the press animation.
void GirlSelection::chooseGirl(int number) {
    layout::enableTouches(false);
    unscheduleAllCallbacks();
    AudioEngine::instance().playEffect("particle 1.mp3");
    layout::restartParticles(sparkle_);
    // Must be set before the map screen is created, which builds the file name of its walking
    // figure from it.
    GirlCharcterInt = number;
    girls_[number - 1]->runAction(layout::press(
        0.9f, 0.2f, 0.5f, [] { Director::instance().replaceScene(LevelScreen::createScene()); }));
}

} // namespace salon
