/*
 * Builds the styling scene and runs it from cutting to the final photo. A press or drag is turned
 * into three coordinate spaces and sent on by what is open or held: a pin popup first, later the
 * number in `hand_`. When a job is finished, `advanceStage` is called with the stage it belongs
 * to, and `ChackToolComplate` then brings in the tools for the next one. The node `bg_` also
 * carries a timed lock, and the touch handlers ignore input while it holds.
 */
#include "hair/HairStyle.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/Analytics.h"
#include "bridge/Pellora.h"
#include "frame/ActivityOpening.h"
#include "frame/FrameLayout.h"
#include "frame/SettingPanel.h"
#include "hair/HairTools.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/base/Trace.h"
#include "engine/input/Touch.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"

#include <string>

namespace salon {

using engine::Vec2;
using namespace hair;

namespace {

// Tool n stands in slot n - 1: its page and its home on that page.
std::vector<ToolPanel::Slot> toolSlots() {
    // The second value is the page, the number `slideTo` is later given: 1 for the styling tools,
    // 2 for the sprays, 3 and 4 for the pin sets. List order matters, as `slot(10)` must be the
    // home of tool 11.
    std::vector<ToolPanel::Slot> slots{
        {{310, 140}, 0}, // 1 cutting tool
        {{315, 140}, 1}, // 2 styling comb
        {{295, 155}, 1}, // 3 styling tool of style 6
    };
    // Seven sprays stand 87 apart in one row: k = 0 puts tool 4 at x 55, and k = 6 puts tool 10 at
    // 55 + 522 = 577.
    for (int k = 0; k < 7; ++k) // 4 .. 10 colour sprays
        slots.push_back({{55.0f + 87.0f * static_cast<float>(k), 200}, 2});
    slots.push_back({{315, 180}, 3}); // 11 first pin set
    slots.push_back({{315, 180}, 4}); // 12 second pin set
    slots.push_back({{315, 140}, 1}); // 13 extra tool of style 3
    return slots;
}

// Shown and of some size: tools hidden by scale 0 do not react.
bool shown(const engine::Node* node) {
    return node && node->isVisible() && node->getScaleX() != 0 && node->getScaleY() != 0;
}

} // namespace

engine::RefPtr<engine::Scene> HairStyle::createScene() {
    return layout::sceneWith<HairStyle>();
}

HairStyle::HairStyle() : locks_(keys::BA_ThumbButtons) {}
HairStyle::~HairStyle() = default;

bool HairStyle::init() {
    if (!engine::Layer::init()) return false;
    panel_ = frame::openActivity(this, "HairStyle");

    if (HairStyleSelect >= 1 && HairStyleSelect <= kStyles) {
        style_ = HairStyleSelect;
    } else {
        engine::Trace::line("note").str("text", "HairStyleSelect " + std::to_string(HairStyleSelect) +
                                                    " is outside 1 to 6; styling style 1");
        style_ = 1;
    }

    const float L = layout::scale();
    bg_ = layout::addSprite(this, "HairTretmentBG.png", layout::view(320, 568), L);
    layout::lockFor(bg_, 1.2f);
    layout::addBottomBand(this, 1);

    buildHairLayer();
    buildToolPanel();
    buildArrows();

    done_ = layout::addSprite(this, "CommonDoneButton.png",
                              layout::view(590, 1040) + Vec2(LongdeviceScaleXDiff, 0), L, 300);
    done_->setTag(kDone);
    done_->setVisible(false);
    done_->runAction(layout::pulse(0.9f * L, L));

    locks_.build(this, this, bg_);
    layout::listenTouches(
        this, [this](engine::Touch* t) { onTouchesBegan(t); },
        [this](engine::Touch* t) { onTouchesMoved(t); }, [this](engine::Touch* t) { onTouchesEnded(t); });
    // Touches go live last, when the nodes the handlers reach for exist.
    layout::enableTouches(true);
    return true;
}

void HairStyle::onExit() {
    // The shared flag is cleared just when this scene's own popup is open; otherwise it is left as
    // found.
    if (popupOpen_) {
        popupOpen_ = false;
        isPlayAreaPopupOpen = false;
    }
    engine::Layer::onExit();
}

void HairStyle::buildHairLayer() {
    const float L = layout::scale();
    auto layer = engine::Layer::create();
    layer->setScale(L);
    layer->setPosition(GameLayerPositionX, GameLayerPositionY);
    addChild(layer);
    hairLayer_ = layer.get();

    girl_ = layout::addSprite(hairLayer_, numbered("HairStyleChacrter_%d.png", GirlCharcterInt),
                              layout::at(330, 580), L);
    hair_ = layout::addSprite(hairLayer_, stepPicture(style_, 1), layout::at(310, 720), L);
    longHair_ = layout::addSprite(hairLayer_, "HairTretmentComb_Hair_3.png", layout::at(310, 720), L);
    overlay_ = layout::addSprite(hairLayer_, colourPicture(style_, 1), layout::at(310, 720), L);
    overlay_->setVisible(false);
    // The canvas takes the layer's own size and is placed at half of it, so it covers the layer.
    // If it cannot be created, `canvas_` stays null.
    const engine::Size size = hairLayer_->getContentSize();
    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    if (auto canvas = engine::RenderTexture::create(width, height)) {
        canvas->setPosition(static_cast<float>(width) / 2, static_cast<float>(height) / 2);
        hairLayer_->addChild(canvas);
        canvas_ = canvas.get();
    }
    brushTemplate_ = layout::addSprite(this, "DOT.png", {100, 100000}, 0.6f * L, -500);
    stamp_ = engine::Sprite::create();
    drops_.build(hairLayer_, "WaterDropHair.png", 10);
    placeTarget_ = layout::addSprite(hairLayer_, "HairStyleMoveTool_13_1.png", layout::at(326, 847), L);
    placeTarget_->setVisible(false);
    placeTarget_->setOpacity(150);
    for (auto& piece : cutHair_)
        piece = layout::addSprite(hairLayer_, "CutHair.png", kFarOff, L, 10);
    spray_ = layout::addSprite(hairLayer_, "HairStyleMoveTool_4_1.png", kFarOff, L, 20);
    sprayParticle_ = addParticles(spray_, "SprayPartical.plist", {23, 148}, L, 0, false);
    // An unseen dot used for overlap tests. Its tag is a gate as well: 0 lets the next snip
    // through, `kDone` holds it back.
    probe_ = layout::addSprite(hairLayer_, "DOT.png", kFarOff, 0.3f * L, 300);
    probe_->setVisible(false);
    layout::addSprite(hairLayer_, "HairSpaDownPenal.png", layout::at(320, 25), L);
    burst_ = addParticles(hairLayer_, "birthdaySuccesTool.plist", layout::view(335, 718), L, 50, false);
}

void HairStyle::buildToolPanel() {
    ToolPanel::Layout panelLayout{toolSlots(), LongdeviceScaleYDiff / 1.5f, 4, 2};
    // The callback is how stage 0 gets set up: `init` does not call `ChackToolComplate` itself but
    // gives it to the panel.
    tools_.build(this, bg_, std::move(panelLayout), [this] { ChackToolComplate(); });
    for (int t = 1; t <= kTools; ++t)
        tools_.addTool(t, numbered("HairStylePenalTool_%d.png", t));
    // Styles 1 to 5 hide tool 3 and style 6 hides tool 2, as both have their home on page 1. With
    // scale 0, `shown` keeps the hidden one from being picked.
    tool(style_ == 6 ? 2 : 3)->setScale(0);
    tool(13)->setScale(0);
    const float badgeScale = frame::panelScale();
    for (int t = kFirstSpray; t <= kLastSpray; ++t) {
        engine::Sprite* badge =
            layout::addSprite(tools_.layer(), "BA_video_bt.png", tool(t)->getPosition(), badgeScale, 5);
        badge->setVisible(false);
        // The first two colours are always free: their badges never show.
        if (t < kFirstSpray + 2) badge->setPosition(layout::at(2000, 2000));
        sprayBadges_[static_cast<std::size_t>(t - kFirstSpray)] = badge;
    }
    locks_.setBadges(kColourCategory, {sprayBadges_.begin(), sprayBadges_.end()});
}

// --- accessors -----------------------------------------------------------------

engine::Sprite* HairStyle::sprayBadge(int t) const {
    return t >= kFirstSpray && t <= kLastSpray ? sprayBadges_[static_cast<std::size_t>(t - kFirstSpray)]
                                               : nullptr;
}

int HairStyle::chosenDesign(int set) const {
    return set == 1 || set == 2 ? design_[static_cast<std::size_t>(set - 1)] : 0;
}

// --- stage machine ---------------------------------------------------------------

void HairStyle::advanceStage(int from) {
    // Pressing done in stage 3 shows the order: the colour is settled first, `stage_` becomes 4,
    // and then `ChackToolComplate` reads the new value. A second call with 3 returns here.
    // `ended_` is checked too because style 6 ends while `stage_` is still 4.
    if (stage_ != from || ended_) return;
    if (from == 3) settleColour();
    ++stage_;
    ChackToolComplate();
}

void HairStyle::enableSprays(bool usable) {
    for (int t = kFirstSpray; t <= kLastSpray; ++t) {
        engine::Sprite* spray = tool(t);
        spray->setOpacity(255);
        if (usable)
            ToolPanel::enable(spray);
        else
            spray->setTag(kDone);
    }
}

void HairStyle::ChackToolComplate() {
    probe_->setTag(0);
    if (panel_) panel_->play_vocal();
    switch (stage_) {
    case 0:
        tools_.enable(1);
        break;
    case 1:
        layout::lockFor(bg_, 1.2f);
        if (style_ == 6) {
            tool(2)->setScale(0);
            tool(3)->setScale(layout::scale());
        }
        tools_.slideTo(1, stylingTool(style_));
        break;
    case 2:
        // The slide gets 0 instead of one tool number, since the seven sprays are enabled together
        // in the callback. The badge effect runs last, when they are usable.
        tools_.slideTo(2, 0, [this] {
            rewardCategory_ = kColourCategory;
            enableSprays(true);
            locks_.ThumbEnteryEffect(kColourCategory);
        });
        break;
    case 3:
        done_->setTag(0);
        done_->setVisible(true);
        break;
    case 4:
        rewardCategory_ = 10;
        if (style_ == 6) {
            for (int t = kFirstSpray; t <= kLastSpray; ++t) {
                tool(t)->setTag(110);
                // The sprays are stopped before they are moved away, as a running move would pull
                // them back into view.
                tool(t)->stopAllActions();
                tool(t)->setPosition(kFarOff);
            }
            endScene();
            break;
        }
        enableSprays(false);
        for (int t = kFirstSpray; t <= kLastSpray; ++t)
            tool(t)->stopAllActions();
        // Slots count from 0, so tool 11 goes to slot 10; it is in place before its page slides
        // in.
        tool(11)->setPosition(tools_.slot(10));
        tools_.slideTo(3, 11);
        break;
    case 5:
        tool(11)->setTag(kDone);
        tool(11)->stopAllActions();
        tool(12)->setPosition(tools_.slot(11));
        tools_.slideTo(4, 12);
        break;
    case 6:
        endScene();
        break;
    default:
        break;
    }
}

void HairStyle::endScene() {
    // Guards the photo and the completion call against a second run. The photo goes first, while
    // the hair still looks as the player left it.
    if (ended_) return;
    ended_ = true;
    PhotoChapture();
    if (panel_) panel_->ViewComplete();
    Analytics::logEvent("HairStyleEnd");
}

// --- touches ---------------------------------------------------------------------

HairStyle::Points HairStyle::convert(const Vec2& world) const {
    return {convertToNodeSpace(world), hairLayer_->convertToNodeSpace(world),
            tools_.layer()->convertToNodeSpace(world)};
}

void HairStyle::onTouchesBegan(engine::Touch* touch) {
    if (layout::locked(bg_)) return;
    const Points p = convert(touch->getLocation());
    // An open popup takes the touch whole, so nothing beneath it can react. After that, dish pins
    // come before the done button and the tools, but only with an empty hand.
    if (popupOpen_) {
        pinPopupTouch(p);
        return;
    }
    if (hand_ == 0 && dish_ && pickDishPin(p)) return;
    if (done_->isVisible() && done_->containsPoint(p.scene)) {
        layout::lockFor(bg_, 0.5f);
        playEffect("click_btn.mp3");
        // The stage is noted at the press because the callback runs 0.4 seconds later; if the
        // scene has moved on by then, `advanceStage` sees the mismatch.
        const int from = stage_;
        const float s = layout::scale();
        done_->stopAllActions();
        done_->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 0.9f * s),
                                                  engine::ScaleTo::create(0.2f, s), engine::Hide::create(),
                                                  engine::CallFunc::create([this, from, s] {
                                                      done_->runAction(layout::pulse(0.9f * s, s));
                                                      advanceStage(from);
                                                  })));
        return;
    }
    pickTool(p);
}

void HairStyle::pickTool(const Points& p) {
    auto hit = [&](int n) { return shown(tool(n)) && tools_.hit(n, p.panel); };
    for (const int n : {1, 2, 3, 11, 12, 13}) {
        if (!hit(n)) continue;
        playEffect("click_btn.mp3");
        if (n == 11 || n == 12) {
            // `set_` must be right before the popup is built, since category, design count and
            // pictures follow from it. `hand_` stays 0 here, which later lets dish pins be picked
            // up.
            set_ = n == 11 ? 1 : 2;
            engine::Sprite* icon = tools_.take(n);
            icon->setPosition(tools_.slot(n - 1));
            layout::lockFor(bg_, 0.1f);
            runAction(engine::Sequence::create(engine::DelayTime::create(0.1f),
                                               engine::CallFunc::create([this] { HairPinPopupCreate(); })));
            return;
        }
        hand_ = n;
        tools_.take(n)->setTexture(numbered("HairStyleMoveTool_%d.png", n));
        if (n == 2 || n == 3) ArrowSet();
        if (n == 13) placeTarget_->setVisible(true);
        return;
    }
    for (int n = kFirstSpray; n <= kLastSpray; ++n) {
        if (!tools_.hit(n, p.panel)) continue;
        pickSpray(n, p);
        return;
    }
}

void HairStyle::onTouchesMoved(engine::Touch* touch) {
    if (layout::locked(bg_)) return;
    Points p = convert(touch->getLocation());
    // A finger below 150 in the scene is held at 150 in all three spaces, with x left alone: a
    // scene point (200, 90) becomes (200, 150).
    if (p.scene.y < 150) p.scene.y = p.hair.y = p.panel.y = 150;
    if (popupOpen_) return;
    if (hand_ >= kPinHand) {
        dragPin(p);
        return;
    }
    switch (hand_) {
    case 1:
        cut(p);
        break;
    case 2:
    case 3:
        lightDots(p);
        break;
    case 13:
        placeTool13(p);
        break;
    case 4:
        sprayMove(p);
        break;
    default:
        break;
    }
}

void HairStyle::onTouchesEnded(engine::Touch*) {
    // A release during a lock has no effect. When a pin snaps onto its target, `dragPin` locks for
    // 1 second, so lifting the finger then does not send the pin back to the dish.
    if (layout::locked(bg_)) return;
    if (hand_ >= kPinHand) {
        EndMethodeForCrash_6();
        return;
    }
    switch (hand_) {
    case 1:
        EndMethodeForCrash_1();
        break;
    case 2:
        EndMethodeForCrash_2();
        break;
    case 3:
        EndMethodeForCrash_3();
        break;
    case 4:
        EndMethodeForCrash_4();
        break;
    case 13:
        if (placeTarget_->isVisible()) EndMethodeForCrash_5();
        break;
    default:
        break;
    }
}

// --- cutting -----------------------------------------------------------------------

void HairStyle::cut(const Points& p) {
    const float L = layout::scale();
    engine::Sprite* cutter = tool(1);
    cutter->setPosition(p.panel + Vec2(0, -50));
    probe_->setScale(0.5f * L);
    probe_->setPosition(p.hair + Vec2(0, -50));
    const bool over = probe_->intersects(*longHair_);
    if (over) toolThrottle(cutter, "comb.mp3");
    // The comb sound comes before this test, so it goes on while the probe is held between snips.
    if (!over || probe_->getTag() == kDone) return;
    probe_->setTag(kDone);
    dropCutHair({cutHair_[0], cutHair_[1], cutHair_[2]}, p.hair + Vec2(0, -50), probe_);
    // Each snip takes 10 off the opacity: from 255, 25 snips leave 5, and the next one fails this
    // test and finishes the cut. Testing for more than 9 keeps the unsigned value from wrapping
    // below 0.
    if (longHair_->getOpacity() > 9) {
        longHair_->setOpacity(static_cast<std::uint8_t>(longHair_->getOpacity() - 10));
        return;
    }
    probe_->setTag(0);
    stopEffects();
    longHair_->setOpacity(0);
    cutter->setTag(kDone);
    playEffect("particle 1.mp3");
    burstAt(burst_, longHair_->getPosition());
    tools_.sendHome(1);
    // The hand is emptied at once, so the release that follows finds nothing to do; the stage
    // moves on 0.2 seconds later.
    hand_ = 0;
    bg_->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f), engine::CallFunc::create([this] {
                                                tool(1)->setTexture("HairStylePenalTool_1.png");
                                                advanceStage(0);
                                            })));
}

// --- releases ------------------------------------------------------------------------

void HairStyle::EndMethodeForCrash_1() {
    probe_->setTag(0);
    // The hand is emptied when the panel calls back, not at the release as for tools 2, 3 and 13.
    tools_.putBack(tool(1), tools_.slot(0), 1, [this] {
        tool(1)->setTexture("HairStylePenalTool_1.png");
        hand_ = 0;
    });
}

void HairStyle::EndMethodeForCrash_2() {
    hand_ = 0;
    for (engine::Sprite* a : arrows_)
        a->setVisible(false);
    tools_.putBackTool(2, "HairStylePenalTool_2.png");
}

void HairStyle::EndMethodeForCrash_3() {
    hand_ = 0;
    for (engine::Sprite* a : arrows_)
        a->setVisible(false);
    tool(3)->stopAllActions();
    tools_.putBackTool(3, "HairStylePenalTool_3.png");
}

void HairStyle::EndMethodeForCrash_5() {
    hand_ = 0;
    placeTarget_->setVisible(false);
    tools_.putBackTool(13, "HairStylePenalTool_13.png");
}

// --- rewards -------------------------------------------------------------------------

void HairStyle::openItemPopup(int category, Vec2 blockerAt) {
    // The category is remembered because the reward arrives later, when another category may be
    // current.
    watchedCategory_ = category;
    locks_.setCurrentCategory(category);
    locks_.openPopup(blockerAt);
}

void HairStyle::onUserEarnedReward() {
    // Credit the category whose video was asked for, whatever stage the
    // scene has reached since.
    if (watchedCategory_ == 0) {
        // Zero means no category was recorded for a video, so the listener is dropped and nothing
        // is credited.
        Pellora::removePelloraRewardListener();
        return;
    }
    locks_.setCurrentCategory(watchedCategory_);
    locks_.onUserEarnedReward();
}

} // namespace salon
