// The two pin sets and the photo: a popup of pin designs (some locked behind
// a rewarded video), a dish of the chosen design's pins beside the head, pins
// dragged onto their marked places, and the finished hair photographed for
// the later scenes.
#include "hair/HairStyle.h"

#include "app/GameState.h"
#include "frame/FrameLayout.h"
#include "frame/Snapshot.h"
#include "hair/HairTools.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace salon {

using engine::Vec2;
using namespace hair;

namespace {

constexpr std::array<Vec2, 2> kDishSlots1{{{445, 270}, {495, 220}}};
// `design` must be at least 1, as 0 would give index -1; `DishCreate` returns early when no design
// is chosen. Design 11 uses `kClusterSlots` instead, so the last row serves 12. Example: design 7
// takes `slots[3]`, with its pins at (440, 275) and (540, 220).
const std::array<Vec2, 2>& dishSlots2(int design) {
    static constexpr std::array<std::array<Vec2, 2>, 5> slots{{
        {{{410, 250}, {515, 245}}}, // 1
        {{{410, 250}, {545, 240}}}, // 2
        {{{425, 250}, {535, 245}}}, // 3, 4
        {{{440, 275}, {540, 220}}}, // 5 .. 10
        {{{455, 260}, {540, 220}}}, // 12
    }};
    if (design <= 2) return slots[static_cast<std::size_t>(design - 1)];
    if (design <= 4) return slots[2];
    if (design <= 10) return slots[3];
    return slots[4];
}
constexpr std::array<Vec2, 5> kClusterSlots{{{475, 295}, {405, 250}, {530, 250}, {440, 205}, {525, 205}}};

// The pattern must hold exactly two %d. A name longer than 95 characters is cut short rather than
// written past the buffer.
std::string name(const char* pattern, int a, int b) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}
std::string name(const char* pattern, int a, int b, int c) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return buffer;
}

constexpr int kPlaced = 10; // tag of a pin standing on its target

} // namespace

engine::Sprite* HairStyle::designBox(int design) const {
    return design >= 1 && design <= static_cast<int>(boxes_.size())
               ? boxes_[static_cast<std::size_t>(design - 1)]
               : nullptr;
}
engine::Sprite* HairStyle::designBadge(int design) const {
    return design >= 1 && design <= static_cast<int>(designBadges_.size())
               ? designBadges_[static_cast<std::size_t>(design - 1)]
               : nullptr;
}
engine::Sprite* HairStyle::dishPin(int index) const {
    return index >= 0 && index < static_cast<int>(dishPins_.size())
               ? dishPins_[static_cast<std::size_t>(index)]
               : nullptr;
}
engine::Sprite* HairStyle::pinTarget(int set, int pin) const {
    const auto& list = targets_[set == 2 ? 1 : 0];
    return pin >= 1 && pin <= static_cast<int>(list.size()) ? list[static_cast<std::size_t>(pin - 1)]
                                                            : nullptr;
}
engine::Sprite* HairStyle::pinSprite(int set, int pin) const {
    const auto& list = pinSprites_[set == 2 ? 1 : 0];
    return pin >= 1 && pin <= static_cast<int>(list.size()) ? list[static_cast<std::size_t>(pin - 1)]
                                                            : nullptr;
}

// --- popup -------------------------------------------------------------------------

void HairStyle::HairPinPopupCreate() {
    // The local flag steers this scene's touches, while the shared one can be seen outside it. The
    // count of placed pins restarts because confirming a design builds a new dish.
    popupOpen_ = true;
    isPlayAreaPopupOpen = true;
    pinsPlaced_ = 0;
    done_->setVisible(false);
    // `closePinPopup` only shrinks the popup to nothing, so the old one is still a child here and
    // has to be removed before another is built.
    if (pinPopup_) {
        // The badges of the old popup go with it: forget them before they do.
        locks_.setBadges(kPinCategory1, {});
        locks_.setBadges(kPinCategory2, {});
        pinPopup_->removeFromParent();
        pinPopup_ = nullptr;
        ok_ = nullptr;
    }
    if (dim_) {
        dim_->removeFromParent();
        dim_ = nullptr;
    }
    boxes_.clear();
    designBadges_.clear();
    runAction(engine::Sequence::create(engine::DelayTime::create(0.3f), engine::CallFunc::create([] {
                                           playEffect("pop up Window open.mp3");
                                       })));

    const float L = layout::scale();
    auto dim = engine::LayerColor::create({10, 10, 10, 210});
    dim->setScale(1.2f * L);
    addChild(dim, 100);
    dim_ = dim.get();
    auto popup = engine::Layer::create();
    popup->setPosition(GameLayerPositionX, GameLayerPositionY);
    popup->setScale(0);
    addChild(popup, 100);
    pinPopup_ = popup.get();
    layout::addSprite(pinPopup_, "HairPinPopup.png", layout::at(320, 568), L);

    // `set_` decides the whole opening: set 1 means category 3, tool 11 and 10 designs; set 2
    // means category 4, tool 12 and 12 designs. The tool's icon stays hidden until `dragPin`
    // places the last pin.
    const int category = set_ == 1 ? kPinCategory1 : kPinCategory2;
    tool(set_ == 1 ? 11 : 12)->setVisible(false);
    rewardCategory_ = category;
    designCount_ = set_ == 1 ? 10 : 12;
    const int chosen = chosenDesign(set_);

    // Boxes fill rows of three. With a box 160 wide, for example, x runs 135, 318, 501, then goes
    // back to 135 while y drops by the box height plus 40. Ten designs leave one box in the fourth
    // row; twelve fill it.
    int x = 135, y = 830;
    const float badgeScale = frame::panelScale();
    for (int n = 1; n <= designCount_; ++n) {
        engine::Sprite* box =
            layout::addSprite(pinPopup_, n == chosen ? "HairPinPopupBox_1.png" : "HairPinPopupBox.png",
                              layout::at(static_cast<float>(x), static_cast<float>(y)), 0);
        const engine::Size boxSize = box->getContentSize();
        engine::Sprite* picture = layout::addSprite(box, name("HairPinInPoup_%d_%d.png", set_, n),
                                                    {boxSize.width / 2, boxSize.height / 2}, 1);
        const engine::Size pictureSize = picture->getContentSize();
        engine::Sprite* badge = layout::addSprite(
            picture, "BA_video_bt.png", {pictureSize.width / 2, pictureSize.height / 2}, badgeScale);
        badge->setVisible(false);
        if (n <= 2) badge->setPosition(layout::at(2000, 2000));
        // Each box waits 0.2 seconds longer than the one before: box 1 starts to grow after 0.7
        // seconds, box 10 after 2.5 and box 12 after 2.9.
        box->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.2f * static_cast<float>(n) + 0.5f),
            engine::Spawn::create(engine::ScaleTo::create(0.2f, L),
                                  engine::CallFunc::create([] { playEffect("Panel Entry.mp3"); }))));
        boxes_.push_back(box);
        designBadges_.push_back(badge);
        x = static_cast<int>(static_cast<float>(x) + boxSize.width + 23);
        if (n % 3 == 0) {
            x = 135;
            y = static_cast<int>(static_cast<float>(y) - (boxSize.height + 40));
        }
    }
    // The badges of this opening are the category's badges from now on.
    locks_.setBadges(category, {designBadges_.begin(), designBadges_.end()});
    // Must follow `setBadges`, so that it works on the new badges. The first two are hidden again
    // afterwards because `pinPopupTouch` takes a visible badge as locked, wherever it is parked.
    locks_.ThumbEnteryEffect(category);
    for (int n = 1; n <= 2; ++n)
        designBadges_[static_cast<std::size_t>(n - 1)]->setVisible(false);

    ok_ = layout::addSprite(pinPopup_, "HairPinPopupBtn.png", layout::at(595, 960), L);
    // A set opened again already has its design: it can be confirmed as it is.
    ok_->setVisible(chosen != 0);
    ok_->runAction(layout::pulse(0.9f * L, L));
    layout::lockFor(bg_, 3.0f);
    pinPopup_->runAction(engine::EaseElasticInOut::create(engine::ScaleTo::create(0.5f, L), 0.3f));
}

void HairStyle::pinPopupTouch(const Points& p) {
    if (!pinPopup_) return;
    // The popup has its own position and scale, so the point goes through world space to be
    // compared with its children.
    const Vec2 at = pinPopup_->convertToNodeSpace(convertToWorldSpace(p.scene));
    const float L = layout::scale();
    if (ok_ && ok_->isVisible() && ok_->containsPoint(at)) {
        layout::lockFor(bg_, 0.5f);
        playEffect("click_btn.mp3");
        ok_->stopAllActions();
        ok_->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 0.9f * L),
                                                engine::ScaleTo::create(0.2f, L), engine::Hide::create(),
                                                engine::CallFunc::create([this] { closePinPopup(); })));
        return;
    }
    const int category = set_ == 1 ? kPinCategory1 : kPinCategory2;
    for (int n = 1; n <= static_cast<int>(boxes_.size()); ++n) {
        engine::Sprite* box = boxes_[static_cast<std::size_t>(n - 1)];
        if (n == chosenDesign(set_) || !box->containsPoint(at)) continue;
        // A visible badge marks a locked design: the reward popup opens and `design_` keeps its
        // value.
        if (designBadges_[static_cast<std::size_t>(n - 1)]->isVisible()) {
            openItemPopup(category, {384, 640});
            return;
        }
        // This has to come before `design_` is changed, or the old box could no longer be found.
        // At the first choice the lookup is null and no box is reset.
        if (engine::Sprite* previous = designBox(chosenDesign(set_)))
            previous->setTexture("HairPinPopupBox.png");
        layout::lockFor(bg_, 0.5f);
        playEffect("click_btn.mp3");
        design_[static_cast<std::size_t>(set_ - 1)] = n;
        box->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 0.9f * L),
                                                engine::ScaleTo::create(0.2f, L),
                                                engine::CallFunc::create([this, box] {
                                                    box->setTexture("HairPinPopupBox_1.png");
                                                    if (ok_) ok_->setVisible(true);
                                                })));
        return;
    }
}

// Hands over from popup to dish. The popup is shrunk but kept until the next opening, while `dim_`
// is forgotten at once because it removes itself 0.3 seconds later.
void HairStyle::closePinPopup() {
    playEffect("pop up Window close.mp3");
    pinPopup_->runAction(engine::EaseElasticInOut::create(engine::ScaleTo::create(0.3f, 0), 0.3f));
    if (dim_) {
        dim_->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.3f), engine::RemoveSelf::create()));
        dim_ = nullptr;
    }
    popupOpen_ = false;
    isPlayAreaPopupOpen = false;
    DishCreate();
}

// --- dish ----------------------------------------------------------------------------

void HairStyle::removeDish() {
    // The dish and its pins are separate children of the hair layer, so each is removed on its
    // own. Of the targets and dragged pins just those of `set_` go: opening the second set leaves
    // the first set's placed pins in the hair for the photo.
    if (dish_) dish_->removeFromParent();
    dish_ = nullptr;
    for (engine::Sprite* pin : dishPins_)
        pin->removeFromParent();
    dishPins_.clear();
    for (auto* list : {&setTargets(set_), &setPins(set_)}) {
        for (engine::Sprite* sprite : *list)
            sprite->removeFromParent();
        list->clear();
    }
}

// Finds where a pin belongs on the head, from tables by style. Style 3, set 1, pin 2 reads
// `kPinTargets1[2][1]`. In set 2, design 11 has five places per style and the others have two.
// Clamping keeps a number that is too high inside the tables; for set 1, `pin` must be at least 1.
Vec2 HairStyle::pinTargetPoint(int set, int design, int pin) const {
    const int s = std::clamp(style_, 1, 5) - 1;
    if (set == 1) {
        const StylePoint at =
            kPinTargets1[static_cast<std::size_t>(s)][static_cast<std::size_t>(std::min(pin, 2) - 1)];
        return layout::at(at.x, at.y);
    }
    const PinCluster& points = kPinTargets2[static_cast<std::size_t>(s)];
    const StylePoint at = design == 11 ? points.cluster[static_cast<std::size_t>(std::clamp(pin, 1, 5) - 1)]
                                       : points.pair[static_cast<std::size_t>(std::clamp(pin, 1, 2) - 1)];
    return layout::at(at.x, at.y);
}

void HairStyle::DishCreate() {
    removeDish();
    const float L = layout::scale();
    const int design = chosenDesign(set_);
    if (design == 0) return;
    // Dish and pins start 1000 to the right and slide in together after 0.5 seconds, when the
    // popup, which takes 0.3, has shrunk away.
    const Vec2 rest = layout::at(535, 227);
    dish_ = layout::addSprite(hairLayer_, "HairPinDish.png", rest + Vec2(1000, 0), L, 30);
    dish_->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f),
        engine::Spawn::create(engine::MoveTo::create(0.3f, rest),
                              engine::CallFunc::create([] { playEffect("Panel Entry.mp3"); }))));

    // `dragPin` compares its count with this number to tell when the set is complete. It must not
    // exceed the slots: five for design 11, two for the others.
    pinsInDish_ = set_ == 1 ? 2 : secondSetPins(style_, design);
    for (int i = 0; i < pinsInDish_; ++i) {
        Vec2 slot;
        std::string dishPicture, targetPicture, pinPicture;
        if (set_ == 1) {
            slot = kDishSlots1[static_cast<std::size_t>(i)];
            dishPicture = numbered("HairPinDish_1_%d.png", design);
            targetPicture = name("HairPinMoveS_%d_%d.png", design, i + 1);
            pinPicture = name("HairPinMove_%d_%d.png", design, i + 1);
        } else {
            slot = design == 11 ? kClusterSlots[static_cast<std::size_t>(i)]
                                : dishSlots2(design)[static_cast<std::size_t>(i)];
            // The dish picture counts pins from 0 but the move pictures from 1: design 4 with i =
            // 1 gives HairPinDish_2_4_1.png and HairPin1Move_4_2.png.
            dishPicture = name("HairPinDish_%d_%d_%d.png", 2, design, i);
            targetPicture = name("HairPin1MoveS_%d_%d.png", design, i + 1);
            pinPicture = name("HairPin1Move_%d_%d.png", design, i + 1);
        }
        const Vec2 at = layout::at(slot.x, slot.y);
        engine::Sprite* dishPin = layout::addSprite(hairLayer_, dishPicture, at + Vec2(1000, 0), L, 31);
        dishPin->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.5f), engine::MoveTo::create(0.3f, at)));
        dishPins_.push_back(dishPin);
        engine::Sprite* target =
            layout::addSprite(hairLayer_, targetPicture, pinTargetPoint(set_, design, i + 1), L, 25);
        target->setVisible(false);
        engine::Sprite* pin = layout::addSprite(hairLayer_, pinPicture, kFarOff, L, 26);
        // In this one case the fourth pin lies at an angle; target and pin are turned alike so
        // that they match when it lands.
        if (set_ == 2 && style_ == 5 && design == 11 && i == 3) {
            target->setRotation(-30);
            pin->setRotation(-30);
        }
        // The three lists grow together, so index i names the same pin in `dishPins_`, the targets
        // and the dragged pins; `hand_` depends on that.
        setTargets(set_).push_back(target);
        setPins(set_).push_back(pin);
    }
}

bool HairStyle::pickDishPin(const Points& p) {
    for (int i = 0; i < static_cast<int>(dishPins_.size()); ++i) {
        engine::Sprite* dishPin = dishPins_[static_cast<std::size_t>(i)];
        if (!dishPin->isVisible() || !dishPin->containsPoint(p.hair)) continue;
        // One pin per touch, even where two dish pins overlap.
        playEffect("click_btn.mp3");
        dishPin->setVisible(false);
        // The second dish pin, i = 1, becomes hand 102; `dragPin` and `EndMethodeForCrash_6`
        // subtract 101 to get the index back.
        hand_ = kPinHand + i;
        setTargets(set_)[static_cast<std::size_t>(i)]->setVisible(true);
        setPins(set_)[static_cast<std::size_t>(i)]->setPosition(p.hair);
        return true;
    }
    return false;
}

void HairStyle::dragPin(const Points& p) {
    const int i = hand_ - kPinHand;
    auto& targets = setTargets(set_);
    auto& pins = setPins(set_);
    if (i < 0 || i >= static_cast<int>(targets.size())) return;
    engine::Sprite* target = targets[static_cast<std::size_t>(i)];
    engine::Sprite* pin = pins[static_cast<std::size_t>(i)];
    const float L = layout::scale();
    // The test uses a small dot at the finger, so the finger itself has to reach the target, not
    // just the edge of the pin's picture.
    probe_->setScale(0.3f * L);
    probe_->setPosition(p.hair);
    pin->setPosition(p.hair);
    // A hit hides the target, so further moves cannot count the same pin again.
    if (!target->isVisible() || !probe_->intersects(*target)) return;

    ++pinsPlaced_;
    layout::lockFor(bg_, 1.0f);
    target->setVisible(false);
    pin->setTag(kPlaced);
    const int design = chosenDesign(set_);
    if (set_ == 2) {
        if (i == 0 && (design == 8 || design == 9 || design == 10 || design == 12))
            pin->setTexture(numbered("HairPin1Move_%d_1_1.png", design));
        if (i == 1 && design == 10) pin->setTexture("HairPin1Move_10_2_1.png");
    }
    const Vec2 onTarget = target->getPosition();
    // The snap takes 0.6 seconds, inside the 1 second lock. Its callback has to empty the hand,
    // because a release during the lock is ignored.
    pin->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.2f, onTarget), engine::ScaleTo::create(0.2f, 1.2f * L),
        engine::ScaleTo::create(0.2f, L), engine::CallFunc::create([this, onTarget] {
            playEffect("particle 1.mp3");
            burstAt(burst_, onTarget);
            hand_ = 0;
        })));
    // Just the last pin gets past this line. With two pins in the dish, the first gives 1 against
    // 2 and stops here; the second brings back the set's tool, shows the done button and sends the
    // dish away.
    if (pinsPlaced_ != pinsInDish_ || !dish_) return;
    const int setTool = set_ == 1 ? 11 : 12;
    dish_->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                              engine::CallFunc::create([this, setTool] {
                                                  playEffect("Panel Exit.mp3");
                                                  done_->setTag(0);
                                                  done_->setVisible(true);
                                                  tool(setTool)->setVisible(true);
                                              }),
                                              engine::MoveBy::create(0.3f, {1000, 0})));
}

void HairStyle::EndMethodeForCrash_6() {
    stopEffects();
    layout::lockFor(bg_, 0.5f);
    probe_->setTag(0);
    const int i = hand_ - kPinHand;
    auto& targets = setTargets(set_);
    if (i < 0 || i >= static_cast<int>(targets.size())) {
        hand_ = 0;
        return;
    }
    targets[static_cast<std::size_t>(i)]->setVisible(false);
    engine::Sprite* pin = setPins(set_)[static_cast<std::size_t>(i)];
    engine::Sprite* dishPin = dishPins_[static_cast<std::size_t>(i)];
    // The pin flies back to its dish place and is swapped for the dish copy on arrival. `hand_`
    // keeps its number until then, so no other pin can be picked on the way.
    pin->runAction(engine::Sequence::create(engine::MoveTo::create(0.3f, dishPin->getPosition()),
                                            engine::CallFunc::create([this, pin, dishPin] {
                                                dishPin->setVisible(true);
                                                pin->setPosition(kFarOff);
                                                hand_ = 0;
                                            })));
}

// --- photo -----------------------------------------------------------------------------

bool HairStyle::PhotoChapture() {
    // Recorded before the picture is taken, so style and colour are set even if saving fails. With
    // no colour completed, a `colourNumber_` of 0 is stored as 1.
    PhotoHair = style_;
    GirlHairColorInt = std::clamp(colourNumber_, 1, 7);
    Snapshot shot{"HairPhoto.png", {900, 1400}, {}, {}};
    // The list names the styled hair, then the colour if it is shown, then the placed pins of both
    // sets. The girl is not in it.
    SnapshotLayer layer{hairLayer_, {hair_}};
    if (overlay_->isVisible()) layer.parts.push_back(overlay_);
    for (const auto& pins : pinSprites_)
        for (engine::Sprite* pin : pins)
            if (pin->getTag() == kPlaced) layer.parts.push_back(pin);
    shot.layers.push_back(std::move(layer));
    return takeSnapshot(shot);
}

} // namespace salon
