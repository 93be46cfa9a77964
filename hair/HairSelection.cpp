/*
 * Shows the hairstyle cards as two piles and lets the player move them between the piles, then
 * pick one. shown_ is the number of cards in the upper pile: cards 1 to shown_ lie there with the
 * highest on top, the rest lie below with the lowest on top. The up and down buttons change shown_
 * by one and send the matching card across; when it lands, the top upper card becomes the
 * selectable one. Tapping that card either opens the video popup, if it is locked, or stores the
 * style and goes on to the styling scene.
 */
#include "hair/HairSelection.h"

#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "frame/ActivityOpening.h"
#include "frame/SettingPanel.h"
#include "hair/HairTools.h"
#include "screens/ActivityScenes.h"
#include "screens/LevelScreen.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/input/Touch.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace salon {

using engine::Vec2;

namespace {

// Rest rotations of the cards, indexed by style from 1.
constexpr std::array<float, HairSelection::kStyles> kTilts{0, 5, -5, 8, -8, 10};
// Takes 1 to 6 without a check. A card uses tilt(n) in the lower pile and tilt(7 - n) in the
// upper, so card 1 lies straight below and card 6 straight above.
float tilt(int n) {
    return kTilts[static_cast<std::size_t>(n - 1)];
}

const Vec2 kOffScreen{1000, 0};

// The press feedback of a button or a card, then `then` after `wait`.
engine::RefPtr<engine::FiniteTimeAction> pressed(float wait, std::function<void()> then) {
    return layout::press(0.9f, 0.2f, wait, std::move(then));
}

} // namespace

engine::RefPtr<engine::Scene> HairSelection::createScene() {
    return layout::sceneWith<HairSelection>();
}

HairSelection::HairSelection() = default;
HairSelection::~HairSelection() = default;

bool HairSelection::init() {
    if (!engine::Layer::init()) return false;
    // The choice has no exit or next event of its own in the analytics plan;
    // they are named like the other activities', after its class.
    panel_ = frame::openActivity(this, {"HairSelection", "HairSelectionScreen", "HairSelectionScreen",
                                        "HairSelectionExit", "HairSelectionNext"});
    if (panel_) panel_->HideSettingPanel();
    const float L = layout::scale();
    bg_ = layout::addSprite(this, "HairSelection_Bg.png", layout::view(320, 568), L);
    // The touch handlers ignore input for as long as bg_ is locked, so this holds off taps at the
    // opening of the scene.
    layout::lockFor(bg_, 1.2f);

    auto layer = engine::Layer::create();
    layer->setPosition(GameLayerPositionX, GameLayerPositionY);
    addChild(layer);
    cardLayer_ = layer.get();
    // Both slots must be set before buildCards(), which places cards on them, and buildCards()
    // must precede buildButtons(), which reads shown_ to decide which arrows appear.
    lower_ = layout::at(315, 290);
    upper_ = layout::at(315, 755);
    buildCards();
    buildButtons();
    layout::addBottomBand(this, 1);

    layout::listenTouches(
        this, [this](engine::Touch* t) { onTouchBegan(t); }, [this](engine::Touch* t) { onTouchMoved(t); },
        [this](engine::Touch* t) { onTouchEnded(t); });
    layout::enableTouches(true);
    return true;
}

void HairSelection::buildCards() {
    const float L = layout::scale();
    for (int n = 1; n <= kStyles; ++n) {
        // With LevelHairSelect 2, cards 1 and 2 go up at z 1 and 2, and cards 3 to 6 stay down at
        // z 4 to 1, leaving 2 and 3 on top of their piles.
        const bool lower = n > LevelHairSelect;
        engine::Sprite* card = layout::addSprite(cardLayer_, hair::numbered("HairSelectionIcon_%d.png", n),
                                                 lower ? lower_ : upper_, L, lower ? 7 - n : n);
        card->setRotation(lower ? tilt(n) : tilt(7 - n));
        cards_[static_cast<std::size_t>(n - 1)] = card;

        const engine::Size size = card->getContentSize();
        // The lock marks are children of the card, so this centre is in the card's own space and
        // they travel and turn with it.
        const Vec2 middle(size.width / 2, size.height / 2);
        Lock& lock = locks_[static_cast<std::size_t>(n - 1)];
        lock.shade = layout::addSprite(card, "Lock_BlackPart.png", middle, 1);
        lock.ring = layout::addSprite(card, "Lock_Back.png", middle, 1);
        lock.padlock = layout::addSprite(card, "Lock_1.png", middle, 1);
        lock.ring->runAction(engine::RepeatForever::create(engine::RotateTo::create(2.0f, 720)));
        // The marks' visibility is the lock state itself: isLocked() reads it back, so hiding them
        // after a reward unlocks the card without rebuilding the scene.
        const bool shown =
            LockManage && !NativeBridge::GetUserDefaultBool(keys::numbered(keys::HairStyle, n));
        for (engine::Node* mark : styleLockMarks(n))
            mark->setVisible(shown);
    }
    // Kept within 0 to 6 because the arrows and moveCard() derive card numbers from it.
    shown_ = std::clamp(LevelHairSelect, 0, kStyles);

    marker_ = layout::addSprite(cardLayer_, "HairSelect_Right.png", layout::at(550, 940), L, 20);
    marker_->setVisible(false);
    marker_->runAction(layout::pulse(0.9f * L, L));
    particle_ = static_cast<engine::ParticleSystem*>(
        layout::addParticles(cardLayer_, "stepdoneparitcle.plist", upper_, L, 50, false));
}

void HairSelection::buildButtons() {
    const float L = layout::scale();
    layout::addSprite(this, "HairSelection_Bg_Up.png", layout::view(320, 568), L);
    // The button waits 2 s off screen and slides for 0.5 s, so it rests in place 2.5 s after the
    // start.
    auto flyIn = [](engine::Sprite* button, const Vec2& rest) {
        button->runAction(
            engine::Sequence::create(engine::DelayTime::create(2.0f), engine::MoveTo::create(0.5f, rest)));
    };
    const Vec2 upAt = layout::view(570, 595), downAt = layout::view(570, 460),
               backAt = layout::view(65, 1040);
    up_ = layout::addSprite(this, "HairSelection_UpBtn.png", upAt + kOffScreen, L);
    // Opacity doubles as the enabled flag: onTouchBegan() accepts an arrow only at 255. With all
    // six cards up there is none left to raise.
    up_->setOpacity(shown_ == kStyles ? 0 : 255);
    flyIn(up_, upAt);
    down_ = layout::addSprite(this, "HairSelection_DownBtn.png", downAt + kOffScreen, L);
    down_->setOpacity(shown_ == 0 ? 0 : 255);
    flyIn(down_, downAt);
    back_ = layout::addSprite(this, "PreviewBtn.png", backAt - kOffScreen, L);
    flyIn(back_, backAt);
}

// --- accessors ---------------------------------------------------------------

engine::Sprite* HairSelection::card(int style) const {
    return style >= 1 && style <= kStyles ? cards_[static_cast<std::size_t>(style - 1)] : nullptr;
}

std::array<engine::Node*, 3> HairSelection::styleLockMarks(int style) const {
    if (style < 1 || style > kStyles) return {};
    const Lock& lock = locks_[static_cast<std::size_t>(style - 1)];
    return {lock.shade, lock.padlock, lock.ring};
}

// The range test comes first and guards the array index; a style outside 1 to 6 counts as
// unlocked.
bool HairSelection::isLocked(int style) const {
    return style >= 1 && style <= kStyles && locks_[static_cast<std::size_t>(style - 1)].shade->isVisible();
}

// --- touches -----------------------------------------------------------------

void HairSelection::onTouchBegan(engine::Touch* touch) {
    if (layout::locked(bg_)) return;
    touch_ = convertToNodeSpace(touch->getLocation());
    // The card layer has its own offset, so cards are tested against this point and buttons
    // against touch_.
    cardTouch_ = cardLayer_->convertToNodeSpace(touch->getLocation());
    if (isPlayAreaPopupOpen) return;
    if (layout::hit(back_, touch_)) {
        goBack();
    } else if (up_->getOpacity() == 255 && layout::hit(up_, touch_)) {
        pressUp();
    } else if (down_->getOpacity() == 255 && layout::hit(down_, touch_)) {
        pressDown();
    } else {
        // Reached only when no button took the touch, so a button lying over a card wins.
        for (int n = 1; n <= kStyles; ++n) {
            engine::Sprite* c = card(n);
            if (c->getTag() != kSelectable || !c->containsPoint(cardTouch_)) continue;
            tapCard(n);
            break;
        }
    }
}

void HairSelection::onTouchMoved(engine::Touch* touch) {
    if (!layout::locked(bg_)) touch_ = convertToNodeSpace(touch->getLocation());
}

void HairSelection::onTouchEnded(engine::Touch* touch) {
    if (!layout::locked(bg_)) touch_ = convertToNodeSpace(touch->getLocation());
}

void HairSelection::goBack() {
    hair::playEffect("bubble pop.mp3");
    // Input stays off through the 0.5 s wait, so nothing else can be pressed before the scene is
    // replaced.
    layout::enableTouches(false);
    unscheduleAllCallbacks();
    back_->runAction(
        pressed(0.5f, [] { engine::Director::instance().replaceScene(LevelScreen::createScene()); }));
}

void HairSelection::pressUp() {
    hair::playEffect("bubble pop.mp3");
    layout::lockFor(bg_, 1.0f);
    // Counted first, so shown_ now names the card to raise: from 2 it becomes 3, and card 3 goes
    // up to z 3 with tilt(4) = 8, the same values buildCards() gives it.
    ++shown_;
    down_->setOpacity(255);
    marker_->setVisible(true);
    if (shown_ == kStyles) up_->setOpacity(0);
    const int k = shown_;
    up_->runAction(pressed(0, [this, k] { moveCard(k, upper_, k, tilt(7 - k)); }));
}

void HairSelection::pressDown() {
    hair::playEffect("bubble pop.mp3");
    layout::lockFor(bg_, 1.0f);
    up_->setOpacity(255);
    --shown_;
    if (shown_ == 0) {
        marker_->setVisible(false);
        down_->setOpacity(0);
    }
    // The card leaving the upper pile is one above the new count: from 3, shown_ becomes 2 and
    // card 3 goes down to z 4 with tilt(3) = -5.
    const int k = shown_ + 1;
    down_->runAction(pressed(0, [this, k] { moveCard(k, lower_, 7 - k, tilt(k)); }));
}

void HairSelection::moveCard(int k, const Vec2& slot, int z, float rest) {
    engine::Sprite* c = card(k);
    // Above the resting orders 1 to 6, so the card passes over both piles; the final callback
    // gives it its place in the new one.
    c->setLocalZOrder(10);
    c->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(0.5f, slot), engine::RotateTo::create(0.5f, 720)),
        engine::RotateTo::create(0, 720), engine::CallFunc::create([this, c, z, rest] {
            c->setLocalZOrder(z);
            c->setRotation(rest);
            markSelectable();
        })));
}

// At most one card, the top of the upper pile, carries the tag; with shown_ at 0 none does.
void HairSelection::markSelectable() {
    for (int n = 1; n <= kStyles; ++n)
        card(n)->setTag(n == shown_ ? kSelectable : 0);
}

void HairSelection::tapCard(int style) {
    engine::Sprite* c = card(style);
    if (isLocked(style)) {
        // Records which style the video is for before the popup opens.
        HairVideoSelect = style;
        // Held until the popup is up, so a second tap can neither open it
        // twice nor switch the style it unlocks.
        layout::lockFor(bg_, 1.0f);
        c->runAction(pressed(0.5f, [this] {
            if (panel_) panel_->Video_Popup();
        }));
        return;
    }
    layout::enableTouches(false);
    unscheduleAllCallbacks();
    hair::playEffect("particle 1.mp3");
    particle_->resetSystem();
    // Both are stored before the next scene is created in the callback. buildCards() reads
    // LevelHairSelect, so on a later visit the chosen card tops the upper pile.
    HairStyleSelect = style;
    LevelHairSelect = style;
    c->runAction(pressed(0.5f, [] { engine::Director::instance().replaceScene(createHairStyleScene()); }));
}

} // namespace salon
