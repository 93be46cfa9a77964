/*
 * Drives the hair spa: it builds the girl, her hair, the dirt and the tool panel, then turns
 * touches into tool use. A touch is converted once into the coordinates of this layer, the hair
 * layer and the tool panel, and the popup flags and selected_ decide which handler gets it.
 * Picking stores the tool's number in selected_, moving dispatches on that number, and releasing
 * sends the tool home. Progress lives in step_: advanceStep raises it and ChackToolComplate
 * unlocks what comes next. Sprites are built once and parked at kFarOff or hidden between uses,
 * and a lock on bg_ makes the touch handlers ignore input while something is animating.
 */
#include "hair/HairSpa.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/Analytics.h"
#include "bridge/Pellora.h"
#include "frame/ActivityOpening.h"
#include "frame/SettingPanel.h"
#include "hair/HairTools.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/UserDefault.h"

#include <cstdio>

namespace salon {

using engine::Vec2;
using namespace hair;

namespace {

// Places of the debris on the hair, before scaling by layout::at. Entry k - 1 belongs to piece k
// and so to picture DustItemHair_k.png; reordering the entries moves the pictures.
constexpr std::array<Vec2, HairSpa::kDebris> kDebrisPoints{{{289, 976},
                                                            {233, 839},
                                                            {415, 827},
                                                            {328, 737},
                                                            {195, 624},
                                                            {175, 432},
                                                            {433, 420},
                                                            {476, 620},
                                                            {332, 543},
                                                            {476, 736}}};

// Unscaled spots in tool panel coordinates, numbered like the debris and read through restingSpot.
constexpr std::array<Vec2, HairSpa::kDebris> kRestingSpots{{{109, 215},
                                                            {130, 219},
                                                            {150, 218},
                                                            {173, 220},
                                                            {105, 230},
                                                            {123, 213},
                                                            {148, 215},
                                                            {177, 234},
                                                            {122, 234},
                                                            {146, 229}}};

// Position and panel page. Slot 0 holds the bin, and tool n sits in slot n - 1, so tool 6 uses
// slot 5 on page 2. The page numbers must agree with the slideTo calls in ChackToolComplate: pages
// 1, 2 and 3 begin with tools 3, 6 and 9.
constexpr std::array<ToolPanel::Slot, 9> kSlots{{{{140, 170}, 0},
                                                 {{435, 130}, 0},
                                                 {{102, 216}, 1},
                                                 {{321, 130}, 1},
                                                 {{533, 130}, 1},
                                                 {{100, 160}, 2},
                                                 {{330, 140}, 2},
                                                 {{540, 235}, 2},
                                                 {{320, 167}, 3}}};

// The first two points are the ends of the drag hint, from the hair to the bin; the last three are
// the path of the stirring hint. init scales them into hints_.
constexpr std::array<Vec2, 5> kHintPoints{{{300, 898}, {145, 148}, {320, 667}, {205, 663}, {417, 657}}};

} // namespace

engine::RefPtr<engine::Scene> HairSpa::createScene() {
    auto scene = engine::Scene::create();
    // If the layer fails to initialise, the caller still gets a scene, just an empty one.
    if (auto layer = engine::createNode<HairSpa>()) scene->addChild(layer);
    return scene;
}

HairSpa::HairSpa() = default;
HairSpa::~HairSpa() = default;

bool HairSpa::init() {
    if (!engine::Layer::init()) return false;
    // panel_ may be null, so its later uses in the step machine are guarded.
    panel_ = frame::openActivity(this, "HairSpa");

    for (std::size_t i = 0; i < hints_.size(); ++i)
        hints_[i] = {LongdeviceScaleXDiff + kHintPoints[i].x * layout::ratioX(),
                     kHintPoints[i].y * layout::ratioY()};

    const float L = layout::scale();
    bg_ = layout::addSprite(this, "HairSpaBg.png", layout::view(320, 568), L);
    // The lock hangs on bg_, so the background has to exist before anything can be locked. Touches
    // are ignored for the first 1.2 seconds.
    layout::lockFor(bg_, 1.2f);

    // The hair layer comes first because buildToolPanel adds the probe, the hair burst, the cut
    // hair and the rings to it.
    buildHairLayer();
    buildFollowTools();
    buildToolPanel();

    auto listener = engine::EventListenerTouchOneByOne::create();
    // The touch is claimed even when onTouchesBegan ignored it, so the moved and ended handlers
    // have to repeat the lock and popup tests themselves.
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        onTouchesBegan(touch);
        return true;
    };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) { onTouchesMoved(touch); };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { onTouchesEnded(touch); };
    auto& dispatcher = engine::Director::instance().getEventDispatcher();
    dispatcher.addEventListenerWithSceneGraphPriority(listener, this);
    dispatcher.setEnabled(true);
    return true;
}

// Fills the hair layer from back to front. The girl, the hair and the oil overlay must all exist
// before resetTexture runs, because it renders those three into the canvas.
void HairSpa::buildHairLayer() {
    const float L = layout::scale();
    hairLayer_ = addHairLayer(this, &girl_);
    hair_ = layout::addSprite(hairLayer_, "HairSpa_HairN.png", layout::at(310, 720), L);
    const engine::Size size = hairLayer_->getContentSize();
    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    // Centring the canvas at half its size puts its lower left corner on the layer's origin, so a
    // hair-layer point is also a canvas pixel. If creation fails, canvas_ stays null and
    // resetTexture skips the drawing.
    if (auto canvas = engine::RenderTexture::create(width, height)) {
        canvas->setPosition(static_cast<float>(width) / 2, static_cast<float>(height) / 2);
        hairLayer_->addChild(canvas);
        canvas_ = canvas.get();
    }
    // Parked far above the visible area and behind everything, so the template itself is not seen.
    brushTemplate_ = layout::addSprite(this, "DOT.png", {100, 100000}, 0.6f * L, -500);
    stamp_ = engine::Sprite::create();
    // Same picture and place as oilOverlay_, but this one is hidden from the start and is not
    // rendered into the canvas.
    rubArea_ = layout::addSprite(hairLayer_, "Oil_Remover_Hair.png", layout::at(310, 720), L);
    rubArea_->setVisible(false);
    oilOverlay_ = layout::addSprite(hairLayer_, "Oil_Remover_Hair.png", layout::at(310, 720), L);
    resetTexture();

    for (int k = 1; k <= 2; ++k)
        combDirts_[static_cast<std::size_t>(k - 1)] =
            layout::addSprite(hairLayer_, numbered("CombHairDurt_%d.png", k), layout::at(310, 720), L);
    shampooDirt_ = layout::addSprite(hairLayer_, "Shampoo_Dirt.png", layout::at(310, 720), L);
    for (int k = 1; k <= kDebris; ++k) {
        const Vec2& d = kDebrisPoints[static_cast<std::size_t>(k - 1)];
        debris_[static_cast<std::size_t>(k - 1)] =
            layout::addSprite(hairLayer_, numbered("DustItemHair_%d.png", k), layout::at(d.x, d.y), L);
    }
    foam_.build(hairLayer_, "Foam_Partical_S.png", 10);
    // The cells breathe between 95 and 100 percent of the layout scale, one second each way, from
    // creation on.
    for (int i = 1; i <= CellGrid::kCells; ++i)
        foam_.cell(i)->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::ScaleTo::create(1.0f, 0.95f * L), engine::ScaleTo::create(1.0f, L))));
    drops_.build(hairLayer_, "WaterDropHair.png", 10);
    layout::addSprite(hairLayer_, "HairSpaDownPenal.png", layout::at(320, 25), L);
}

// Builds the sprites that stand in for a panel tool while it is dragged. They wait at kFarOff
// until pickTool moves them to the finger, and releaseTool sends them back. Tools 3 and 8 share
// shampooHand_, and the soap bubbles are attached to that hand.
void HairSpa::buildFollowTools() {
    const float L = layout::scale();
    showerHead_ = layout::addSprite(this, "HairSpaUseTool_4.png", kFarOff, L);
    addParticles(showerHead_, "shower_view1_particle 2.plist", {48, 685}, 1, -1, true);
    maskBrush_ = layout::addSprite(this, "HairSpaMoveTool_9.png", kFarOff, L, 10);
    towel_ = layout::addSprite(this, "HairSpaUseTool_5.png", kFarOff, L, 10);
    shampooHand_ = layout::addSprite(this, "ShampooHand.png", kFarOff, 0.7f * L, 10);
    const engine::Size hand = shampooHand_->getContentSize();
    soapBubbles_ =
        addParticles(shampooHand_, "soapBubbles.plist", {hand.width / 2, hand.height / 2}, 2 * L, -1, false);
}

float HairSpa::panelWidth() const {
    return tools_.width();
}

engine::Node* HairSpa::toolPanel() const {
    return tools_.layer();
}

// Scales the resting spot of debris k for the current screen. k must be 1 to kDebris, since it
// indexes the table without a check; k = 1 gives (109 * ratioX, LongdeviceScaleYDiff + 215 *
// baseY).
Vec2 HairSpa::restingSpot(int k) const {
    const Vec2& d = kRestingSpots[static_cast<std::size_t>(k - 1)];
    return {d.x * layout::ratioX(), LongdeviceScaleYDiff + d.y * layout::baseY()};
}

void HairSpa::buildToolPanel() {
    const float L = layout::scale();
    // The callback starts the opening hint, which uses hintHand_ and rings_. Both are created
    // further down in this method, so the callback must not run before the method has finished.
    engine::Node* panel =
        tools_.build(this, bg_, {{kSlots.begin(), kSlots.end()}, LongdeviceScaleYDiff / 1.5f, 3},
                     [this] { HintAnimation(1); });

    // The bin is two pictures in the same slot, the back at z-order 0 and the front at 2, so a
    // node drawn between them appears to be inside the bin.
    binBack_ = layout::addSprite(panel, "HairSpa_DustBeenDownPart.png", tools_.slot(0), L, 0);
    binMouth_ = layout::addSprite(panel, "head_click1.png",
                                  layout::at(127, 268) + Vec2(LongdeviceScaleXDiff, 0), 1, 100);
    binMouth_->setVisible(false);
    probe_ = layout::addSprite(hairLayer_, "DOT.png", kFarOff, 0.3f * L, 300);
    probe_->setVisible(false);
    // A debris piece belongs to the hair layer and the bin to the panel, so each piece has a
    // second sprite here, which takes over while the piece is dragged.
    for (int k = 1; k <= kDebris; ++k)
        debrisCopies_[static_cast<std::size_t>(k - 1)] =
            layout::addSprite(panel, numbered("HairDustBeenDustItemMove_%d.png", k), kFarOff, L);
    coin_ = addParticles(panel, "CoinFollow.plist", restingSpot(1), L, 50, false);
    binFront_ = layout::addSprite(panel, "HairSpa_DustBeenUpPart.png", tools_.slot(0), L, 2);

    // The comb is added by itself because its picture does not follow the numbered naming of tools
    // 3 to 9.
    tools_.addTool(2, "HairSpa_Panle_Comb.png");
    for (int t = 3; t <= 9; ++t)
        tools_.addTool(t, numbered("HairSpaPenalTool_%d.png", t));
    const engine::Size nine = tools_.tool(9)->getContentSize();
    // A child of tool 9, centred on it, so it moves and scales along with the tool.
    tool9Badge_ =
        layout::addSprite(tools_.tool(9), "HairSpaPenalTool_9_2.png", {nine.width / 2, nine.height / 2}, 1);
    tool9Badge_->setTag(kDone);

    hintHand_ = layout::addSprite(this, "head_click1.png", kFarOff, 1, 20);
    hintHand_->setVisible(false);
    panelBurst_ = addParticles(panel, "birthdaySuccesTool.plist", tools_.slot(0), L, 50, false);
    hairBurst_ = addParticles(hairLayer_, "birthdaySuccesTool.plist", layout::view(335, 718), L, 50, false);
    for (auto& piece : cutHair_)
        piece = layout::addSprite(hairLayer_, "CutHair.png", kFarOff, L, 10);
    for (auto& ring : rings_) {
        ring = layout::addSprite(hairLayer_, "round_Indicator.png", kFarOff, 0.8f, 120);
        ring->setVisible(false);
    }
    rubParticle_ = addParticles(this, "SpaTool13Partical.plist", {30, 88}, L, 1, false);
    engine::Sprite* strip = layout::addSprite(this, "DDBlack_Part.png", {320 * layout::ratioX(), 0}, 1, 10);
    // With the anchor on its top edge and y at 0, the strip hangs entirely below the layer's lower
    // edge.
    strip->setAnchorPoint({0.5f, 1.0f});
}

// --- accessors ---------------------------------------------------------------

engine::Sprite* HairSpa::tool(int number) const {
    // The comb is the first real tool; number 1 stands for the debris in selected_ and has no
    // panel sprite to return.
    return number >= 2 && number <= 9 ? tools_.tool(number) : nullptr;
}
engine::Sprite* HairSpa::debris(int number) const {
    return number >= 1 && number <= kDebris ? debris_[static_cast<std::size_t>(number - 1)] : nullptr;
}
engine::Sprite* HairSpa::debrisCopy(int number) const {
    return number >= 1 && number <= kDebris ? debrisCopies_[static_cast<std::size_t>(number - 1)] : nullptr;
}
engine::Sprite* HairSpa::combDirt(int number) const {
    return number >= 1 && number <= 2 ? combDirts_[static_cast<std::size_t>(number - 1)] : nullptr;
}
engine::Sprite* HairSpa::ring(int number) const {
    return number >= 1 && number <= kDebris ? rings_[static_cast<std::size_t>(number - 1)] : nullptr;
}
engine::Sprite* HairSpa::louse(int number) const {
    return number >= 1 && number <= kLice ? lice_[static_cast<std::size_t>(number - 1)] : nullptr;
}
engine::Sprite* HairSpa::oilItem(int number) const {
    // The oil arrays have seven entries and are indexed by the item number itself, leaving entry 0
    // unused, unlike the debris arrays, which subtract 1.
    return number >= 1 && number <= 6 ? oilItems_[static_cast<std::size_t>(number)] : nullptr;
}
engine::Sprite* HairSpa::oilCopy(int number) const {
    return number >= 1 && number <= 6 ? oilCopies_[static_cast<std::size_t>(number)] : nullptr;
}

// --- touches -----------------------------------------------------------------

void HairSpa::onTouchesBegan(engine::Touch* touch) {
    if (layout::locked(bg_)) return;
    const Points p = convertTouch(*this, *hairLayer_, *tools_.layer(), touch->getLocation(), false);
    // An open popup takes the touch before the tools are tried, so nothing underneath it can be
    // picked.
    if (licePopupOpen_) {
        liceTap(p);
        return;
    }
    if (oilPopupOpen_) {
        oilPick(p);
        return;
    }
    pickTool(p);
}

// Takes the first thing under the finger: the tools in number order, then the debris. Tools 2, 6
// and 7 are dragged themselves with a new picture, 4 and 5 are hidden while another sprite follows
// the finger, and 3, 8 and 9 stay in the panel while the hand or brush moves. A miss leaves
// selected_ unchanged and makes no sound.
void HairSpa::pickTool(const Points& p) {
    auto hit = [&](int number) {
        engine::Sprite* t = tools_.tool(number);
        return t->getTag() != kDone && t->containsPoint(p.panel);
    };
    auto take = [&](int number) {
        selected_ = number;
        engine::Sprite* t = tools_.tool(number);
        // Ends whatever animation the tool is running, so that it does not fight with the drag.
        t->stopAllActions();
        return t;
    };
    bool picked = true;
    if (hit(2)) {
        take(2)->setTexture("HairSpa_Move_Comb.png");
    } else if (hit(3)) {
        take(3);
        shampooHand_->setPosition(p.layer);
    } else if (hit(4)) {
        playEffect("Spa_shower.mp3", true);
        take(4)->setVisible(false);
        // The shower head is held away from the finger: a touch at (100, 600) puts it at (520,
        // 350).
        showerHead_->setPosition(p.layer + Vec2(420, -250));
    } else if (hit(5)) {
        take(5)->setVisible(false);
        towel_->setPosition(p.layer);
    } else if (hit(6)) {
        take(6)->setTexture("HairSpaUseTool_6.png");
    } else if (hit(7)) {
        take(7)->setTexture("HairSpaUseTool_7.png");
    } else if (hit(8)) {
        take(8);
        shampooHand_->setPosition(p.layer);
    } else if (tools_.tool(9)->containsPoint(p.panel) &&
               (tools_.tool(9)->getTag() == 0 || tools_.tool(9)->getTag() == 20)) {
        // Tool 9 is used twice, and its tag tells which use is due. Tag 0 means the first tap,
        // which opens the oil popup; tag 20, set by step 17, means the brush can be dragged. In
        // between the tag is 2, which the condition refuses, so repeated taps cannot open the
        // popup again.
        engine::Sprite* nine = tools_.tool(9);
        if (nine->getTag() == 0) {
            nine->setTag(2);
            nine->stopAllActions();
            // The stopped animation may have left the tool away from its slot, so it is put back
            // before the tap effect.
            nine->setPosition(tools_.slot(8));
            const float L = layout::scale();
            // The popup opens after the 0.2 second press effect. selected_ is not set here, so
            // moving the finger does not drag tool 9.
            nine->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 0.9f * L),
                                                     engine::ScaleTo::create(0.1f, L),
                                                     engine::CallFunc::create([this] { OilPopupOpen(); })));
        } else {
            take(9);
            tool9Badge_->stopAllActions();
            tool9Badge_->setVisible(false);
            maskBrush_->setPosition(p.layer);
            // Both ends of the stroke start at the finger. Otherwise the first move would begin a
            // stroke at kFarOff, where the last release left them.
            brushPrevious_ = brushCurrent_ = p.hair;
        }
    } else {
        picked = false;
        // Setting dragged_ ends the loop, so where pieces overlap the lowest number wins and one
        // piece is held at a time.
        for (int k = 1; k <= kDebris && dragged_ == 0; ++k) {
            engine::Sprite* item = debris_[static_cast<std::size_t>(k - 1)];
            if (!item->isVisible() || !item->containsPoint(p.hair)) continue;
            Hide_Round_Indication();
            // The piece on the hair is swapped for its copy in the panel, which therefore needs
            // the panel coordinates of the touch.
            item->setVisible(false);
            debrisCopies_[static_cast<std::size_t>(k - 1)]->setPosition(p.panel);
            dragged_ = k;
            selected_ = 1;
            picked = true;
        }
    }
    if (!picked) return;
    playEffect("click_btn.mp3");
    hintHand_->stopAllActions();
    hintHand_->setVisible(false);
}

void HairSpa::onTouchesMoved(engine::Touch* touch) {
    if (layout::locked(bg_)) return;
    const Points p = convertTouch(*this, *hairLayer_, *tools_.layer(), touch->getLocation(), true);
    // The lice popup is played by taps alone, so moves are dropped while it is open.
    if (licePopupOpen_) return;
    if (oilPopupOpen_) {
        oilMove(p);
        return;
    }
    switch (selected_) {
    case 1:
        moveDebris(p);
        break;
    case 2:
        moveComb(p);
        break;
    case 3:
        moveShampoo(p);
        break;
    case 4:
        moveShower(p);
        break;
    case 5:
        moveTowel(p);
        break;
    case 6:
        moveLiceComb(p);
        break;
    case 7:
        moveSecondComb(p);
        break;
    case 8:
        moveRub(p);
        break;
    case 9:
        moveMaskBrush(p);
        break;
    default:
        break;
    }
}

void HairSpa::onTouchesEnded(engine::Touch*) {
    if (layout::locked(bg_) || licePopupOpen_) return;
    if (oilPopupOpen_) {
        oilRelease();
        return;
    }
    releaseTool();
}

void HairSpa::releaseTool() {
    const int number = selected_;
    engine::Sprite* t = tools_.tool(number);
    switch (number) {
    case 1:
        // selected_ keeps the value 1 after debris is released, so dragged_ is what tells whether
        // a piece is really held.
        if (dragged_ == 0) return;
        layout::lockFor(bg_, 0.5f);
        // A piece let go here returns to the hair: its copy is parked and the original is shown
        // again. This must come before restartDebrisRings, which skips hidden pieces.
        debrisCopies_[static_cast<std::size_t>(dragged_ - 1)]->setPosition(kFarOff);
        debris_[static_cast<std::size_t>(dragged_ - 1)]->setVisible(true);
        dragged_ = 0;
        restartDebrisRings();
        break;
    case 2:
        tools_.putBackTool(2, "HairSpa_Move_Comb.png");
        break;
    case 3:
    case 4:
    case 5: {
        engine::Node* carrier = number == 3 ? shampooHand_ : number == 4 ? showerHead_ : towel_;
        soapBubbles_->stopSystem();
        // The callback holds the tool pointer itself, since selected_ is cleared at the end of
        // this method. Showing the tool again matters for 4 and 5, which pickTool hid.
        tools_.putBack(carrier, kFarOff, number, [t] { t->setVisible(true); });
        break;
    }
    case 6:
    case 7:
        tools_.putBackTool(number, numbered("HairSpaPenalTool_%d.png", number));
        break;
    case 8:
        rubParticle_->setTag(0);
        rubParticle_->stopSystem();
        tools_.putBack(shampooHand_, kFarOff, 8);
        break;
    case 9:
        soapBubbles_->stopSystem();
        tools_.putBack(maskBrush_, kFarOff, 9, [this] { tool9Badge_->setVisible(true); });
        // No stroke is in progress any more; the next pick sets both points to the finger.
        brushPrevious_ = brushCurrent_ = kFarOff;
        break;
    default:
        break;
    }
    if (number >= 2) selected_ = 0;
}

// --- step machine and hints ----------------------------------------------------

void HairSpa::advanceStep() {
    ++step_;
    ChackToolComplate();
}

// Acts on the current value of step_, so calling it again without advanceStep repeats that step's
// action. Steps 1 to 8 unlock panel tool step + 1, and steps 9 to 14 unlock oil item step - 8:
// step 4 enables the towel, tool 5, and step 12 enables oil item 4. Where the next tool lies on
// another page, slideTo is called with that page and the tool instead of enable.
void HairSpa::ChackToolComplate() {
    if (panel_) panel_->play_vocal();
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
        tools_.enable(5);
        break;
    case 5:
        tools_.slideTo(2, 6);
        break;
    case 6:
        tools_.enable(7);
        break;
    case 7:
        tools_.enable(8);
        break;
    case 8:
        tools_.slideTo(3, 9);
        break;
    case 9:
        oilTools_.enable(1);
        break;
    case 10:
        oilTools_.enable(2);
        break;
    case 11:
        oilTools_.slideTo(1, 3);
        break;
    case 12:
        oilTools_.enable(4);
        break;
    case 13:
        oilTools_.slideTo(2, 5);
        break;
    case 14:
        oilTools_.enable(6);
        break;
    case 15:
        hintHand_->stopAllActions();
        hintHand_->setTexture("head_click1.png");
        layout::lockFor(bg_, 0.5f);
        // The hand starts at the middle point, then swings between the left and right points
        // without returning to the middle one as a stop.
        hintHand_->setPosition(hints_[2]);
        hintHand_->setVisible(true);
        hintHand_->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::MoveTo::create(1.0f, hints_[3]), engine::MoveTo::create(1.0f, hints_[4]))));
        oilCopies_[6]->setTag(kDone);
        probe_->setTag(0); // the stir counter
        break;
    case 16:
        // The sequence runs on bg_, which outlives the popup. oilPopupOpen_ stays true through the
        // 0.8 seconds of delays, so touches keep going to the oil handlers and cannot pick a tool
        // while the popup closes.
        bg_->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { closeOilPopup(); }),
            engine::DelayTime::create(0.3f), engine::CallFunc::create([this] {
                burstAt(panelBurst_, tools_.tool(9)->getPosition());
                playEffect("particle 1.mp3");
                // Cleared before advancing, so that by the time step 17 makes the brush available,
                // touches reach pickTool again.
                oilPopupOpen_ = false;
                advanceStep();
            })));
        break;
    case 17:
        JumpAction(tool9Badge_);
        // Tag 20 is the value pickTool requires before it lets tool 9 be dragged as a brush.
        tools_.tool(9)->setTag(20);
        for (int i = 1; i <= CellGrid::kCells; ++i)
            foam_.cell(i)->setTag(kDone);
        break;
    case 18:
        if (panel_) panel_->ViewComplete();
        Analytics::logEvent("HairSpaEnd");
        break;
    default:
        break;
    }
}

void HairSpa::JumpAction(engine::Node* sprite) {
    jumpAction(sprite);
}

// Shows a ring after a delay, then blinks and turns it for good; a turn of 360 takes 4.5 seconds,
// or 80 degrees a second. The two endless actions are started from a callback because an endless
// action cannot be a step of a sequence. Stopping the old actions first keeps repeated calls from
// piling up.
void HairSpa::ringAnimation(engine::Sprite* ring, float delay, float turn) {
    ring->stopAllActions();
    ring->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), engine::Show::create(), engine::CallFunc::create([ring, turn] {
            ring->runAction(engine::RepeatForever::create(engine::Blink::create(0.5f, 1)));
            ring->runAction(engine::RepeatForever::create(engine::RotateBy::create(4.5f, turn)));
        })));
}

// Shows how to drag debris to the bin: the hand glides for two seconds, jumps back and repeats,
// while the rings mark the pieces. Kinds other than 1 do nothing. It puts a ring on all ten pieces
// without checking visibility, so it suits the opening, before any piece is gone.
void HairSpa::HintAnimation(int kind) {
    if (kind != 1) return;
    hintHand_->stopAllActions();
    hintHand_->setTexture("head_click1.png");
    layout::lockFor(bg_, 0.5f);
    hintHand_->setPosition(hints_[0]);
    hintHand_->setVisible(true);
    hintHand_->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveTo::create(2.0f, hints_[1]), engine::Place::create(hints_[0]))));
    for (int k = 1; k <= kDebris; ++k) {
        // Rings and debris are both children of the hair layer, so the position can be copied
        // without conversion.
        rings_[static_cast<std::size_t>(k - 1)]->setPosition(
            debris_[static_cast<std::size_t>(k - 1)]->getPosition());
        Show_Round_Indication(k, 0.5f);
    }
}

void HairSpa::Show_Round_Indication(int k, float delay) {
    if (k < 1 || k > kDebris) return;
    // Neighbouring numbers turn in opposite directions: ring 1 by 360 degrees, ring 2 by -360.
    ringAnimation(rings_[static_cast<std::size_t>(k - 1)], delay, k % 2 ? 360.0f : -360.0f);
}

void HairSpa::Hide_Round_Indication() {
    for (engine::Sprite* ring : rings_) {
        // Stopping the actions also cancels a ring still waiting out its delay, which would
        // otherwise appear during the drag.
        ring->stopAllActions();
        ring->setVisible(false);
    }
}

// Brings the rings back after a drag, for the pieces still visible on the hair; pieces that are
// hidden get none.
void HairSpa::restartDebrisRings() {
    for (int k = 1; k <= kDebris; ++k) {
        engine::Sprite* item = debris_[static_cast<std::size_t>(k - 1)];
        if (!item->isVisible()) continue;
        rings_[static_cast<std::size_t>(k - 1)]->setPosition(item->getPosition());
        Show_Round_Indication(k, 0.5f);
    }
}

// --- canvas --------------------------------------------------------------------

void HairSpa::resetTexture() {
    // The vertical squeeze is removed while drawing, and scale_Change puts it back afterwards.
    // During init the layer is not yet in a scene, so both scale steps do nothing.
    if (engine::Scene* scene = getScene()) scene->setScaleY(1);
    if (canvas_) {
        // The pictures are drawn in hair-layer units, which are canvas pixels,
        // whatever the layer's place and the scene's squeeze.
        canvas_->clear(0, 0, 0, 0);
        canvas_->begin();
        // Rendered from back to front: the girl, her hair, then the oil on top.
        for (engine::Node* node : {static_cast<engine::Node*>(girl_), static_cast<engine::Node*>(hair_),
                                   static_cast<engine::Node*>(oilOverlay_)})
            canvas_->render(node, engine::AffineTransform::identity());
        canvas_->end();
    }
    scale_Change();
    // Hidden only after rendering, since its picture has to be visible to get onto the canvas;
    // from here on the canvas shows the oil.
    oilOverlay_->setVisible(false);
}

// Squeezes the scene vertically by the stored factor, so 0.9 leaves nine tenths of the height. A
// factor of 1 or more changes nothing and does not undo an earlier squeeze; resetTexture does that
// by setting the scale to 1 first.
void HairSpa::scale_Change() {
    const float adScale = engine::UserDefault::instance().getFloatForKey(keys::AdScale);
    engine::Scene* scene = getScene();
    // An absent or broken factor (0 or less) would flatten the scene: ignore it.
    if (scene && adScale > 0 && adScale < 1) scene->setScaleY(adScale);
}

void HairSpa::ShowerDropAnimation() {
    // Cells are numbered from 1, so the range runs from 1 to kCells, and one call makes one random
    // cell drip.
    drops_.drip(engine::Random::instance().uniformInt(1, CellGrid::kCells));
}

} // namespace salon
