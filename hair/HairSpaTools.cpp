// What each hair spa tool does while it is dragged over the hair: where the
// tool and its probe stand, what every move changes, how progress is counted
// and the threshold that finishes the tool.
#include "hair/HairSpa.h"

#include "frame/Painter.h"
#include "hair/HairTools.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"

namespace salon {

using engine::Vec2;
using namespace hair;

namespace {

// moveShower() starts the repeating drip under this key and moveTowel() stops it by the same key.
const std::string kShowerDrip = "ShowerDropAnimation";

// Adds to an opacity without wrapping past 255.
std::uint8_t raised(std::uint8_t opacity, int by) {
    // For example 250 raised by 10 gives 255; a bare cast of 260 would give 4.
    return static_cast<std::uint8_t>(std::min(255, opacity + by));
}

} // namespace

// Drags one piece of debris to the bin. dragged_ counts from 1, with 0 for none, hence k - 1 in
// the array.
void HairSpa::moveDebris(const Points& p) {
    if (dragged_ == 0) return;
    const int k = dragged_;
    engine::Sprite* copy = debrisCopies_[static_cast<std::size_t>(k - 1)];
    copy->setLocalZOrder(10);
    copy->setPosition(p.panel);
    if (!copy->intersects(*binMouth_) || copy->getTag() == kDone) return;

    selected_ = 0;
    layout::lockFor(bg_, 0.5f);
    copy->setLocalZOrder(1); // between the bin's back and front
    // dragged_ stays set until the 0.3 s drop ends, so this tag is what stops further moves from
    // dropping the same piece again.
    copy->setTag(kDone);
    copy->setPosition(binMouth_->getPosition());
    const Vec2 spot = restingSpot(k);
    coin_->setPosition(spot);
    playEffect("put in dust bin.mp3");
    copy->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(0.3f, spot), engine::RotateTo::create(0.3f, 720)),
        engine::CallFunc::create([this] {
            coin_->resetSystem();
            playEffect("particle 1.mp3");
            ++binCount_;
            dragged_ = 0;
            // The last piece frees the comb, tool 2, by resetting its tag; before that the rings
            // for the remaining pieces are started again.
            if (binCount_ == kDebris) {
                tools_.tool(2)->setTag(0);
                binFront_->setTag(kDone);
                burstAt(panelBurst_, tools_.slot(1));
                advanceStep();
            } else {
                restartDebrisRings();
            }
        })));
}

// Shared by both combs. The hair:: prefix is needed, because this member hides the free function
// of the same name. A true result ends the drag.
void HairSpa::combStroke(int number, engine::Sprite* probe, engine::Sprite* dirt, const Vec2& cutFrom,
                         const std::string& picture) {
    if (hair::combStroke({&tools_, number, picture, bg_, hairBurst_, {cutHair_[0], cutHair_[1], cutHair_[2]}},
                         probe, dirt, cutFrom, [this] { advanceStep(); }))
        selected_ = 0;
}

void HairSpa::moveComb(const Points& p) {
    engine::Sprite* comb = tools_.tool(2);
    comb->setPosition(p.panel - Vec2(0, 50));
    // The comb uses binMouth_ as its probe at half scale, so from the first stroke on that sprite
    // no longer marks the mouth of the bin.
    binMouth_->setScale(0.5f * layout::scale());
    binMouth_->setPosition(p.layer - Vec2(0, 50));
    combStroke(2, binMouth_, combDirts_[1], p.hair, "HairSpa_Move_Comb.png");
}

void HairSpa::moveShampoo(const Points& p) {
    probe_->setPosition(p.hair);
    const bool overHair = probe_->intersects(*hair_);
    if (probe_->getOpacity() == 255 && overHair) {
        soapBubbles_->resetSystem();
        probeThrottle(probe_, *hair_, "blue mask.mp3", 0.5f);
    }
    if (!overHair) soapBubbles_->stopSystem();
    shampooHand_->setPosition(p.layer);

    foam_.forEachUnder(*probe_, [this](int, engine::Sprite& cell) {
        if (cell.getTag() == kDone) return true;
        // A cell that starts at 0 gains 50 per visit and reaches 250 after five; the sixth visit
        // sets it to 255 and marks it done.
        if (cell.getOpacity() <= 249) {
            cell.setOpacity(static_cast<std::uint8_t>(cell.getOpacity() + 50));
            return true;
        }
        cell.setOpacity(255);
        cell.setTag(kDone);
        // The old value is compared, so counting from 0 the 61st finished cell completes the tool.
        // The counter is then zeroed because the shower, towel and mask brush use it too.
        if (cellCount_++ < 60) return true;
        soapBubbles_->stopSystem();
        cellCount_ = 0;
        selected_ = 0;
        shampooHand_->setPosition(kFarOff);
        completeTool(bg_, shampooDirt_, hairBurst_, hair_->getPosition(), {}, [this] {
            tools_.tool(3)->setTag(kDone);
            advanceStep();
        });
        // Fills in the cells the hand missed. moveShower() skips cells that are not kDone, so it
        // needs the whole grid in this state.
        foam_.setAll(255, kDone);
        return false;
    });
}

// Fades foam out and water drops in, cell by cell under the same number. From 255 a cell falls by
// 10 to 5 in 25 visits, and the 26th clears it and completes its drop. The 51st cleared cell
// finishes the tool.
void HairSpa::moveShower(const Points& p) {
    showerHead_->setPosition(p.layer + Vec2(420, -250));
    probe_->setPosition(p.hair + Vec2(-200, -100));
    foam_.forEachUnder(*probe_, [this](int number, engine::Sprite& cell) {
        if (cell.getTag() != kDone) return true;
        engine::Sprite* drop = drops_.cell(number);
        if (cell.getOpacity() >= 11) {
            cell.setOpacity(static_cast<std::uint8_t>(cell.getOpacity() - 10));
            drop->setOpacity(raised(drop->getOpacity(), 10));
            return true;
        }
        cell.setOpacity(0);
        cell.setTag(0);
        drop->setOpacity(255);
        drop->setTag(kDone);
        if (cellCount_++ < 50) return true;
        showerHead_->setPosition(kFarOff);
        cellCount_ = 0;
        selected_ = 0;
        tools_.tool(4)->setVisible(true);
        completeTool(bg_, shampooDirt_, hairBurst_, hair_->getPosition(), {}, [this] {
            tools_.tool(4)->setTag(kDone);
            advanceStep();
        });
        foam_.setAll(0, 0);
        drops_.setAll(255, kDone);
        // The drip starts after 1 s and repeats every 0.5 s until moveTowel() has dried the hair.
        schedule([this](float) { ShowerDropAnimation(); }, 0.5f, kRepeatForever, 1.0f, kShowerDrip);
        return false;
    });
}

void HairSpa::moveTowel(const Points& p) {
    towel_->setPosition(p.layer);
    probe_->setPosition(p.hair);
    probeThrottle(probe_, *hair_, "towel rub.mp3", 0.79f);
    // Until towelPass() reports that drying is complete, a move does nothing more than place the
    // towel and play its sound.
    if (!towelPass(drops_, *towel_, 30, cellCount_)) return;
    towel_->setPosition(kFarOff);
    selected_ = 0;
    tools_.tool(5)->setVisible(true);
    completeTool(bg_, shampooDirt_, hairBurst_, hair_->getPosition(), {}, [this] {
        tools_.tool(5)->setTag(kDone);
        advanceStep();
    });
    unschedule(kShowerDrip);
}

void HairSpa::moveLiceComb(const Points& p) {
    engine::Sprite* comb = tools_.tool(6);
    const float L = layout::scale();
    comb->setPosition(p.panel + Vec2(-60, 70));
    probe_->setScale(0.3f * L);
    probe_->setPosition(p.hair + Vec2(-80, 90));
    // The comb has to reach a small box, 50 by 50 design units, around the hair's position;
    // touching the edge of the hair is not enough.
    const Vec2 corner = hair_->getPosition() - Vec2(25, 25);
    const engine::Rect target{corner.x, corner.y, 50 * layout::baseX(), 50 * layout::baseY()};
    if (!probe_->getBoundingBox().intersectsRect(target)) return;
    // Taken away from the target and the drag ended, so the popup is requested once. The comb then
    // pulses for 1 s and hides until closeLicePopup() shows it again.
    probe_->setPosition(kFarOff);
    selected_ = 0;
    comb->runAction(engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.2f * L),
                                             engine::ScaleTo::create(0.5f, L), engine::Hide::create(),
                                             engine::CallFunc::create([this] { JooPopupOpen(); })));
}

void HairSpa::moveSecondComb(const Points& p) {
    engine::Sprite* comb = tools_.tool(7);
    comb->setPosition(p.panel + Vec2(-130, -50));
    probe_->setScale(0.5f * layout::scale());
    // The cut starts at the comb's offset tip, where the probe stands, whereas moveComb() cuts
    // from the finger.
    const Vec2 tip = p.hair + Vec2(-150, -50);
    probe_->setPosition(tip);
    combStroke(7, probe_, combDirts_[0], tip, "HairSpaPenalTool_7.png");
}

void HairSpa::moveRub(const Points& p) {
    shampooHand_->setPosition(p.layer);
    probe_->setPosition(p.hair);
    rubParticle_->setPosition(p.layer);
    const bool over = probe_->intersects(*rubArea_);
    // Full opacity means the sound may play. It drops to 150 and returns after 0.5 s, which limits
    // the sound to about twice a second.
    if (over && probe_->getOpacity() == 255) {
        probe_->setOpacity(150);
        playEffect("BraslateSound.mp3");
        probe_->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.5f), engine::FadeTo::create(0, 255)));
        // The tag tells whether the particles are running. Leaving the area sets it to 0, so
        // coming back can start them again.
        if (rubParticle_->getTag() != kDone) {
            rubParticle_->setTag(kDone);
            rubParticle_->resetSystem();
        }
    }
    if (!over) {
        rubParticle_->setTag(0);
        rubParticle_->stopSystem();
        return;
    }
    // Each move over the area removes 2. From 255 it takes 123 moves to reach 9, and the next one
    // finishes the tool.
    if (rubArea_->getOpacity() >= 11) {
        rubArea_->setOpacity(static_cast<std::uint8_t>(rubArea_->getOpacity() - 2));
        return;
    }
    stopEffects();
    rubParticle_->stopSystem();
    rubParticle_->setTag(0);
    completeTool(
        bg_, rubArea_, hairBurst_, combDirts_[0]->getPosition(),
        [this] {
            tools_.tool(8)->stopAllActions();
            shampooHand_->setPosition(kFarOff);
        },
        [this] {
            tools_.tool(8)->setTag(kDone);
            advanceStep();
        });
    selected_ = 0;
}

void HairSpa::moveMaskBrush(const Points& p) {
    maskBrush_->setPosition(p.layer + Vec2(-20, 50));
    probe_->setPosition(p.hair + Vec2(-20, 180));
    probeThrottle(probe_, *oilOverlay_, "cream.mp3", 0.5f);

    if (engine::Scene* scene = getScene()) scene->setScaleY(1);
    brushCurrent_ = p.hair;
    // The stroke runs from the previous point to the current one, so fast drags leave no gaps.
    // brushPrevious_ must therefore be updated after painting, not before. Without a canvas
    // nothing is painted and the stamp count is 0.
    lastStamps_ = canvas_ ? frame::paintStroke(*canvas_, *brushTemplate_, *stamp_, brushPrevious_,
                                               brushCurrent_, {-40, 100}, frame::kEraseWhereOpaque)
                          : 0;
    scale_Change();
    brushPrevious_ = brushCurrent_;

    // Progress is measured on the foam grid, not on the painted pixels: one visit clears a cell's
    // kDone tag, and the 61st cleared cell ends the tool. The canvas is then wiped, which removes
    // whatever the brush left.
    foam_.forEachUnder(*probe_, [this](int, engine::Sprite& cell) {
        if (cell.getTag() != kDone) return true;
        cell.setTag(0);
        if (cellCount_++ < 60) return true;
        if (canvas_) canvas_->clear(0, 0, 0, 0);
        tools_.tool(9)->setTag(2);
        cellCount_ = 0;
        selected_ = 0;
        maskBrush_->setPosition(kFarOff);
        stopEffects();
        tool9Badge_->setVisible(true);
        playEffect("particle 1.mp3");
        burstAt(hairBurst_, hair_->getPosition());
        bg_->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                                engine::CallFunc::create([this] { advanceStep(); })));
        return false;
    });
}

} // namespace salon
