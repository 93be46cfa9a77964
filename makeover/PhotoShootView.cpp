/*
 * Runs the photo shoot as a timed script in which control passes between touches and action
 * callbacks. init() builds the layers from the bottom up and starts the first hint;
 * HintAnimation() arms the target of hintStep_, onTouchesBegan() picks the one target a touch may
 * trigger, and the sequence started there ends by calling the next stage. Node tags decide which
 * targets answer, and inputLock() keeps touches out while a sequence runs. The last sequence ends
 * in PhotoChapture().
 */
#include "makeover/PhotoShootView.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/Analytics.h"
#include "bridge/Pellora.h"
#include "frame/ActivityOpening.h"
#include "frame/SettingPanel.h"
#include "frame/Snapshot.h"
#include "makeover/DressedGirl.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/Touch.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <string_view>

namespace salon {

using engine::Vec2;

namespace {

// The two values read in opposite ways: a light answers unless its tag is kDone, while the
// backdrop button and the viewfinder frame answer only when it is.
constexpr int kOff = 0;   // a target the hint has armed
constexpr int kDone = 10; // lit, or (backdrop button, viewfinder) armed
const Vec2 kParked{100000, 100000};

struct LightPlace {
    Vec2 at;
    Vec2 beamAnchor;
    Vec2 beamAt; // in the light's own pixels; light 4's beam sits at its centre
};
// Indexed by light number, so entry 0 stays empty. Light 4 leaves beamAt empty too: its centre
// depends on the picture's size, which buildGameLayer() reads once the sprite exists.
constexpr std::array<LightPlace, PhotoShootView::kLights + 1> kLightPlaces{
    {{},
     {{720, 1020}, {0.85f, 0.85f}, {42, 52}},
     {{-70, 680}, {0.1f, 0.2f}, {417, 260}},
     {{620, 223}, {0.85f, 0.2f}, {26, 390}},
     {{114, 443}, {0.5f, 0.5f}, {}}}};

struct Hint {
    Vec2 hand;
    float delay;
};
// Indexed by hint step: 1 to 4 are the lights, 5 the backdrop button, 6 the viewfinder. The delay
// counts from the HintAnimation() call. Light 2, for example, is armed 0.8 s (lightUp) + 0.5 s =
// 1.3 s after the tap on light 1, when that tap's 1 s lock is over.
constexpr std::array<Hint, PhotoShootView::kViewfinderStep + 1> kHints{{{},
                                                                        {{558, 896}, 1.5f},
                                                                        {{124, 746}, 0.5f},
                                                                        {{620, 314}, 0.5f},
                                                                        {{61, 374}, 0.5f},
                                                                        {{337, 83}, 1.5f},
                                                                        {{317, 226}, 1.2f}}};

std::string numbered(std::string_view pattern, int n) {
    return keys::numbered(pattern, n);
}

void play(const char* sound) {
    engine::AudioEngine::instance().playEffect(sound);
}

// The studio's layers all stand where the design frame sits in the window.
engine::Node* addStudioLayer(engine::Node* parent, float scale) {
    auto layer = engine::Layer::create();
    layer->setScale(scale);
    layer->setPosition(GameLayerPositionX, GameLayerPositionY);
    parent->addChild(layer);
    return layer.get();
}

} // namespace

engine::RefPtr<engine::Scene> PhotoShootView::createScene() {
    return layout::sceneWith<PhotoShootView>();
}

bool PhotoShootView::init() {
    if (!engine::Layer::init()) return false;
    // A PhotoHair of 0 takes over HairStyleSelect, any other value is kept. This is settled before
    // the first girl is dressed below.
    if (PhotoHair == 0) PhotoHair = HairStyleSelect;
    panel_ = frame::openActivity(this, "PhotoShootView");
    buildStudio();
    buildViewfinder();
    // Needs buildViewfinder() first, because the lock hangs on its backdrop. The 1.2 s are over
    // before the first hint arms light 1 at 1.5 s.
    layout::lockFor(viewfinderBackdrop_, 1.2f);
    sparkle_ =
        layout::addParticles(this, "BgPartical.plist", layout::at(320, 568), layout::scale(), 0, false);
    buildGameLayer();

    done_ = layout::addSprite(this, "CommonDoneButton.png", layout::view(590, 1046), 1, 20);
    done_->setVisible(false);
    // The pulse runs from the start on the hidden button, so changeBackdrop() only has to show it.
    done_->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::EaseBackIn::create(engine::ScaleTo::create(0.5f, 0.9f)),
                                 engine::ScaleTo::create(0.3f, 1.0f))));
    layout::addBottomBand(this, 1.0f);

    // The first hint uses hand_ and lights_, so it must come after buildGameLayer().
    hintStep_ = 1;
    HintAnimation();
    layout::listenTouches(this, [this](engine::Touch* touch) { onTouchesBegan(touch); });
    layout::enableTouches(true);
    return true;
}

void PhotoShootView::buildStudio() {
    studio_ = addStudioLayer(this, layout::scale());
    studioBackdrop_ = layout::addSprite(studio_, "PhotoShoot_Bg_11.png", {320, 568}, 1);
    studioGirl_ = addGirl(studio_, 0);
    // Until Done the game layer shows its own girl. Afterwards this one is the girl in the photo,
    // since photoShot() hides the clipping node and the girl in it.
    studioGirl_->setVisible(false);
}

void PhotoShootView::buildViewfinder() {
    const float L = layout::scale();
    viewfinder_ = addStudioLayer(this, 0.36f * L);
    // Replaces the position addStudioLayer() gave, keeping the miniature low until cameraStep()
    // slides it up.
    viewfinder_->setPosition(layout::at(-10, -920));
    viewfinderBackdrop_ = layout::addSprite(viewfinder_, "PhotoShoot_Bg_11.png", layout::at(320, 568), 1);
    addGirl(viewfinder_, 2);
}

void PhotoShootView::buildGameLayer() {
    const float L = layout::scale();
    game_ = addStudioLayer(this, L);
    girl_ = addGirl(game_, 5);
    stand_ = layout::addSprite(game_, "PhotoSootFox_4Stand.png", {-19, 255}, 1, 5);
    for (int i = 1; i <= kLights; ++i) {
        const LightPlace& place = kLightPlaces[static_cast<std::size_t>(i)];
        engine::Sprite* light = layout::addSprite(game_, numbered("PhotoSootFox_%d.png", i), place.at, L, 5);
        // Starting as kDone keeps the light deaf to touches until its hint sets kOff.
        light->setTag(kDone);
        const engine::Size size = light->getContentSize();
        const Vec2 beamAt = i == 4 ? Vec2{size.width / 2, size.height / 2} : place.beamAt;
        engine::Sprite* beam =
            layout::addSprite(light, numbered("PhotoSootLigth_%d.png", i), beamAt, 1, i == 4 ? 1 : -1);
        beam->setAnchorPoint(place.beamAnchor);
        // Beams 1 to 3 start without height and unfold in lightUp(); beam 4 is at full scale
        // already and simply appears.
        beam->setScaleY(i == 4 ? 1.0f : 0.0f);
        beam->setVisible(false);
        lights_[static_cast<std::size_t>(i)] = light;
        beams_[static_cast<std::size_t>(i)] = beam;
    }
    // Waits 1000 units to the right of its place. It carries the armed tag from the start, so
    // before step 5 only its position keeps it out of reach.
    backdropButton_ = layout::addSprite(game_, "PhotoShootBgBtn.png", {320 + 1000, 100}, L, 5);
    backdropButton_->setTag(kDone);
    // Serves as the touch target of the viewfinder and is never shown; MaskSprite() cuts its hole
    // with the same picture.
    frame_ = layout::addSprite(game_, "CamaraPhotosize.png", {302, 260}, L, -10);
    frame_->setVisible(false);
    camera_ = layout::addSprite(game_, "PhotoShootCamera.png", {320, -500}, L, 5);
    camera_->setTag(kDone);
    hand_ = layout::addSprite(game_, "head_move.png", kParked, 1, 10);
    hand_->setVisible(false);
    flash_ = layout::addSprite(game_, "PhotoShoot_Camera_Flash.png", {320, 568}, 2 * L, 20);
    flash_->setOpacity(0);
}

// The studio, the miniature, the game layer and later the clipping node each get a body of their
// own from here, placed and dressed alike, so that one can stand in for another.
engine::Sprite* PhotoShootView::addGirl(engine::Node* parent, int z) {
    auto body = engine::Sprite::create(numbered("DressupCharcter_%d.png", GirlCharcterInt));
    body->setPosition(layout::at(313, 610));
    body->setScale(0.5f * layout::scale());
    parent->addChild(body, z);
    AddCharcter(body.get());
    return body.get();
}

void PhotoShootView::AddCharcter(engine::Sprite* sprite) {
    makeover::dressGirl(sprite, makeover::GirlLook::photo());
}

// Every lock and the check in onTouchesBegan() must use the same node. The viewfinder's backdrop
// fits because it is never replaced, only given new textures.
engine::Node* PhotoShootView::inputLock() const {
    return viewfinderBackdrop_;
}

engine::Sprite* PhotoShootView::light(int i) const {
    return i >= 1 && i <= kLights ? lights_[static_cast<std::size_t>(i)] : nullptr;
}

engine::Sprite* PhotoShootView::beam(int i) const {
    return i >= 1 && i <= kLights ? beams_[static_cast<std::size_t>(i)] : nullptr;
}

// --- hints ---------------------------------------------------------------

void PhotoShootView::HintAnimation() {
    if (hintStep_ < 1 || hintStep_ > kViewfinderStep) return;
    const Hint& hint = kHints[static_cast<std::size_t>(hintStep_)];
    // Copied, because arm runs after the delay and must arm the target this call was made for.
    const int step = hintStep_;
    hand_->stopAllActions();
    hand_->setPosition(hint.hand);
    auto arm = [this, step] {
        if (step <= kLights)
            lights_[static_cast<std::size_t>(step)]->setTag(kOff);
        else if (step == 5)
            backdropButton_->setTag(kDone);
        else
            frame_->setTag(kDone);
        auto tapping = engine::Animation::create({"head_click1.png", "head_click2.png"}, 1.0f);
        hand_->runAction(engine::RepeatForever::create(engine::Animate::create(tapping)));
    };
    hand_->runAction(engine::Sequence::create(engine::DelayTime::create(hint.delay), engine::Show::create(),
                                              engine::CallFunc::create(arm)));
    // The button waits 1.0 s and slides for 0.5 s, so it is in place at 1.5 s, just when the hand
    // appears on it.
    if (step == 5) {
        backdropButton_->runAction(
            engine::Sequence::create(engine::DelayTime::create(1.0f),
                                     engine::CallFunc::create([] { play("Tool Entry & Exit 1.mp3"); }),
                                     engine::MoveTo::create(0.5f, {320, 100})));
    }
}

// The arming is part of the hand's own sequence, so a call before the delay has passed also
// cancels the arming.
void PhotoShootView::stopHint() {
    hand_->stopAllActions();
    hand_->setVisible(false);
}

// --- touches -------------------------------------------------------------

void PhotoShootView::onTouchesBegan(engine::Touch* touch) {
    if (layout::locked(inputLock())) return;
    const Vec2 world = touch->getLocation();
    // The targets live in two spaces: Done is a child of the view, the others are children of the
    // scaled game layer. Testing one in the other's space would miss it.
    const Vec2 inGame = game_->convertToNodeSpace(world);
    const Vec2 inScene = convertToNodeSpace(world);

    // The tag stays kDone, so the button can be tapped again and again, one backdrop further each
    // time, until cameraStep() moves it away.
    if (backdropButton_->getTag() == kDone && layout::hit(backdropButton_, inGame)) {
        stopHint();
        layout::lockFor(inputLock(), 1.0f);
        play("FruteTap.mp3");
        backdropButton_->stopAllActions();
        backdropButton_->runAction(layout::press(0.9f, 0.2f, 0, [this] { changeBackdrop(); }));
        return;
    }
    // cameraStep() runs 0.4 s after the tap and the backdrop button then leaves in 0.3 s. That
    // makes 0.7 s, inside the 1 s lock, so the backdrop cannot change once the camera comes in.
    if (done_->isVisible() && layout::hit(done_, inScene)) {
        stopHint();
        layout::lockFor(inputLock(), 1.0f);
        play("FruteTap.mp3");
        done_->stopAllActions();
        // The pulse may have been stopped at any size, so the press starts from a known scale.
        done_->setScale(1);
        done_->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 0.9f),
                                                  engine::ScaleTo::create(0.2f, 1.0f), engine::Hide::create(),
                                                  engine::CallFunc::create([this] { cameraStep(); })));
        return;
    }
    if (frame_->getTag() == kDone && layout::hit(frame_, inGame)) {
        // One photo: the frame is disarmed at once, so a tap after the lock
        // neither photographs again nor completes the activity twice.
        frame_->setTag(kOff);
        stopHint();
        frame_->stopAllActions();
        frame_->setScale(layout::scale());
        play("FruteTap.mp3");
        layout::lockFor(inputLock(), 3.0f);
        const float sx = layout::baseX(), sy = layout::baseY();
        // The steps take 0.2 + 2.1 + 0.2 + 0.2 = 2.7 s, within the 3 s lock. The 2.1 s wait covers
        // the 2 s of focus(), so the flash fires after both zooms; lengthen one and the others
        // must follow.
        frame_->runAction(engine::Sequence::create(
            engine::ScaleTo::create(0.2f, 0.9f * sx, sy), engine::CallFunc::create([this] { focus(); }),
            engine::DelayTime::create(2.1f), engine::CallFunc::create([this] { flashOnce(); }),
            engine::ScaleTo::create(0.2f, sx, 0.9f * sy), engine::ScaleTo::create(0.2f, sx, sy),
            engine::CallFunc::create([this] { PhotoChapture(); })));
        return;
    }
    for (int i = 1; i <= kLights; ++i) {
        engine::Sprite* light = lights_[static_cast<std::size_t>(i)];
        // Unarmed and lit lights both carry kDone, so this one test keeps the order of the script
        // and stops a light from being lit twice.
        if (light->getTag() == kDone || !layout::hit(light, inGame)) continue;
        lightUp(i);
        return;
    }
}

void PhotoShootView::lightUp(int i) {
    stopHint();
    currentLight_ = i;
    engine::Sprite* light = lights_[static_cast<std::size_t>(i)];
    engine::Sprite* beam = beams_[static_cast<std::size_t>(i)];
    light->setTag(kDone);
    layout::lockFor(inputLock(), 1.0f);
    play("LigthSoundEffect.mp3");
    // The beam opens in 0.3 s and the next hint starts 0.5 s later. After light 4 the step becomes
    // 5, which brings in the backdrop button.
    light->runAction(engine::Sequence::create(engine::CallFunc::create([beam] {
                                                  beam->setVisible(true);
                                                  beam->runAction(engine::ScaleTo::create(0.3f, 1.0f));
                                              }),
                                              engine::DelayTime::create(0.3f + 0.5f),
                                              engine::CallFunc::create([this] {
                                                  ++hintStep_;
                                                  HintAnimation();
                                              })));
}

void PhotoShootView::changeBackdrop() {
    // Starts at 0 while picture 11 is showing, so the first tap gives 0 % 11 + 1 = 1. Later 10
    // leads to 11, and 11 to 11 % 11 + 1 = 1 again.
    backdrop_ = backdrop_ % kBackdrops + 1;
    const std::string file = numbered("PhotoShoot_Bg_%d.png", backdrop_);
    studioBackdrop_->setTexture(file);
    // The miniature must change with the studio, or the camera's screen would show another
    // backdrop than the photo.
    viewfinderBackdrop_->setTexture(file);
    layout::restartParticles(sparkle_);
    play("particle 1.mp3");
    if (panel_) panel_->play_vocal();
    done_->setVisible(true);
}

// --- camera and photo ----------------------------------------------------

void PhotoShootView::cameraStep() {
    studioGirl_->setVisible(true);
    // The girl moves into the clipping node, which gets one made for it.
    if (girl_ && girl_->getParent() == game_) girl_->removeFromParent();
    // Removal may have destroyed the girl, so the pointer is cleared until MaskSprite() sets it to
    // the new one.
    girl_ = nullptr;
    backdropButton_->runAction(engine::MoveBy::create(0.3f, {1000, 0}));
    MaskSprite(numbered("PhotoShoot_Bg_%d.png", backdrop_), {320, 568});
    play("Tool Entry & Exit 1.mp3");
    camera_->runAction(engine::MoveTo::create(0.5f, {320, 68}));
    // Takes the same 0.5 s as the camera, so the picture arrives together with the screen it
    // appears in.
    viewfinder_->runAction(
        engine::MoveTo::create(0.5f, {0.36f * GameLayerPositionX - 10, 0.36f * GameLayerPositionY - 420}));
    // Set outright rather than counted up, because changing the backdrop, however often, leaves
    // the step at 5.
    hintStep_ = kViewfinderStep;
    HintAnimation();
}

void PhotoShootView::MaskSprite(const std::string& backdrop, const Vec2& position) {
    const float L = layout::scale();
    auto stencil = engine::Sprite::create("CamaraPhotosize.png");
    stencil->setPosition(layout::at(303, 260));
    stencil->setScale(L);
    // The old node takes its girl with it, so a repeated call replaces the mask instead of
    // stacking a second one.
    if (clipping_) clipping_->removeFromParent();
    auto clip = engine::ClippingNode::create(stencil.get());
    // The game layer is drawn over the viewfinder layer. Without the inversion the full-size
    // backdrop would cover the miniature instead of leaving a hole for it.
    clip->setInverted(true);
    clip->setAlphaThreshold(0);
    layout::addSprite(clip.get(), backdrop, position, 1);
    girl_ = addGirl(clip.get(), 0);
    game_->addChild(clip);
    clipping_ = clip.get();
}

// Each round grows the miniature from 0.36 to 0.46 and back in 1 s, ending at the scale
// buildViewfinder() gave it. The sound sits in the Spawn, so it starts with the shrinking half.
void PhotoShootView::focus() {
    const float L = layout::scale();
    viewfinder_->runAction(engine::Repeat::create(
        engine::Sequence::create(
            engine::ScaleTo::create(0.5f, 0.46f * L),
            engine::Spawn::create(engine::ScaleTo::create(0.5f, 0.36f * L),
                                  engine::CallFunc::create([] { play("CamaraFocus.mp3"); }))),
        2));
}

void PhotoShootView::flashOnce() {
    play("CamaraTap.mp3");
    flash_->setOpacity(255);
    flash_->runAction(engine::FadeTo::create(1.0f, 0));
}

// The Done button and the sparkle belong to the view, not to either layer, so they need no entry
// here. Nor does the backdrop button: cameraStep() has sent it back to x 1320, beyond the 640 wide
// picture.
Snapshot PhotoShootView::photoShot() const {
    Snapshot shot{"GirlPhotoFrame.png",
                  {640, 1136},
                  {{studio_, {}}, {game_, {}}},
                  {stand_, camera_, viewfinder_, flash_, hand_}};
    for (int i = 1; i <= kLights; ++i)
        shot.hidden.push_back(lights_[static_cast<std::size_t>(i)]);
    // The clipping node repeats the studio's backdrop and girl over them, in
    // the same place: the photo is the same without drawing them twice.
    shot.hidden.push_back(clipping_);
    return shot;
}

void PhotoShootView::PhotoChapture() {
    // Makes a second call do nothing, whoever makes it; the frame's tag covers only taps.
    if (photoTaken_) return;
    photoTaken_ = true;
    if (panel_) panel_->HideSettingPanel();
    // A picture that cannot be saved is reported by the helper; the chain goes on.
    (void)takeSnapshot(photoShot());
    if (panel_) panel_->EnableNextButton();
}

} // namespace salon
