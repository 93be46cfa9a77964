/*
 * Builds a popup of one picture and four buttons over the current scene, and swaps the ads for as
 * long as it is open. Three of the buttons lead to a handler: Yes and No both clear `open_check`,
 * set the engine and the sound going again and take the rectangle banner down, and then either
 * replace the scene or move the popup away. The third opens the list of other apps and leaves the
 * popup as it is.
 */
#include "screens/Exit_PopUp_Ad_View.h"

#include "app/GameState.h"
#include "bridge/Analytics.h"
#include "bridge/Pellora.h"
#include "screens/ActivityScenes.h"
#include "screens/LevelScreen.h"
#include "screens/ScreenLayout.h"

#include "engine/audio/AudioEngine.h"
#include "engine/nodes/Button.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace salon {

using namespace engine;

namespace {

constexpr float kPopupZ = 50;
constexpr float kDrop = 90; // the popup's elements sit this much below their artwork places
const Vec2 kParked(10000, 10000);

} // namespace

RefPtr<Exit_PopUp_Ad_View> Exit_PopUp_Ad_View::create() {
    return createNode<Exit_PopUp_Ad_View>();
}

bool Exit_PopUp_Ad_View::init() {
    if (!Layer::init()) return false;
    open_check = 1;
    Pellora::hideIconAd();
    Pellora::hideBannerAds();
    Pellora::showRectangleBanner(1);
    Pellora::removePelloraRewardListener();

    const Size win = layout::window();
    const float fx = win.width / 768, fy = win.height / 1024;
    // Maps a place on a 768 x 1024 artwork to the window. The drop is taken off after scaling, so
    // it stays 90 units at any window size: in a window 1024 high, the Yes button's y of 170
    // becomes 80.
    auto art = [fx, fy](float x, float y) { return Vec2(x * fx, y * fy - kDrop); };

    // The backdrop only takes the touches that land on it.
    backdrop_ = addButton("exit_popup_tranperent_bg.png", {win.width / 2, win.height / 2}, true, nullptr);
    message_ = layout::addSprite(this, "all-changes-will-be-lost..png", art(382.999146f, 323.000122f), 1);
    message_->setScale(fx, fy);
    message_->setGlobalZOrder(kPopupZ);
    yes_ = addButton("yes.png", art(131.999313f, 170.000183f), true, &Exit_PopUp_Ad_View::Yes_touchEvent);
    no_ = addButton("no.png", art(635.999023f, 170.000183f), false, &Exit_PopUp_Ad_View::No_touchEvent);
    more_ = addButton("exit_moregames.png", art(386.999176f, 170.000183f), false,
                      &Exit_PopUp_Ad_View::More_touchEvent);

    // The layer's own listener only follows the touch; it does not swallow.
    layout::listenTouches(
        this, [](Touch*) {}, [](Touch*) {}, [](Touch*) {});
    layout::enableTouches(true);
    return true;
}

// A null handler gives a button that reacts to nothing, as the backdrop needs. The returned
// pointer stays valid because the layer holds the button as its child.
Button* Exit_PopUp_Ad_View::addButton(const std::string& picture, const Vec2& at, bool samePressed,
                                      void (Exit_PopUp_Ad_View::*handler)()) {
    auto button = Button::create(picture, samePressed ? picture : std::string());
    button->setPosition(at);
    // The pictures are the button's children: they carry the drawing order.
    button->setGlobalZOrder(kPopupZ);
    // A button may lack some of its three pictures, so each is checked before use.
    for (Sprite* look : {button->getNormalSprite(), button->getPressedSprite(), button->getDisabledSprite()})
        if (look) look->setGlobalZOrder(kPopupZ);
    button->addTouchEventListener([this, handler](Button*, Button::TouchEventType type) {
        if (handler && type == Button::TouchEventType::BEGAN) (this->*handler)();
    });
    addChild(button);
    return button.get();
}

// Effects are stopped before the later resume, so those paused with the activity do not carry on
// into the next scene.
void Exit_PopUp_Ad_View::Yes_touchEvent() {
    open_check = 0;
    AudioEngine& audio = AudioEngine::instance();
    audio.stopAllEffects();
    Director::instance().resume();
    Pellora::showInterstitialAds();
    Pellora::hideRectangleBanner();
    audio.resumeAllEffects();
    audio.resumeBackgroundMusic();
    // Leaving activity 3 builds its choice scene afresh and returns here, so the `ExitName` event
    // is logged only on the way to the map.
    if (WhichLevel == 3) {
        if (auto scene = createActivityScene(3)) Director::instance().replaceScene(scene);
        return;
    }
    Analytics::logEvent(ExitName);
    Director::instance().replaceScene(LevelScreen::createScene());
}

// Leaves the scene as it is and undoes the pause. The layer stays a child of its parent; only its
// five elements move, to (10000, 10000), where they no longer cover the activity or take its
// touches.
void Exit_PopUp_Ad_View::No_touchEvent() {
    open_check = 0;
    AudioEngine& audio = AudioEngine::instance();
    audio.resumeAllEffects();
    audio.resumeBackgroundMusic();
    Director::instance().resume();
    Pellora::showBannerAdsTop();
    Pellora::hideRectangleBanner();
    Pellora::hideIconAd();
    for (Node* element : {static_cast<Node*>(backdrop_), static_cast<Node*>(message_),
                          static_cast<Node*>(yes_), static_cast<Node*>(no_), static_cast<Node*>(more_)})
        element->setPosition(kParked);
}

void Exit_PopUp_Ad_View::More_touchEvent() {
    Pellora::showMoreApps();
}

} // namespace salon
