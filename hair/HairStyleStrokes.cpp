// The styling strokes: each step shows a guide arrow with a chain of light
// dots; the styling tool lights them in order, and a fully lit arrow moves
// the hair picture one frame on. Style 3's second step is done by dropping
// tool 13 on its placement target instead.
#include "hair/HairStyle.h"

#include "hair/HairTools.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"

#include <cstdio>

namespace salon {

using engine::Vec2;
using namespace hair;

// Frames run from 1 to styleFrames(style). The frame for step s shows the hair before that step is
// done, so style 1 with its 13 steps ends on frame 14.
std::string HairStyle::stepPicture(int style, int step) {
    char name[64];
    std::snprintf(name, sizeof name, "HairStyle_%d_%d.png", style, step);
    return name;
}

// The colour is the spray's tool number less 3, as the callers in the spray code work it out;
// passing the tool number itself would name another picture.
std::string HairStyle::colourPicture(int style, int colour) {
    char name[64];
    std::snprintf(name, sizeof name, "ColorHair_%d_%d.png", style, colour);
    return name;
}

// Needs style_ to be set first, because the arrow scale depends on it. The dots are children of
// their arrow, so they move, turn and hide with it and take their places in its own pixels. Each
// list starts with dot 0, which makes a dot's number its index: kind 1 holds 6 sprites, kind 2
// holds 11.
void HairStyle::buildArrows() {
    const float scale = layout::scale() * arrowFactor(style_);
    for (int kind = 1; kind <= 2; ++kind) {
        engine::Sprite* a =
            layout::addSprite(hairLayer_, numbered("HairArrow_%d.png", kind), kFarOff, scale, 10);
        a->setVisible(false);
        arrows_[static_cast<std::size_t>(kind - 1)] = a;
        auto& dots = dots_[static_cast<std::size_t>(kind - 1)];
        for (int d = 0; d <= kArrowDots[kind]; ++d) {
            char name[64];
            std::snprintf(name, sizeof name, "HairArrow_Ligth_%d_%d.png", kind, d);
            const StylePoint at = d == 0 ? StylePoint{} : arrowDot(kind, Mirror::None, d);
            // Scale 0 keeps a dot unseen until lightDots grows it.
            engine::Sprite* dot = layout::addSprite(a, name, {at.x, at.y}, 0, 10);
            // Dot 0 is lit from the start so that dot 1 can be lit first.
            dot->setTag(d == 0 ? kDone : 0);
            dots.push_back(dot);
        }
    }
}

engine::Sprite* HairStyle::arrow(int kind) const {
    return kind == 1 || kind == 2 ? arrows_[static_cast<std::size_t>(kind - 1)] : nullptr;
}

// Gives null for a number outside the list, so kind 1 answers to 0 through 5.
engine::Sprite* HairStyle::dot(int kind, int number) const {
    if (kind != 1 && kind != 2) return nullptr;
    const auto& dots = dots_[static_cast<std::size_t>(kind - 1)];
    return number >= 0 && number < static_cast<int>(dots.size()) ? dots[static_cast<std::size_t>(number)]
                                                                 : nullptr;
}

// Null once styleStep_ has passed the last table entry: style 1 has entries for steps 1 to 13, and
// step 14 means finished.
const StyleStep* HairStyle::currentStep() const {
    const auto steps = styleSteps(style_);
    if (styleStep_ < 1 || styleStep_ > static_cast<int>(steps.size())) return nullptr;
    return &steps[static_cast<std::size_t>(styleStep_ - 1)];
}

// Also null for a step whose entry holds kNoArrow, which keeps lightDots idle during style 3's
// step 2.
engine::Sprite* HairStyle::currentArrow() const {
    const StyleStep* step = currentStep();
    if (!step || (step->at.x == kNoArrow.x && step->at.y == kNoArrow.y)) return nullptr;
    return arrow(step->arrow);
}

void HairStyle::ArrowSetReset() {
    litCount_ = 0;
    for (int kind = 1; kind <= 2; ++kind) {
        engine::Sprite* a = arrow(kind);
        a->setVisible(false);
        a->setPosition(kFarOff);
        // Starts at 1 because dot 0 must keep its kDone tag; without it dot 1 could never be lit
        // on the next arrow.
        for (int d = 1; d <= kArrowDots[kind]; ++d) {
            dot(kind, d)->stopAllActions();
            dot(kind, d)->setScale(0);
            dot(kind, d)->setTag(0);
        }
    }
}

void HairStyle::ArrowSet() {
    // Tested before the hand, so the styling finishes even if the tool was put down after the last
    // stroke.
    if (styleStep_ >= styleFrames(style_)) {
        finishStyling();
        return;
    }
    if (hand_ != 2 && hand_ != 3 && hand_ != 13) return;
    const StyleStep* step = currentStep();
    if (!step) return;

    // Arrow 2 and its dots take the step's mirror.
    engine::Sprite* curve = arrow(2);
    // Arrow 2 is shared by all steps, so both flips are set afresh each time, or a mirror would
    // carry over from an earlier step. A mirror given with arrow 1 is ignored: style 4's step 17
    // names TopBottom but leaves the curve plain.
    curve->setFlippedX(step->arrow == 2 &&
                       (step->mirror == Mirror::LeftRight || step->mirror == Mirror::LeftRightWide));
    curve->setFlippedY(step->arrow == 2 && step->mirror == Mirror::TopBottom);
    const Mirror mirror = step->arrow == 2 ? step->mirror : Mirror::None;
    for (int d = 1; d <= kArrowDots[2]; ++d) {
        const StylePoint at = arrowDot(2, mirror, d);
        dot(2, d)->setPosition(at.x, at.y);
    }

    if (style_ == 3 && styleStep_ == 2) {
        // The comb retires and tool 13 takes its place for this step.
        engine::Sprite* comb = tool(2);
        comb->setTag(kDone);
        tools_.sendHome(2);
        // With no tool in hand, another call to ArrowSet returns early instead of running this
        // swap again.
        hand_ = 0;
        bg_->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.2f), engine::CallFunc::create([this] {
                                         engine::Sprite* comb = tool(2);
                                         comb->setTexture("HairStylePenalTool_2.png");
                                         comb->setVisible(false);
                                         engine::Sprite* extra = tool(13);
                                         extra->setScale(layout::scale());
                                         extra->setVisible(true);
                                         ToolPanel::enable(extra);
                                     })));
        return;
    }
    engine::Sprite* a = arrow(step->arrow);
    a->setPosition(layout::at(step->at.x, step->at.y));
    a->setRotation(step->rotation);
    a->setVisible(true);
}

void HairStyle::finishStyling() {
    // Runs once, from the styling stage only: a tool picked again while the
    // last arrow's 0.7 s pass on must not finish the styling twice.
    const int number = stylingTool(style_);
    engine::Sprite* styler = tool(number);
    if (stage_ != 1 || styler->getTag() == kDone) return;
    // The tag turns away a second call during the 0.2 s before the stage advances.
    styler->setTag(kDone);
    playEffect("particle 1.mp3");
    burstAt(burst_, hair_->getPosition());
    tools_.sendHome(number);
    hand_ = 0;
    bg_->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.2f), engine::CallFunc::create([this, number] {
            tool(number)->setTexture(number == 3 ? "HairStylePenalTool_3.png" : "HairStylePenalTool_2.png");
            advanceStage(1);
        })));
}

// Lights at most one dot per call: the one whose predecessor is already lit, and only while the
// probe touches it. Expects hand_ to name a tool, since that sprite is moved before anything is
// checked.
void HairStyle::lightDots(const Points& p) {
    const float L = layout::scale();
    engine::Sprite* styler = tool(hand_);
    styler->setPosition(p.panel + Vec2(-50, 0));
    probe_->setScale(0.5f * L);
    probe_->setPosition(p.hair + Vec2(-100, 0));

    const StyleStep* step = currentStep();
    engine::Sprite* a = currentArrow();
    // A running action on hair_ serves as the lock between dots. Each dot but the last holds it
    // for 0.3 s, so a 5-dot arrow takes at least 4 x 0.3 = 1.2 s from first dot to last.
    if (!step || !a || !a->isVisible() || hair_->getNumberOfRunningActions() > 0) return;
    const int count = kArrowDots[step->arrow];
    const engine::Rect probeBox = probe_->getBoundingBox();
    for (int i = 0; i < count; ++i) {
        engine::Sprite* next = dot(step->arrow, i + 1);
        if (next->getTag() == kDone || dot(step->arrow, i)->getTag() != kDone) continue;
        // The dot's place is in the turned and scaled arrow's space, while the probe lives in the
        // hair layer, so it goes through world space to be compared.
        const Vec2 centre = hairLayer_->convertToNodeSpace(a->convertToWorldSpace(next->getPosition()));
        const engine::Size size = next->getContentSize();
        // Built from the unscaled picture size, because an unlit dot has scale 0 and its own
        // bounding box would be empty.
        const engine::Rect box(centre.x - size.width / 2, centre.y - size.height / 2, size.width,
                               size.height);
        if (!probeBox.intersectsRect(box)) continue;

        next->setTag(kDone);
        ++litCount_;
        if (hand_ == 3) {
            styler->runAction(engine::Animate::create(
                engine::Animation::create({"HairStyleMoveTool_3_1.png", "HairStyleMoveTool_3.png"}, 0.1f)));
        }
        next->runAction(engine::ScaleTo::create(0.2f, L));
        if (litCount_ == count) {
            playEffect("ArrowMoveSound.mp3");
            playEffect("particle 1.mp3");
            burstAt(burst_, layout::at(step->at.x, step->at.y));
            // The frame changes after 0.4 s and the next arrow comes 0.3 s later. The step number
            // must rise before ArrowSet runs, as that picks the arrow, or the finish, from it. The
            // sequence runs on hair_, so no dot can be lit meanwhile.
            hair_->runAction(engine::Sequence::create(
                engine::DelayTime::create(0.4f), engine::CallFunc::create([this] {
                    ++styleStep_;
                    hair_->setTexture(stepPicture(style_, styleStep_));
                    ArrowSetReset();
                }),
                engine::DelayTime::create(0.3f), engine::CallFunc::create([this] { ArrowSet(); })));
        } else {
            playEffect("LigthTouchSound.mp3");
            // This bare delay changes nothing on screen; it only keeps the lock above closed.
            hair_->runAction(engine::DelayTime::create(0.3f));
        }
        return;
    }
}

void HairStyle::placeTool13(const Points& p) {
    engine::Sprite* extra = tool(13);
    extra->setPosition(p.panel);
    probe_->setScale(0.5f * layout::scale());
    probe_->setPosition(p.hair);
    if (!placeTarget_->isVisible() || !probe_->intersects(*placeTarget_)) return;
    // Hiding the target makes later calls return at the test above, so the step is counted once.
    placeTarget_->setVisible(false);
    extra->setPosition(kFarOff);
    extra->setTag(kDone);
    extra->setVisible(false);
    hand_ = 0;
    playEffect("particle 1.mp3");
    // ArrowSet is not called here: hand_ is 0, so it would show nothing. The arrow of step 3 has
    // to wait until the comb is in hand again.
    hair_->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.1f), engine::CallFunc::create([this] {
                                     ++styleStep_;
                                     hair_->setTexture(stepPicture(style_, styleStep_));
                                     ArrowSetReset();
                                 }),
                                 engine::DelayTime::create(0.3f), engine::CallFunc::create([this] {
                                     engine::Sprite* comb = tool(2);
                                     // Actions are stopped before the scale is set, so that none
                                     // still running can alter it afterwards.
                                     comb->stopAllActions();
                                     comb->setScale(layout::scale());
                                     comb->setVisible(true);
                                     ToolPanel::enable(comb);
                                 })));
}

} // namespace salon
