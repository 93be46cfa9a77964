/*
 * Runs a hair treatment in which nine tools are used one after another. A touch picks a tool into
 * selected_, each move goes to that tool's handler, and lifting the finger sends it back; the
 * smoke machine alone runs by itself once tapped. A handler that finishes its job leads, after a
 * short wait or animation, to advanceStep, which enables the next tool or slides the panel to it.
 * The handlers share one probe sprite for overlap tests, the opacities and tags of the wet layers
 * as progress, and counter_, which each user sets back to 0 for the next. Input is ignored while
 * bg_ is locked.
 */
#include "hair/HairTretment.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "bridge/Analytics.h"
#include "bridge/Pellora.h"
#include "frame/ActivityOpening.h"
#include "frame/SettingPanel.h"
#include "hair/HairTools.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/input/Touch.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"

namespace salon {

using engine::Vec2;
using namespace hair;

namespace {

// Key of the drip timer; moveShower schedules under it and moveTowel unschedules by it, so both
// must use the same string.
const std::string kShowerDrip = "ShowerDropAnimation";

// Tool n stands in slot n - 1.
const std::vector<ToolPanel::Slot> kSlots{{{167, 140}, 0}, {{435, 130}, 0}, {{148, 283}, 1},
                                          {{460, 138}, 1}, {{168, 139}, 2}, {{468, 169}, 2},
                                          {{167, 150}, 3}, {{490, 150}, 3}, {{317, 193}, 4}};

// Design-frame points, scaled by layout::at when the pieces are built. The third one is also where
// the burst plays after the last cut.
constexpr std::array<Vec2, HairTretment::kPieces> kPiecePoints{
    {{219, 361}, {270, 362}, {312, 350}, {355, 350}, {402, 354}}};

// Where the machine stands while it smokes; before and after that it waits 1000 units higher.
constexpr Vec2 kSmokeRest{303, 1065};
const Vec2 kShowerOffset{420, -250};

// The three combs: the wet layer each combs out and where its probe stands.
struct CombUse {
    int layer;    // wet layer 1 .. 3
    Vec2 toolAt;  // the tool, from the panel point
    Vec2 probeAt; // the probe, from the hair point
    // True when the cut hair falls from the probe, false when it falls from the finger's own point
    // in the hair layer.
    bool cutFromProbe;
};
// Tools 4, 5 and 8 are the combs, so the default case serves number 8.
CombUse combUse(int number) {
    switch (number) {
    case 4:
        return {1, {-100, 0}, {-150, 0}, true};
    case 5:
        return {2, {-100, 0}, {-150, 0}, true};
    default:
        return {3, {0, -50}, {0, -50}, false};
    }
}

// Full means both opacity 255 and the kDone tag; moveShower skips a wet layer by the tag alone.
void markFull(engine::Sprite* s) {
    s->setOpacity(255);
    s->setTag(kDone);
}

std::string panelPicture(int number) {
    return numbered("HairTretment_PenalTool_%d.png", number);
}
std::string handPicture(int number) {
    return numbered("HairTretment_MoveTool_%d.png", number);
}

} // namespace

engine::RefPtr<engine::Scene> HairTretment::createScene() {
    return layout::sceneWith<HairTretment>();
}

HairTretment::HairTretment() = default;
HairTretment::~HairTretment() = default;

bool HairTretment::init() {
    if (!engine::Layer::init()) return false;
    // panel_ is checked for null before later use, so the scene also runs without it.
    panel_ = frame::openActivity(this, "HairTretment");
    bg_ = layout::addSprite(this, "HairTretmentBG.png", layout::view(320, 568), layout::scale());
    layout::lockFor(bg_, 1.2f);

    // The tools and the panel must be built before touches are enabled, because the touch handlers
    // dereference hairLayer_ and the panel's layer without a check.
    buildHairLayer();
    buildFollowTools();
    buildToolPanel();
    layout::addBottomBand(this, 1);

    layout::listenTouches(
        this, [this](engine::Touch* t) { onTouchesBegan(t); },
        [this](engine::Touch* t) { onTouchesMoved(t); }, [this](engine::Touch* t) { onTouchesEnded(t); });
    layout::enableTouches(true);
    return true;
}

void HairTretment::buildHairLayer() {
    const float L = layout::scale();
    hairLayer_ = addHairLayer(this, &girl_);
    hair_ = layout::addSprite(hairLayer_, "HairTretmentNormal.png", layout::at(310, 720), L);
    wet_[2] = layout::addSprite(hairLayer_, "HairTretmentComb_Hair_3.png", layout::at(310, 1126), L);
    // The anchor at the middle of the top edge makes this layer swing from its top when moveDryer
    // rotates it.
    wet_[2]->setAnchorPoint({0.5f, 1.0f});
    wet_[1] = layout::addSprite(hairLayer_, "HairTretmentComb_Hair_2.png", layout::at(310, 720), L);
    wet_[0] = layout::addSprite(hairLayer_, "HairTretmentComb_Hair_1.png", layout::at(310, 720), L);
    // The wet layers start unseen, and the shower raises their opacity bit by bit.
    for (engine::Sprite* wet : wet_)
        wet->setOpacity(0);
    for (int k = 1; k <= kPieces; ++k) {
        const Vec2& at = kPiecePoints[static_cast<std::size_t>(k - 1)];
        engine::Sprite* piece = layout::addSprite(hairLayer_, numbered("HairTretmentCatting_Hair_%d.png", k),
                                                  layout::at(at.x, at.y), L);
        // Hidden until the shower is finished, when markFull shows the pieces.
        piece->setOpacity(0);
        pieces_[static_cast<std::size_t>(k - 1)] = piece;
    }
    guide_ = layout::addSprite(hairLayer_, "KlineLine.png", layout::at(315, 367), L);
    guide_->setOpacity(0);
    drops_.build(hairLayer_, "WaterDropHair.png", 10);
    layout::addSprite(hairLayer_, "HairSpaDownPenal.png", layout::at(320, 25), L);
    probe_ = layout::addSprite(hairLayer_, "DOT.png", kFarOff, 0.3f * L, 300);
    // The probe is never shown. Only its box matters: handlers move and scale it to where a tool's
    // working end is and test it against the hair.
    probe_->setVisible(false);
    hairBurst_ = addParticles(hairLayer_, "birthdaySuccesTool.plist", layout::view(335, 718), L, 50, false);
    for (auto& piece : cutHair_)
        piece = layout::addSprite(hairLayer_, "CutHair1.png", kFarOff, L, 10);
    smokeMachine_ = layout::addSprite(hairLayer_, handPicture(3),
                                      layout::at(kSmokeRest.x, kSmokeRest.y) + Vec2(0, 1000), L, 10);
    // As a child of the machine the smoke moves with it, and it stays off until the machine has
    // come down.
    smoke_ = addParticles(smokeMachine_, "HairSmoklePartical.plist", {224, 284}, 1, -1, false);
}

// These sprites stand in for the panel picture while tools 1, 2 and 7 are carried. Water and hot
// air run from the start, and parking the carrier at kFarOff is what keeps them out of view.
void HairTretment::buildFollowTools() {
    const float L = layout::scale();
    showerHead_ = layout::addSprite(this, "HairSpaUseTool_4.png", kFarOff, L, 10);
    addParticles(showerHead_, "shower_view1_particle 2.plist", {48, 685}, 1, -1, true);
    towel_ = layout::addSprite(this, "HairSpaUseTool_5.png", kFarOff, L, 10);
    dryer_ = layout::addSprite(this, handPicture(7), kFarOff, L, 10);
    addParticles(dryer_, "DryerParticle.plist", {19, 215}, 1, -1, true);
}

void HairTretment::buildToolPanel() {
    tools_.build(this, bg_, {kSlots, LongdeviceScaleYDiff / 1.5f, 4}, [this] { JumpAction(tools_.tool(1)); });
    tools_.addTool(1, "HairSpaPenalTool_4.png", 0);
    tools_.addTool(2, "HairSpaPenalTool_5.png");
    for (int t = 3; t <= kTools; ++t)
        tools_.addTool(t, panelPicture(t));
    // The last tool is the steamer, which the switches below address as 9, so kTools has to agree
    // with them.
    engine::Sprite* steamer = tools_.tool(kTools);
    const engine::Size size = steamer->getContentSize();
    steam_ = addParticles(steamer, "steamSp.plist", {size.width / 2 + 30, size.height / 2 + 50},
                          layout::scale(), 1, false);
}

// --- accessors ---------------------------------------------------------------

engine::Sprite* HairTretment::wetLayer(int number) const {
    // Numbers are 1-based as in the picture names; 0 or a number past the end gives null.
    return number >= 1 && number <= 3 ? wet_[static_cast<std::size_t>(number - 1)] : nullptr;
}
engine::Sprite* HairTretment::piece(int number) const {
    return number >= 1 && number <= kPieces ? pieces_[static_cast<std::size_t>(number - 1)] : nullptr;
}
engine::Sprite* HairTretment::cutHair(int number) const {
    return number >= 1 && number <= 3 ? cutHair_[static_cast<std::size_t>(number - 1)] : nullptr;
}

// --- touches -----------------------------------------------------------------

void HairTretment::onTouchesBegan(engine::Touch* touch) {
    if (layout::locked(bg_)) return;
    // The pick uses the true touch point, without the floor at y 150 that moves get.
    pickTool(convertTouch(*this, *hairLayer_, *tools_.layer(), touch->getLocation(), false));
}

void HairTretment::pickTool(const Points& p) {
    int number = 0;
    // The loop ends at the first hit, so the lowest number wins where tools overlap.
    for (int t = 1; t <= kTools && number == 0; ++t)
        if (tools_.hit(t, p.panel)) number = t;
    if (number == 0) return;
    playEffect("click_btn.mp3");
    // The smoke machine is not carried: its panel picture is marked done and hidden, selected_ is
    // left alone, and the animation itself advances the step.
    if (number == 3) {
        pickPoint_ = p.layer;
        engine::Sprite* machine = tools_.tool(3);
        machine->setTag(kDone);
        machine->stopAllActions();
        machine->setVisible(false);
        startSmokeMachine();
        return;
    }
    selected_ = number;
    engine::Sprite* t = tools_.take(number);
    switch (number) {
    case 1:
        // Remembered so that releaseTool can send the carried shower head back to where it was
        // picked up.
        pickPoint_ = p.layer;
        playEffect("Spa_shower.mp3", true);
        t->setVisible(false);
        showerHead_->setPosition(p.layer + kShowerOffset);
        break;
    case 2:
        pickPoint_ = p.layer;
        t->setVisible(false);
        towel_->setPosition(p.layer);
        break;
    case 6:
        // The guide line shows where to cut, and is seen only while the scissors are in use.
        guide_->setOpacity(255);
        t->setTexture(handPicture(6));
        break;
    case 7:
        pickPoint_ = p.layer;
        playEffect("machine.mp3", true);
        t->setVisible(false);
        dryer_->setPosition(p.layer + Vec2(50, -50));
        break;
    case 9:
        playEffect("spa_steam machine.mp3", true);
        steam_->resetSystem();
        t->setTexture(handPicture(9));
        break;
    // Tools 4, 5 and 8 need only the picture they have in the hand.
    default: // the combs
        t->setTexture(handPicture(number));
        break;
    }
}

void HairTretment::startSmokeMachine() {
    const Vec2 rest = layout::at(kSmokeRest.x, kSmokeRest.y);
    // The run takes 9 s: 2 s down, 6 s of smoke, a 0.5 s pause and 0.5 s back up. The step
    // advances only at the very end, so the next tool is not enabled while the machine is still
    // over the hair.
    smokeMachine_->runAction(engine::Sequence::create(
        engine::MoveTo::create(2.0f, rest), engine::CallFunc::create([this] {
            smoke_->resetSystem();
            playEffect("Smoke Machine.mp3");
        }),
        engine::DelayTime::create(6.0f), engine::CallFunc::create([this] {
            smoke_->stopSystem();
            stopEffects();
            playEffect("particle 1.mp3");
            burstAt(hairBurst_, hair_->getPosition());
        }),
        engine::DelayTime::create(0.5f), engine::MoveTo::create(0.5f, rest + Vec2(0, 1000)),
        engine::CallFunc::create([this] { advanceStep(); })));
}

void HairTretment::onTouchesMoved(engine::Touch* touch) {
    if (layout::locked(bg_)) return;
    // Moves are floored at y 150, so a tool dragged to the bottom of the scene stays above that
    // height.
    const Points p = convertTouch(*this, *hairLayer_, *tools_.layer(), touch->getLocation(), true);
    switch (selected_) {
    case 1:
        moveShower(p);
        break;
    case 2:
        moveTowel(p);
        break;
    case 4:
    case 5:
    case 8:
        moveComb(selected_, p);
        break;
    case 6:
        moveScissors(p);
        break;
    case 7:
        moveDryer(p);
        break;
    case 9:
        moveSteamer(p);
        break;
    // Nothing is held, either because no tool was picked or because a finished one has cleared
    // selected_ while the finger is still down.
    default:
        break;
    }
}

// A release during a lock is dropped, which is why the handlers that finish a tool clear selected_
// themselves instead of waiting for this call.
void HairTretment::onTouchesEnded(engine::Touch*) {
    if (layout::locked(bg_)) return;
    releaseTool();
}

void HairTretment::releaseTool() {
    const int number = selected_;
    engine::Sprite* t = tools_.tool(number);
    switch (number) {
    case 1:
        // The shower head is drawn kShowerOffset away from the finger, so its way back needs the
        // same offset.
        tools_.putBack(showerHead_, pickPoint_ + kShowerOffset, 1, [this, t] {
            showerHead_->setPosition(kFarOff);
            t->setVisible(true);
        });
        break;
    case 2:
        tools_.putBack(towel_, pickPoint_, 2, [this, t] {
            towel_->setPosition(kFarOff);
            t->setVisible(true);
        });
        break;
    case 7:
        // Letting go in the middle of drying would otherwise leave the hanging hair swinging.
        stopFlutter();
        tools_.putBack(dryer_, pickPoint_, 7, [this, t] {
            dryer_->setPosition(kFarOff);
            t->setVisible(true);
        });
        break;
    case 9:
        steam_->stopSystem();
        // Once its steam is off, the steamer goes back the same way as the combs and scissors.
        [[fallthrough]];
    case 4:
    case 5:
    case 6:
    case 8:
        if (number == 6) guide_->setOpacity(0);
        // A flag left by a stroke must not block the next tool, since they all share this probe.
        probe_->setTag(0);
        tools_.putBackTool(number, panelPicture(number));
        break;
    default:
        return;
    }
    selected_ = 0;
}

// --- tools while dragged -------------------------------------------------------

void HairTretment::moveShower(const Points& p) {
    showerHead_->setPosition(p.layer + kShowerOffset);
    // Puts the probe under the falling water instead of under the finger.
    probe_->setPosition(p.hair + Vec2(-200, -100));
    // Drops appear where the water falls.
    drops_.forEachUnder(*probe_, [](int, engine::Sprite& drop) {
        if (drop.getTag() != kDone) {
            drop.setTag(kDone);
            drop.setOpacity(255);
        }
        return true;
    });
    for (engine::Sprite* wet : wet_) {
        if (wet->getTag() == kDone || !probe_->intersects(*wet)) continue;
        // Each move over a layer adds 2, and the limit of 249 keeps the sum within a byte. From 0
        // it takes 125 moves to reach 250, and the next one marks the layer full and counts it.
        if (wet->getOpacity() <= 249) {
            wet->setOpacity(static_cast<std::uint8_t>(wet->getOpacity() + 2));
            continue;
        }
        markFull(wet);
        ++counter_;
    }
    if (counter_ < 3) return;
    // Cleared before the finish, so moves made before the finger lifts no longer reach this
    // handler.
    selected_ = 0;
    // The towel uses the same counter for its dried drops and must start from 0.
    counter_ = 0;
    finishCarried(1, showerHead_);
    // Cells the water missed are made wet as well, because the towel counts only drops tagged
    // kDone.
    drops_.setAll(255, kDone);
    for (engine::Sprite* s : wet_)
        markFull(s);
    // The pieces become visible here, but the kDone tag also keeps the scissors from cutting them
    // until step 5 clears it.
    for (engine::Sprite* s : pieces_)
        markFull(s);
    // After a first wait of 1 s one random cell drips every 0.5 s, until the towel step ends the
    // timer.
    schedule([this](float) { ShowerDropAnimation(); }, 0.5f, kRepeatForever, 1.0f, kShowerDrip);
}

// Shared ending of the shower and the towel: the carrier jumps out of view, the panel picture
// returns at once, and the step advances after completeTool's wait. No target is passed because
// there is no layer to clear.
void HairTretment::finishCarried(int number, engine::Node* carrier) {
    completeTool(
        bg_, nullptr, hairBurst_, hair_->getPosition(),
        [this, number, carrier] {
            carrier->setPosition(kFarOff);
            tools_.tool(number)->setVisible(true);
        },
        [this] { advanceStep(); });
}

void HairTretment::moveTowel(const Points& p) {
    towel_->setPosition(p.layer);
    // Here the probe serves the rubbing sound only; drying is tested with the towel's own box.
    probe_->setPosition(p.hair);
    probeThrottle(probe_, *hair_, "towel rub.mp3", 0.79f);
    // counter_ holds the number of dried drops between moves, and towelPass sets it back to 0 when
    // it returns true.
    if (!towelPass(drops_, *towel_, 10, counter_)) return;
    selected_ = 0;
    finishCarried(2, towel_);
    // Stops the drip timer, so that no drop keeps running over hair that is now dry.
    unschedule(kShowerDrip);
}

void HairTretment::moveComb(int number, const Points& p) {
    const CombUse use = combUse(number);
    tools_.tool(number)->setPosition(p.panel + use.toolAt);
    // Handlers set the probe's scale on each move because the scissors use a smaller one, 0.3
    // against 0.5 here.
    probe_->setScale(0.5f * layout::scale());
    const Vec2 tip = p.hair + use.probeAt;
    probe_->setPosition(tip);
    const Comb comb{&tools_, number,     panelPicture(number),
                    bg_,     hairBurst_, {cutHair_[0], cutHair_[1], cutHair_[2]}};
    // True comes back only for the finishing stroke. The comb is let go at once, while advanceStep
    // follows 0.2 s later.
    if (combStroke(comb, probe_, wet_[static_cast<std::size_t>(use.layer - 1)],
                   use.cutFromProbe ? tip : p.hair, [this] { advanceStep(); }))
        selected_ = 0;
}

void HairTretment::moveScissors(const Points& p) {
    tools_.tool(6)->setPosition(p.panel - Vec2(70, 0));
    probe_->setScale(0.3f * layout::scale());
    probe_->setVisible(false);
    probe_->setPosition(p.hair - Vec2(170, 0));
    // A cut needs the probe on the guide line as well as on a piece, and the tag blocks a second
    // cut while one is running.
    if (probe_->getTag() == kDone || !probe_->intersects(*guide_)) return;
    for (int k = 1; k <= kPieces; ++k) {
        engine::Sprite* s = pieces_[static_cast<std::size_t>(k - 1)];
        // Pieces already cut are skipped; if the probe touches several others, the lowest number
        // is cut and the rest wait for another stroke.
        if (s->getTag() == kDone || !probe_->intersects(*s)) continue;
        cut(k);
        return;
    }
}

void HairTretment::cut(int number) {
    engine::Sprite* s = pieces_[static_cast<std::size_t>(number - 1)];
    // Set until pieceCut clears it at the end of the animation, so that only one piece falls at a
    // time.
    probe_->setTag(kDone);
    s->setTag(kDone);
    cutIndex_ = number;
    selected_ = 0;
    // As long as the animation: four rounds of 0.1 s nudge and 0.2 s wait make 1.2 s, and the fall
    // adds 0.3 s.
    layout::lockFor(bg_, 1.5f);
    // The whole cut runs on the piece, not on the scissors: taking the
    // scissors again stops the scissors' actions, and must not stop a piece
    // half-way through its fall (the probe would stay flagged for good).
    engine::Sprite* scissors = tools_.tool(6);
    auto snip = [scissors] {
        scissors->setTexture("HairTretment_MoveTool_6_1.png");
        playEffect("scissors_cut.mp3");
    };
    auto open = [scissors] { scissors->setTexture(handPicture(6)); };
    const Vec2 nudge(0, -10);
    const auto angle = static_cast<float>(engine::Random::instance().uniformInt(-200, 200));
    // The scissors close and open twice while the piece slips down 10 units a round, 40 in all.
    // The nudges leave x unchanged, so the x read here is still right when the fall begins.
    s->runAction(engine::Sequence::create(engine::ActionList{
        engine::CallFunc::create(snip),
        engine::MoveBy::create(0.1f, nudge),
        engine::DelayTime::create(0.2f),
        engine::CallFunc::create(open),
        engine::MoveBy::create(0.1f, nudge),
        engine::DelayTime::create(0.2f),
        engine::CallFunc::create(snip),
        engine::MoveBy::create(0.1f, nudge),
        engine::DelayTime::create(0.2f),
        engine::CallFunc::create(open),
        engine::MoveBy::create(0.1f, nudge),
        engine::DelayTime::create(0.2f),
        engine::Spawn::create(engine::MoveTo::create(0.3f, {s->getPositionX(), -200 * layout::baseY()}),
                              engine::RotateTo::create(0.3f, angle)),
        engine::Hide::create(),
        engine::CallFunc::create([this] { pieceCut(); }),
    }));
}

void HairTretment::pieceCut() {
    cutIndex_ = 0;
    probe_->setTag(0);
    ++counter_;
    engine::Sprite* scissors = tools_.tool(6);
    // The last piece ends the scissors' work: completeTool fades the guide line through its target
    // argument, and the counter goes back to 0.
    if (counter_ == kPieces) {
        counter_ = 0;
        scissors->setTag(kDone);
        selected_ = 0;
        const Vec2 middle = kPiecePoints[2];
        completeTool(
            bg_, guide_, hairBurst_, layout::at(middle.x, middle.y), [this] { tools_.sendHome(6); },
            [this, scissors] {
                scissors->setTexture(panelPicture(6));
                advanceStep();
            });
        return;
    }
    // Taken again already: the scissors stay in the hand for the next cut.
    if (selected_ == 6) return;
    // cut had already cleared selected_, so releaseTool did not bring the scissors home; that
    // happens here. Tool 6 stands in slot 5.
    guide_->setOpacity(0);
    scissors->stopAllActions();
    scissors->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.2f, tools_.slot(5)),
        engine::CallFunc::create([scissors] { scissors->setTexture(panelPicture(6)); })));
}

// Wet layer 1 is the timer for both the dryer and the steamer, losing 1 per move over the hair.
// From 255 it reaches 9 after 246 moves, and the 247th returns true and tags it kDone.
bool HairTretment::countDown() {
    engine::Sprite* counter = wet_[0];
    if (counter->getOpacity() > 9) {
        counter->setOpacity(static_cast<std::uint8_t>(counter->getOpacity() - 1));
        return false;
    }
    probe_->setTag(0);
    counter->setTag(kDone);
    selected_ = 0;
    return true;
}

// Opacity 255 also tells moveDryer that no swing is running, so it must be restored together with
// the rotation. It leaves the layer full for comb 8, which fades it next.
void HairTretment::stopFlutter() {
    engine::Sprite* hanging = wet_[2];
    hanging->stopAllActions();
    hanging->setOpacity(255);
    hanging->setRotation(0);
}

void HairTretment::moveDryer(const Points& p) {
    dryer_->setPosition(p.layer + Vec2(-60, 80));
    probe_->setScale(0.5f * layout::scale());
    probe_->setPosition(p.hair + Vec2(-140, 160));
    engine::Sprite* counter = wet_[0];
    // Leaving the hair stops the swing, and so does a finished counter.
    if (counter->getTag() == kDone || !probe_->intersects(*counter)) {
        stopFlutter();
        return;
    }
    engine::Sprite* hanging = wet_[2];
    // 254 marks the swing as running, so the endless rotation is started once and not again on
    // each move.
    if (hanging->getOpacity() == 255) {
        hanging->setOpacity(254);
        hanging->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::RotateTo::create(0.2f, -2), engine::RotateTo::create(0.2f, 2))));
    }
    if (!countDown()) return;
    stopFlutter();
    tools_.tool(7)->setTag(kDone);
    completeTool(
        bg_, counter, hairBurst_, counter->getPosition(),
        [this] {
            dryer_->setPosition(kFarOff);
            engine::Sprite* t = tools_.tool(7);
            t->stopAllActions();
            t->setVisible(true);
        },
        [this] { advanceStep(); });
}

void HairTretment::moveSteamer(const Points& p) {
    tools_.tool(9)->setPosition(p.panel + Vec2(0, 80));
    probe_->setScale(0.5f * layout::scale());
    probe_->setPosition(p.hair + Vec2(0, 100));
    engine::Sprite* counter = wet_[0];
    // The order matters: countDown changes the counter, so it may run only after the overlap test
    // has passed.
    if (counter->getTag() == kDone || !probe_->intersects(*counter) || !countDown()) return;
    steam_->stopSystem();
    engine::Sprite* steamer = tools_.tool(9);
    steamer->setTag(kDone);
    completeTool(
        bg_, counter, hairBurst_, counter->getPosition(), [this] { tools_.sendHome(9); },
        [this, steamer] {
            // The hand picture stays until the steamer has had its 0.2 s to go home.
            steamer->setTexture(panelPicture(9));
            advanceStep();
        });
}

// --- step machine ----------------------------------------------------------------

void HairTretment::advanceStep() {
    // step_ rises by one per finished tool, and the switch below reads it as the number of tools
    // done.
    ++step_;
    ChackToolComplate();
}

void HairTretment::ChackToolComplate() {
    // Each step starts with an unflagged probe, whatever the previous tool left on it.
    probe_->setTag(0);
    if (panel_) panel_->play_vocal();
    // From the dryer on, wet layer 1 is a hidden counter of the drying.
    auto resetCounter = [this] {
        // The comb of step 3 has already faded this layer out, so it can be reused unseen. Opacity
        // and tag are both reset because a finished countdown leaves 0 and kDone.
        engine::Sprite* counter = wet_[0];
        counter->setVisible(false);
        counter->setOpacity(255);
        counter->setTag(0);
    };
    auto freshCutHair = [this] {
        for (engine::Sprite* s : cutHair_)
            s->setTexture("CutHair.png");
    };
    // After step n tool n + 1 comes next. It is enabled in place when it shares the panel page
    // with the last tool, as 2 does with 1; otherwise the panel slides to its page, as for tool 3
    // on page 1.
    switch (step_) {
    case 1:
        tools_.enable(2);
        break;
    case 2:
        tools_.slideTo(1, 3);
        break;
    case 3:
        tools_.enable(4);
        break;
    case 4:
        tools_.slideTo(2, 5);
        freshCutHair();
        break;
    case 5:
        tools_.enable(6);
        // Lifts the tag set at the end of the shower, which makes the pieces cuttable.
        for (engine::Sprite* s : pieces_)
            s->setTag(0);
        break;
    case 6:
        tools_.slideTo(3, 7);
        resetCounter();
        break;
    case 7:
        tools_.enable(8);
        freshCutHair();
        break;
    case 8:
        tools_.slideTo(4, 9);
        resetCounter();
        break;
    case kLastStep:
        if (panel_) panel_->ViewComplete();
        Analytics::logEvent("HairTretmentEnd");
        break;
    default:
        break;
    }
}

void HairTretment::JumpAction(engine::Node* sprite) {
    jumpAction(sprite);
}

void HairTretment::ShowerDropAnimation() {
    // Cells are numbered from 1, and both ends of the range can be drawn.
    drops_.drip(engine::Random::instance().uniformInt(1, CellGrid::kCells));
}

} // namespace salon
