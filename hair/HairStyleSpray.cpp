// The colour sprays: a spray wipes the old look off a snapshot of the head
// where it passes, uncovering the same style in the new colour beneath, and
// counts the water drops of the cell grid it passes over. Enough drops
// colour the whole hair and move the stage on.
#include "hair/HairStyle.h"

#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "frame/Painter.h"
#include "hair/HairTools.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/store/UserDefault.h"

namespace salon {

using engine::Vec2;
using namespace hair;

namespace {

// The banner squeeze comes back after a canvas was drawn unsqueezed.
void squeezeAgain(engine::Scene* scene) {
    const float adScale = engine::UserDefault::instance().getFloatForKey(keys::AdScale);
    if (scene && adScale > 0 && adScale < 1) scene->setScaleY(adScale);
}

} // namespace

void HairStyle::resetTexture() {
    engine::Scene* scene = getScene();
    if (scene) scene->setScaleY(1);
    if (canvas_) {
        // Drawn in hair-layer units, which are canvas pixels, wherever the
        // layer stands and however the scene is squeezed.
        canvas_->clear(0, 0, 0, 0);
        canvas_->begin();
        canvas_->render(girl_, engine::AffineTransform::identity());
        canvas_->render(hair_, engine::AffineTransform::identity());
        canvas_->end();
    }
    squeezeAgain(scene);
    overlay_->setVisible(true);
    drops_.setAll(0, 0);
}

void HairStyle::pickSpray(int number, const Points& p) {
    playEffect("click_btn.mp3");
    engine::Sprite* badge = sprayBadge(number);
    if (badge && badge->isVisible()) {
        openItemPopup(kColourCategory, {320, 588});
        return;
    }
    hand_ = 4;
    if (number != chosenColour_) {
        chosenColour_ = number;
        resetTexture();
    }
    sprayStart_ = p.hair;
    // The overlay shows the colour being sprayed, not the last completed one.
    overlay_->setTexture(colourPicture(style_, number - 3));
    engine::Sprite* icon = tool(number);
    icon->stopAllActions();
    sprayLast_ = p.hair;

    spray_->stopAllActions();
    const std::string puffing = numbered("HairStyleMoveTool_%d_1.png", number);
    const std::string resting = numbered("HairStyleMoveTool_%d.png", number);
    spray_->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::CallFunc::create([this, puffing] {
                                     spray_->setTexture(puffing);
                                     sprayParticle_->resetSystem();
                                     playEffect("spa_spray.mp3");
                                 }),
                                 engine::DelayTime::create(0.48f), engine::CallFunc::create([this, resting] {
                                     spray_->setTexture(resting);
                                     sprayParticle_->stopSystem();
                                 }),
                                 engine::DelayTime::create(0.3f))));
    icon->setVisible(false);
}

void HairStyle::sprayMove(const Points& p) {
    spray_->setPosition(p.hair);
    probe_->setScale(0.3f * layout::scale());
    probe_->setPosition(p.hair + Vec2(-50, 50));

    engine::Scene* scene = getScene();
    if (scene) scene->setScaleY(1);
    lastStamps_ = canvas_ ? frame::paintStroke(*canvas_, *brushTemplate_, *stamp_, sprayLast_, p.hair,
                                               {-50, 50}, frame::kEraseUnderBrush)
                          : 0;
    squeezeAgain(scene);
    sprayLast_ = p.hair;

    const int threshold = colourDrops(style_);
    bool complete = false;
    drops_.forEachUnder(*probe_, [&](int, engine::Sprite& drop) {
        if (drop.getTag() == kDone) return true;
        drop.setTag(kDone);
        if (cellCount_++ >= 1) {
            // From the second counted drop on the colour can no longer change.
            done_->setVisible(false);
            for (int t = kFirstSpray; t <= kLastSpray; ++t) {
                if (t == chosenColour_) continue;
                tool(t)->setTag(kDone);
                tool(t)->setOpacity(150);
            }
        }
        if (cellCount_ < threshold) return true;
        complete = true;
        return false;
    });
    if (complete) completeColour();
}

void HairStyle::completeColour() {
    if (canvas_) canvas_->clear(0, 0, 0, 0);
    cellCount_ = 0;
    hand_ = 0;
    const int chosen = chosenColour_;
    colourNumber_ = chosen - 3;
    for (int t = kFirstSpray; t <= kLastSpray; ++t) {
        tool(t)->setTag(0);
        tool(t)->setOpacity(255);
    }
    hair_->setTexture(colourPicture(style_, colourNumber_));
    spray_->stopAllActions();
    sprayParticle_->stopSystem();
    spray_->runAction(engine::Sequence::create(engine::MoveTo::create(0.3f, sprayStart_),
                                               engine::CallFunc::create([this, chosen] {
                                                   tool(chosen)->setVisible(true);
                                                   if (chosenColour_ == chosen) chosenColour_ = 0;
                                               }),
                                               engine::Place::create(kFarOff)));
    stopEffects();
    playEffect("particle 1.mp3");
    burstAt(burst_, hair_->getPosition());
    const int from = stage_;
    bg_->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                            engine::CallFunc::create([this, from] { advanceStage(from); })));
}

void HairStyle::settleColour() {
    if (chosenColour_ == 0 || colourNumber_ == 0) return;
    // A second colour was begun but not finished: the head keeps the last
    // completed colour everywhere.
    if (canvas_) canvas_->clear(0, 0, 0, 0);
    overlay_->setTexture(colourPicture(style_, colourNumber_));
    cellCount_ = 0;
    chosenColour_ = 0;
}

void HairStyle::EndMethodeForCrash_4() {
    stopEffects();
    layout::lockFor(bg_, 0.5f);
    probe_->setTag(0);
    spray_->stopAllActions();
    sprayParticle_->stopSystem();
    engine::Sprite* icon = tool(chosenColour_);
    spray_->runAction(
        engine::Sequence::create(engine::MoveTo::create(0.3f, sprayStart_), engine::CallFunc::create([icon] {
                                     if (icon) icon->setVisible(true);
                                 }),
                                 engine::Place::create(kFarOff), engine::CallFunc::create([this, icon] {
                                     if (icon) jumpAction(icon);
                                     hand_ = 0;
                                 })));
}

} // namespace salon
