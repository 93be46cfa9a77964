// The two popups the hair spa opens in its hair layer: the lice popup, in
// which five crawling lice are tapped to death, and the oil popup, in which
// the oil mask is mixed from six ingredients and stirred.
#include "hair/HairSpa.h"

#include "app/GameState.h"
#include "hair/HairTools.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Layer.h"

#include <cstdio>

namespace salon {

using engine::Vec2;
using namespace hair;

namespace {

// One louse's endless round trip, read field by field in JooPopupOpen(). The louse begins at start
// with startTurn, walks to end in toEnd seconds, turns to turnAtEnd, walks home in back seconds
// and turns to turnAtStart. Both turns last turnTime. Points are design coordinates that go
// through layout::at(); angles are in degrees.
struct LouseWalk {
    // Serves both as the spawn point and as the target of the walk home, so the loop closes
    // without a jump.
    Vec2 start;
    float startTurn;
    float size; // times L
    Vec2 end;
    float toEnd, turnAtEnd, back, turnAtStart, turnTime;
};

// In each row startTurn equals turnAtStart, so the second lap begins facing the same way as the
// first; keep the two equal when editing. The first row takes 5 + 0.6 + 5 + 0.6 = 11.2 s a lap,
// the last 15 + 1 + 15 + 1 = 32 s. The uneven laps keep the lice from moving in step.
constexpr std::array<LouseWalk, HairSpa::kLice> kLiceWalks{{
    {{152, 465}, 0, 1.0f, {150, 675}, 5.0f, 180, 5.0f, 0, 0.6f},
    {{200, 785}, 60, 1.0f, {411, 879}, 4.0f, 220, 4.0f, 60, 0.6f},
    {{508, 564}, -20, 0.75f, {390, 786}, 3.0f, 160, 4.0f, -20, 0.6f},
    {{315, 725}, 180, 0.65f, {308, 455}, 8.0f, 0, 8.0f, 180, 1.0f},
    {{394, 486}, 90, 0.85f, {558, 495}, 15.0f, 270, 15.0f, 90, 1.0f},
}};

// An ingredient has two sprites: panelPicture sits in the oil panel at slot on the given page, and
// copyPicture is the one dragged about in the hair layer. Picking an item hides the first and
// brings the second to the finger.
struct OilItem {
    const char* panelPicture;
    Vec2 slot;
    int page;
    const char* copyPicture;
};

// The order is fixed by the code below: item number i is row i - 1. oilMove() switches on these
// numbers, and pourOil() takes items 2 to 4 as the pourable oils. Moving a row means changing
// those branches as well.
constexpr std::array<OilItem, 6> kOilItems{{
    {"OilPenalBowl.png", {170, 185}, 0, "OilMoveBowl_F.png"},
    {"OilPenalCoconet_1.png", {480, 215}, 0, "COCONetMove_1.png"},
    {"OilPenalYBattel.png", {170, 230}, 1, "OilMoveYallowBottal_1.png"},
    {"OilPenalGBattel.png", {470, 260}, 1, "OilMoveGreenBottal_1.png"},
    {"OilPenalEgg.png", {175, 160}, 2, "MoveEgg_1.png"},
    {"OilPenalSpoon.png", {465, 140}, 2, "OilMoveSpoon.png"},
}};

// Builds a one-shot animation from numbered pictures, with both first and last included. For
// example 1 to 7 at 0.1 s, as used for a dying louse, lists seven files and lasts 0.7 s.
engine::RefPtr<engine::Animate> frames(const char* pattern, int first, int last, float delay) {
    std::vector<std::string> files;
    for (int i = first; i <= last; ++i)
        files.push_back(numbered(pattern, i));
    return engine::Animate::create(engine::Animation::create(std::move(files), delay));
}

// Returns a plain Action because an endless loop has no duration and cannot be a step of a
// Sequence. It runs until the sprite's actions are stopped, which is why callers use
// stopAllActions() before changing the picture or starting another loop.
engine::RefPtr<engine::Action> loopFrames(const char* pattern, int first, int last, float delay) {
    return engine::RepeatForever::create(frames(pattern, first, last, delay));
}

// Gives the middle in the node's own unscaled coordinates, which is what a child's position needs.
// It is not the node's place in its parent.
Vec2 centreOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return {size.width / 2, size.height / 2};
}

// Grows past full size and shrinks away, 0.2 s each way.
engine::RefPtr<engine::FiniteTimeAction> popAway(float L) {
    // The target is 1.2 times L because L is the full size on this screen, not 1. A new action is
    // made for each call, since one action instance can drive only one node.
    return engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.2f * L),
                                    engine::ScaleTo::create(0.2f, 0));
}

} // namespace

// --- lice popup ------------------------------------------------------------------

void HairSpa::JooPopupOpen() {
    // licePopupOpen_ covers the time the popup is up. closeLicePopup() resets that flag but leaves
    // licePicture_ set, so the pointer still blocks a second build afterwards.
    if (licePopupOpen_ || licePicture_) return;
    licePopupOpen_ = true;
    playEffect("pop up Window open.mp3");
    const float L = layout::scale();
    licePicture_ = layout::addSprite(hairLayer_, "Hair_Joo_Popup.png", layout::at(330, 660), 0);
    for (int i = 0; i < kLice; ++i) {
        const LouseWalk& walk = kLiceWalks[static_cast<std::size_t>(i)];
        engine::Sprite* louse =
            layout::addSprite(hairLayer_, "Joo_Animation_1.png", layout::at(walk.start.x, walk.start.y), 0);
        // The leg animation, the growth and the walk run side by side as separate actions on the
        // same sprite.
        louse->runAction(loopFrames("Joo_Animation_%d.png", 1, 3, 0.3f));
        louse->setRotation(walk.startTurn);
        lice_[static_cast<std::size_t>(i)] = louse;
    }
    // Added after the picture and the lice so that, at the same z order, this hair is drawn over
    // them and the lice crawl beneath it.
    liceHair_ = layout::addSprite(hairLayer_, "Hair_Joo_Popup_HairUp.png", layout::at(330, 660), 0);

    licePicture_->runAction(engine::ScaleTo::create(0.3f, L));
    liceHair_->runAction(engine::ScaleTo::create(0.3f, L));
    for (int i = 0; i < kLice; ++i) {
        const LouseWalk& walk = kLiceWalks[static_cast<std::size_t>(i)];
        engine::Sprite* louse = lice_[static_cast<std::size_t>(i)];
        // The lice wait until the 0.3 s growth of the picture has ended, then grow from 0 to their
        // own size. The walk below starts at once, so a louse has already moved a little when it
        // appears.
        louse->runAction(engine::Sequence::create(engine::DelayTime::create(0.4f),
                                                  engine::ScaleTo::create(0.3f, walk.size * L)));
        louse->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::MoveTo::create(walk.toEnd, layout::at(walk.end.x, walk.end.y)),
            engine::RotateTo::create(walk.turnTime, walk.turnAtEnd),
            engine::MoveTo::create(walk.back, layout::at(walk.start.x, walk.start.y)),
            engine::RotateTo::create(walk.turnTime, walk.turnAtStart))));
    }
}

// Kills the lice under the finger. There is no break after a hit, so one tap on overlapping lice
// kills them together, and each is counted on its own.
void HairSpa::liceTap(const Points& p) {
    for (engine::Sprite* louse : lice_) {
        if (!louse || louse->getTag() == kDone || !louse->containsPoint(p.hair)) continue;
        layout::lockFor(bg_, 0.5f);
        playEffect("germ 2.mp3");
        // Stops the walk, the leg loop and any unfinished growth together; otherwise the dying
        // louse would keep crawling.
        louse->stopAllActions();
        // Set at once, while the count rises only after the 0.7 s death animation. Without the tag
        // a second tap in that time would count the same louse twice.
        louse->setTag(kDone);
        louse->runAction(engine::Sequence::create(frames("Dead_Animation_%d.png", 1, 7, 0.1f),
                                                  engine::Place::create(kFarOff),
                                                  engine::CallFunc::create([this] {
                                                      // Only the fifth death closes the popup.
                                                      if (++liceCount_ == kLice) closeLicePopup();
                                                  })));
    }
}

// Shrinks the popup and brings back the lice comb, which moveLiceComb() hid before opening it. The
// 0.5 s wait is longer than the 0.4 s of popAway(), so the comb returns once the popup has gone.
// Show must come before the move or the flight to the slot would not be seen.
void HairSpa::closeLicePopup() {
    const float L = layout::scale();
    licePicture_->runAction(popAway(L));
    liceHair_->runAction(popAway(L));
    playEffect("pop up Window close.mp3");
    engine::Sprite* comb = tools_.tool(6);
    comb->stopAllActions();
    comb->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f), engine::CallFunc::create([] { stopEffects(); }),
        engine::Show::create(), engine::MoveTo::create(0.2f, tools_.slot(5)),
        engine::CallFunc::create([this, comb] {
            burstAt(panelBurst_, comb->getPosition());
            comb->setTexture("HairSpaPenalTool_6.png");
            // Finished: the lice comb stays in its slot but cannot be taken again.
            comb->setTag(kDone);
            playEffect("particle 1.mp3");
            // Cleared before advanceStep(), so that the next step starts with the popup marked as
            // closed.
            licePopupOpen_ = false;
            advanceStep();
        })));
}

// --- oil popup -------------------------------------------------------------------

void HairSpa::OilPopupOpen() {
    // As with the lice popup, the flag and the built panel each block a second opening.
    if (oilPopupOpen_ || oilPanel_) return;
    // Hides the main tool panel by scale. closeOilPopup() scales it back up, so the two calls
    // belong together.
    tools_.layer()->setScale(0);
    oilPopupOpen_ = true;
    playEffect("pop up Window open.mp3");
    const float L = layout::scale();
    // Dim, frame and backdrop share z order 15 and are stacked in the order they are added. The
    // bowl, bottles and other moving pieces use 16 to stay above them.
    oilDim_ = layout::addSprite(hairLayer_, "HairSpaBlackImages.png", layout::at(320, 568), 0, 15);
    oilFrame_ = layout::addSprite(hairLayer_, "Oil_Popup.png", layout::at(320, 660), 0, 15);
    oilBackdrop_ = layout::addSprite(hairLayer_, "HairSpaDownPenal.png", layout::at(320, 25), 0, 15);
    for (engine::Sprite* s : {oilDim_, oilFrame_, oilBackdrop_})
        s->runAction(engine::ScaleTo::create(0.3f, L));
    buildOilPopup();
}

// Creates the panel items, their draggable copies, the points they are dragged to and everything
// that will show inside the bowl. Most of it starts at scale 0 and is revealed later by pourOil(),
// crackEgg() and stir(), so those methods rely on this one having run.
void HairSpa::buildOilPopup() {
    const float L = layout::scale();
    std::vector<ToolPanel::Slot> slots;
    for (const OilItem& item : kOilItems)
        slots.push_back({item.slot, item.page});
    // The callback handed to the panel sets step_ before ChackToolComplate() is called, so that
    // the method runs with step 9.
    oilPanel_ = oilTools_.build(this, bg_, {std::move(slots), 0, 3}, [this] {
        step_ = 9;
        ChackToolComplate();
    });
    // Items are numbered from 1, and index 0 of oilItems_ and oilCopies_ is not filled here. The
    // table counts from 0, hence i - 1.
    for (int i = 1; i <= 6; ++i)
        oilItems_[static_cast<std::size_t>(i)] =
            oilTools_.addTool(i, kOilItems[static_cast<std::size_t>(i - 1)].panelPicture);

    ringPoint_ = layout::at(310, 787);
    bowlPlace_ = layout::at(305, 640);
    // Indexed by oil, not by item: entry 0 belongs to item 2, entry 2 to item 4. pourStreams_ and
    // bowlOils_ follow the same order.
    pourPoints_ = {layout::at(381, 903), layout::at(443, 879), layout::at(460, 853)};
    eggTapPoint_ = layout::at(472, 693);
    spoonPoint_ = layout::at(304, 763);
    eggDropPoint_ = layout::at(311, 752);

    // Not drawn. stir() uses its box as the region where stirring counts, and its opacity as the
    // timer for the stirring sound.
    stirArea_ = layout::addSprite(hairLayer_, "OilMoveBowl_F.png", bowlPlace_ + Vec2(0, 50), 0.5f * L, 16);
    stirArea_->setVisible(false);
    for (int i = 1; i <= 6; ++i)
        oilCopies_[static_cast<std::size_t>(i)] = layout::addSprite(
            hairLayer_, kOilItems[static_cast<std::size_t>(i - 1)].copyPicture, kFarOff, 0, 16);

    // Copy 1 is the front of the bowl and the parent of its contents. The children have z order
    // -1, so they are drawn behind this front, and they move and scale with the bowl when it is
    // dragged.
    engine::Sprite* bowl = oilCopies_[1];
    const Vec2 mid = centreOf(bowl);
    bowlBack_ = layout::addSprite(bowl, "OilMoveBowl_B.png", mid, 1, -1);
    const char* oils[] = {"BowlCocnetOil.png", "BowlYallowOil.png", "BowlGreenOil.png"};
    for (std::size_t i = 0; i < 3; ++i)
        bowlOils_[i] = layout::addSprite(bowl, oils[i], mid, 0, -1);
    struct Stream {
        const char* pattern;
        Vec2 at;
        Vec2 anchor;
    };
    const Stream streams[] = {{"COCONetMove_flow_%d.png", {209, 333}, {1, 1}},
                              {"OilMoveYallowFlow_%d.png", {180, 330}, {0.5f, 1}},
                              {"OilMoveGreenFlow_%d.png", {180, 330}, {0.5f, 1}}};
    for (std::size_t i = 0; i < 3; ++i) {
        engine::Sprite* s = layout::addSprite(bowl, numbered(streams[i].pattern, 1), streams[i].at, 0, -1);
        s->setAnchorPoint(streams[i].anchor);
        s->runAction(loopFrames(streams[i].pattern, 1, 2, 0.2f));
        pourStreams_[i] = s;
    }
    // Added after the oils and streams at the same z order, so the egg covers them, and the
    // mixture added next covers the egg.
    bowlEgg_ = layout::addSprite(bowl, "BowlEgg.png", mid, 0, -1);
    mixture_ = layout::addSprite(bowl, "Bow_Mixin_Animation_1.png", mid, 0, -1);
    // The tag records the stirring phase: 0 before a loop runs, kDone while pictures 1 and 2 loop,
    // 20 while pictures 3 and 4 loop.
    mixture_->setTag(0);
    // A second bowl front in the hair layer, created after the copies so that it is drawn over the
    // spoon. It stays at scale 0 until the spoon is placed, and then makes the spoon look as if it
    // stands inside the bowl.
    bowlRim_ = layout::addSprite(hairLayer_, "OilMoveBowl_F.png", bowlPlace_, 0, 16);

    for (int i = 1; i <= 6; ++i)
        oilCopies_[static_cast<std::size_t>(i)]->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.5f), engine::ScaleTo::create(0, L)));
}

// A hidden ring still has a position and a box, so visibility is tested first; otherwise a drag
// could land on a ring that is no longer offered.
bool HairSpa::ringHit(const engine::Node& box) const {
    return rings_[0]->isVisible() && box.intersects(*rings_[0]);
}

// Turns a touch into a selection: 1 to 6 for dragging that ingredient, 7 for stirring with the
// spoon already in the bowl. The spoon in the hair layer is tested first, and the first panel item
// that matches ends the search.
void HairSpa::oilPick(const Points& p) {
    // Panel items are tested in the panel's own coordinates, while the copies are tested in those
    // of the hair layer.
    const Vec2 panelPoint = oilPanel_ ? oilPanel_->convertToNodeSpace(p.gl) : Vec2();
    engine::Sprite* spoon = oilCopies_[6];
    if (spoon && spoon->getTag() == kDone && spoon->containsPoint(p.hair)) {
        playEffect("click_btn.mp3");
        selected_ = 7;
        hintHand_->stopAllActions();
        hintHand_->setVisible(false);
        return;
    }
    for (int i = 1; i <= 6; ++i) {
        engine::Sprite* item = oilItems_[static_cast<std::size_t>(i)];
        if (!item || item->getTag() == kDone || !item->containsPoint(panelPoint)) continue;
        playEffect("click_btn.mp3");
        selected_ = i;
        // Remembered as the place to fly back to, both when the item is let go too early and when
        // a bottle has been emptied.
        pickPoint_ = p.hair;
        hintHand_->stopAllActions();
        hintHand_->setVisible(false);
        item->stopAllActions();
        item->setVisible(false);
        oilCopies_[static_cast<std::size_t>(i)]->setPosition(p.hair);
        // The bowl is dropped on its own place; the other ingredients aim at a ring above it, at
        // 787 instead of 640 in design height.
        rings_[0]->setPosition(i == 1 ? bowlPlace_ : ringPoint_);
        ringAnimation(rings_[0], 0.1f, 360);
        return;
    }
}

// Clearing selected_ first ends the drag, so later moves and the release of the finger leave the
// copy alone while its animation runs. The kDone tag keeps oilPick() from offering the item again.
void HairSpa::oilItemPlaced(int item) {
    selected_ = 0;
    Hide_Round_Indication();
    oilItems_[static_cast<std::size_t>(item)]->setTag(kDone);
}

void HairSpa::oilMove(const Points& p) {
    const int item = selected_;
    if (item < 1 || item > 7) return;
    if (item == 7) {
        stir(p);
        return;
    }
    engine::Sprite* copy = oilCopies_[static_cast<std::size_t>(item)];
    const float L = layout::scale();
    switch (item) {
    case 1:
        copy->setPosition(p.hair);
        probe_->setPosition(p.hair);
        if (!ringHit(*probe_)) return;
        oilItemPlaced(1);
        copy->runAction(engine::Sequence::create(
            engine::MoveTo::create(0.2f, bowlPlace_), engine::ScaleTo::create(0.3f, 1.2f * L),
            engine::ScaleTo::create(0.3f, L), engine::CallFunc::create([this] {
                playEffect("particle 1.mp3");
                burstAt(hairBurst_, bowlPlace_);
                advanceStep();
            })));
        return;
    case 2:
    case 3:
    case 4:
        copy->setPosition(p.hair);
        probe_->setPosition(p.hair);
        if (!ringHit(*probe_)) return;
        oilItemPlaced(item);
        pourOil(item);
        return;
    case 5:
        // The egg hangs 50 below the finger so that it can be seen, while the probe that looks for
        // the ring stays at the finger.
        copy->setPosition(p.hair - Vec2(0, 50));
        probe_->setPosition(p.hair);
        if (!ringHit(*probe_)) return;
        oilItemPlaced(5);
        crackEgg();
        return;
    default:
        copy->setPosition(p.hair + Vec2(-50, -120));
        probe_->setPosition(p.hair + Vec2(-20, -70));
        // Here the spoon's own box has to reach the ring, not the probe's as for the other
        // ingredients.
        if (!ringHit(*copy)) return;
        oilItemPlaced(6);
        copy->runAction(engine::Sequence::create(engine::MoveTo::create(0.3f, spoonPoint_),
                                                 engine::CallFunc::create([this, L] {
                                                     bowlRim_->setScale(L);
                                                     advanceStep();
                                                 })));
        return;
    }
}

// Runs one pour from tilt to return, about 5 s in total: 0.3 s to tilt, 3.5 s of pouring, 0.3 s
// for the stream to vanish, then 0.3 s each to turn upright, fly back and pause. advanceStep()
// comes at the very end.
void HairSpa::pourOil(int item) {
    // Items 2, 3 and 4 become 0, 1 and 2, the index shared by the pour points, streams and oil
    // layers.
    const std::size_t oil = static_cast<std::size_t>(item - 2);
    engine::Sprite* bottle = oilCopies_[static_cast<std::size_t>(item)];
    engine::Sprite* panelItem = oilItems_[static_cast<std::size_t>(item)];
    engine::Sprite* stream = pourStreams_[oil];
    engine::Sprite* layer = bowlOils_[oil];
    const float L = layout::scale();
    const float tilt = item == 2 ? -70.0f : -90.0f;
    const std::string sound = item == 2 ? "oil  pour.mp3" : "MilkSound.mp3";
    bottle->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(0.3f, pourPoints_[oil]),
                              engine::RotateTo::create(0.3f, tilt)),
        engine::CallFunc::create([=] {
            // Below the bowl's 16, so the bottle is drawn behind the bowl while it pours. It is
            // set back to 16 before it turns upright.
            bottle->setLocalZOrder(15);
            stream->runAction(engine::ScaleTo::create(0.2f, L));
            playEffect(sound, true);
            // The oil waits 0.3 s for the stream and then grows for 3 s, so it is full at 3.3 s,
            // just before the 3.5 s wait ends and the stream is closed.
            layer->runAction(
                engine::Sequence::create(engine::DelayTime::create(0.3f), engine::ScaleTo::create(3.0f, L)));
            if (item == 3) bottle->setTexture("OilMoveYallowBottal_2.png");
        }),
        engine::DelayTime::create(3.5f), engine::CallFunc::create([=, this] {
            if (item == 2) {
                panelItem->setTexture("OilPenalCoconet_2.png");
                bottle->setTexture("COCONetMove_2.png");
            } else if (item == 3) {
                bottle->setTexture("OilMoveYallowBottal_1.png");
            }
            stopEffects();
            playEffect("particle 1.mp3");
            burstAt(hairBurst_, bowlPlace_);
            stream->runAction(engine::ScaleTo::create(0.2f, 0));
        }),
        engine::DelayTime::create(0.3f), engine::CallFunc::create([bottle] { bottle->setLocalZOrder(16); }),
        engine::RotateTo::create(0.3f, 0), engine::MoveTo::create(0.3f, pickPoint_),
        engine::DelayTime::create(0.3f), engine::CallFunc::create([this, bottle, panelItem] {
            panelItem->setVisible(true);
            bottle->setPosition(kFarOff);
            advanceStep();
        })));
}

void HairSpa::crackEgg() {
    engine::Sprite* egg = oilCopies_[5];
    const float L = layout::scale();
    // Up 20 and down 20 cancel out, so the egg is back at eggTapPoint_ after each of the two
    // knocks.
    auto knock = engine::Sequence::create(engine::MoveBy::create(0.3f, {0, 20}),
                                          engine::CallFunc::create([] { playEffect("eating.mp3"); }),
                                          engine::MoveBy::create(0.3f, {0, -20}));
    egg->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.3f, eggTapPoint_), engine::Repeat::create(knock, 2),
        engine::DelayTime::create(0.3f), engine::CallFunc::create([egg] {
            playEffect("egg_crack.mp3");
            egg->setTexture("MoveEgg_2.png");
        }),
        engine::MoveTo::create(0.3f, eggDropPoint_),
        engine::CallFunc::create([egg] { egg->setTexture("MoveEgg_3.png"); }),
        engine::DelayTime::create(0.2f), engine::CallFunc::create([this, egg, L] {
            egg->setTexture("MoveEgg_4.png");
            // The egg in the bowl appears at once, and the dragged egg is then put far off, so the
            // two look like one egg falling in.
            bowlEgg_->setScale(L);
        }),
        engine::Place::create(kFarOff), engine::CallFunc::create([this] {
            stopEffects();
            playEffect("particle 1.mp3");
            burstAt(hairBurst_, bowlPlace_);
        }),
        engine::DelayTime::create(0.3f), engine::CallFunc::create([this] { advanceStep(); })));
}

// Moves the spoon sideways only; its height is always taken from spoonPoint_. Moves whose probe
// misses stirArea_ still shift the spoon but add no progress.
void HairSpa::stir(const Points& p) {
    engine::Sprite* spoon = oilCopies_[6];
    const float x = p.hair.x;
    const bool inside = x >= 220 && x <= 425;
    const float spoonX = x < 220 ? 220 * layout::baseX() : x > 425 ? 425 * layout::baseX() : x;
    spoon->setPosition(spoonX, spoonPoint_.y);
    probe_->setPosition(inside ? spoonX - 20 : spoonX, spoonPoint_.y - 90);
    if (!probe_->intersects(*stirArea_)) return;

    // An opacity of 255 means the sound may start. It is set to 254 for 0.84 s and then back,
    // which keeps a stream of moves from restarting the sound each time.
    if (stirArea_->getOpacity() == 255) {
        stirArea_->runAction(engine::Sequence::create(engine::FadeTo::create(0, 254),
                                                      engine::DelayTime::create(0.84f),
                                                      engine::FadeTo::create(0, 255)));
        playEffect("TametoMoveSound.mp3");
    }
    // The probe's tag counts stirring moves. Counting from 0, moves 1 to 51 belong to the first
    // phase, the next 200 to the second, and the one after that finishes. oilRelease() does not
    // touch the count, so lifting the finger keeps the progress.
    const int c = probe_->getTag();
    if (c <= 50) {
        probe_->setTag(c + 1);
        // Starts the loop once per phase; without the tag test every move would restart it at its
        // first picture.
        if (mixture_->getTag() != kDone) {
            for (engine::Sprite* s : {bowlEgg_, bowlOils_[2], bowlOils_[1], bowlOils_[0]})
                s->setScale(0);
            mixture_->setScale(1);
            mixture_->setTag(kDone);
            mixture_->stopAllActions();
            mixture_->runAction(loopFrames("Bow_Mixin_Animation_%d.png", 1, 2, 0.2f));
        }
    } else if (c <= 250) {
        probe_->setTag(c + 1);
        if (mixture_->getTag() == kDone) {
            mixture_->stopAllActions();
            mixture_->setTag(20);
            mixture_->runAction(loopFrames("Bow_Mixin_Animation_%d.png", 3, 4, 0.2f));
        }
    } else {
        selected_ = 0;
        mixture_->stopAllActions();
        mixture_->setTexture("Bow_Mixin_Animation_5.png");
        // oilPick() accepts the spoon only with kDone, so 0 ends stirring for good while the spoon
        // flies off.
        spoon->setTag(0);
        spoon->runAction(engine::Sequence::create(
            engine::MoveBy::create(0.3f, {0, 50}), engine::CallFunc::create([this] {
                stopEffects();
                playEffect("particle 1.mp3");
                burstAt(hairBurst_, bowlPlace_);
            }),
            engine::MoveTo::create(0.3f, {-500 * layout::baseX(), spoonPoint_.y + 50}),
            engine::DelayTime::create(0.3f), engine::CallFunc::create([this] { advanceStep(); })));
    }
}

// Handles letting go before the goal is reached. Placed items and a finished stir have already set
// selected_ to 0, so nothing happens for them.
void HairSpa::oilRelease() {
    const int item = selected_;
    if (item >= 1 && item <= 6) {
        Hide_Round_Indication();
        stopEffects();
        layout::lockFor(bg_, 0.5f);
        engine::Sprite* copy = oilCopies_[static_cast<std::size_t>(item)];
        engine::Sprite* panelItem = oilItems_[static_cast<std::size_t>(item)];
        copy->runAction(engine::Sequence::create(engine::MoveTo::create(0.3f, pickPoint_),
                                                 engine::DelayTime::create(0),
                                                 engine::CallFunc::create([this, copy, panelItem] {
                                                     panelItem->setVisible(true);
                                                     JumpAction(panelItem);
                                                     copy->setPosition(kFarOff);
                                                     // Cleared only when the copy is home. The 0.5 s lock
                                                     // outlasts the 0.3 s flight, so no new pick should
                                                     // meet the old selection.
                                                     selected_ = 0;
                                                     pickPoint_ = {};
                                                 })));
    } else if (item == 7) {
        Hide_Round_Indication();
        mixture_->stopAllActions();
        // The loop has just been stopped, so the phase tag is put back one stage: kDone to 0, 20
        // to kDone. The next move in that phase then finds the value it tests for and starts the
        // loop again.
        if (mixture_->getTag() == kDone)
            mixture_->setTag(0);
        else if (mixture_->getTag() == 20)
            mixture_->setTag(kDone);
        stopEffects();
        layout::lockFor(bg_, 0.5f);
        oilCopies_[6]->runAction(engine::MoveTo::create(0.3f, spoonPoint_));
        selected_ = 0;
    }
}

void HairSpa::closeOilPopup() {
    const float L = layout::scale();
    // The dim waits 0.5 s, longer than the 0.4 s the other pieces need, so it goes last.
    oilDim_->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), popAway(L)));
    for (engine::Node* n : {static_cast<engine::Node*>(oilFrame_), static_cast<engine::Node*>(oilBackdrop_),
                            oilPanel_, static_cast<engine::Node*>(bowlRim_)})
        n->runAction(popAway(L));
    // Shrinking copy 1 also takes the oils, egg and mixture with it, as they are its children.
    for (int i = 1; i <= 6; ++i)
        oilCopies_[static_cast<std::size_t>(i)]->runAction(popAway(L));
    playEffect("pop up Window close.mp3");
    tools_.tool(9)->setTexture("HairSpaPenalTool_9_1.png");
    tool9Badge_->setTexture("HairSpaPenalTool_9_3.png");
    tools_.layer()->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.2f * L), engine::ScaleTo::create(0.2f, L)));
}

} // namespace salon
