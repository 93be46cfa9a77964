/*
 * Builds a hand from stacked sprites with a paint canvas among them, and decorates it in two ways.
 * For most categories a tap goes through itemTapped() and, after the thumbnail's squash, to
 * select(), which swaps the category's picture. A colour instead loads the brush and sets
 * paintMode_; touch moves then draw into the canvas through paint(), and the end of the touch runs
 * the completion check. An inverted mask redraws background and hand over the canvas, so paint
 * shows only within the nail shapes, and it is rebuilt whenever the nail set changes.
 */
#include "makeover/NailView.h"

#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "frame/Painter.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/store/UserDefault.h"

namespace salon {

using engine::Vec2;

namespace {

// These numbers index kCounts and layers_, go into the thumbnail file names and follow the order
// of kIcons, so renumbering one means changing all of them.
constexpr int kNailSet = 1, kColour = 2, kTexture = 3, kDiamonds = 4, kRing = 5, kBracelet = 6, kTattoo = 7;

// Slot 0 is a filler that lets a category index its count directly; build() drops it again before
// handing the counts to the lists.
constexpr std::array<int, NailView::kCategories + 1> kCounts{0, 8, 15, 10, 10, 10, 10, 11};

// Entry 0 is a filler too, so colour n stands at index n; colour() does not read it and answers
// white for any number out of range.
constexpr std::array<engine::Color3B, NailView::kColours + 1> kColourTable{{{0, 0, 0},
                                                                            {255, 0, 61},
                                                                            {228, 2, 166},
                                                                            {153, 3, 192},
                                                                            {0, 4, 202},
                                                                            {0, 138, 189},
                                                                            {0, 197, 149},
                                                                            {0, 191, 37},
                                                                            {193, 184, 41},
                                                                            {216, 94, 29},
                                                                            {205, 0, 21},
                                                                            {82, 2, 7},
                                                                            {0, 95, 42},
                                                                            {44, 50, 100},
                                                                            {255, 255, 255},
                                                                            {0, 0, 0}}};

struct Icon {
    Vec2 view;
    int page;
};
// Indexed by category - 1, unlike the tables above. Three icons share a page, and category 7 is
// alone on page 2.
constexpr std::array<Icon, NailView::kCategories> kIcons{{{{100, 130}, 0},
                                                          {{310, 175}, 0},
                                                          {{525, 154}, 0},
                                                          {{102, 166}, 1},
                                                          {{304, 168}, 1},
                                                          {{520, 175}, 1},
                                                          {{300, 153}, 2}}};

constexpr std::array<Vec2, 5> kFingertips{{{66, 862}, {140, 980}, {235, 1019}, {335, 969}, {431, 674}}};

// Layer files by category (n = item, 0 = none); the colour has none.
const char* layerPattern(int category) {
    switch (category) {
    case kNailSet:
        return "UseNail_Item_1_%d.png";
    case kTexture:
        return "NailTexture_%d.png";
    case kDiamonds:
        return "NailViewDimand_%d.png";
    case kRing:
        return "NailViewRing_%d.png";
    case kBracelet:
        return "NailViewBraslate_%d.png";
    case kTattoo:
        return "NailViewTatto_%d.png";
    default:
        // select() tests for this null before it formats a file name.
        return nullptr;
    }
}

const Vec2 kHandAt{188, 406};
const Vec2 kBackgroundAt{320, 568};

} // namespace

engine::RefPtr<engine::Scene> NailView::createScene() {
    return layout::sceneWith<NailView>();
}

NailView::NailView()
    : ItemScene({"NailView", "NailViewStart", "NailViewEnd", "NailViewNext", "NailViewExit"},
                keys::BA_ThumbButtons_New) {}

NailView::~NailView() = default;

int NailView::itemCount(int category) {
    return category >= 1 && category <= kCategories ? kCounts[static_cast<std::size_t>(category)] : 0;
}

engine::Color3B NailView::colour(int n) {
    return n >= 1 && n <= kColours ? kColourTable[static_cast<std::size_t>(n)]
                                   : engine::Color3B{255, 255, 255};
}

engine::Sprite* NailView::categoryLayer(int category) const {
    return category >= 1 && category <= kCategories ? layers_[static_cast<std::size_t>(category)] : nullptr;
}

engine::Node* NailView::fingertipSparkle(int k) const {
    return k >= 1 && k <= 5 ? fingertips_[static_cast<std::size_t>(k - 1)] : nullptr;
}

void NailView::build() {
    buildGameLayer();
    buildStrip();
    // Skipping the filler makes the first count, 8, that of category 1.
    addRightPanel(std::vector<int>(kCounts.begin() + 1, kCounts.end()),
                  [](int c, int n) { return assetName("NailViewSubThumb_%d_%d.png", c, n); });
    addDoneButton(layout::view(65, 960) + Vec2(LongdeviceScaleXDiff, 0));
    addBandAndPopup();
    strip_.slideIn(2);

    setCompletionByStrip(hand_);
    // No category is current until a strip icon is tapped.
    current_ = 0;
}

// Z-orders keep the stack in place: hand, nail set and canvas at 0, with the canvas added last so
// paint lies over the nails; texture, mask and the hand's front picture at 2; jewellery and tattoo
// at 6; the bottom panel at 10. The background is added first, inside the game layer, so that it
// lines up with the copy the mask draws.
void NailView::buildGameLayer() {
    engine::Node* game = addGameLayer();
    const float L = layout::scale();
    auto add = [&](const std::string& file, Vec2 at, int z) {
        return layout::addSprite(game, file, layout::at(at.x, at.y), L, z);
    };
    addBackground(game, "NailViewBg.png", layout::at(kBackgroundAt.x, kBackgroundAt.y));
    hand_ = add("NailViewHand.png", kHandAt, 0);
    hand_->setTag(0);
    layers_[kNailSet] = add(assetName(layerPattern(kNailSet), 0), kHandAt, 0);

    const engine::Size size = game->getContentSize();
    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    // The canvas has the layer's size in whole pixels and is centred on half of it, so its corner
    // falls on (0, 0) and layer coordinates are canvas coordinates. paint() relies on this when it
    // passes a zero offset. If creation fails canvas_ is not set here, and paint() checks it
    // before stamping.
    if (auto canvas = engine::RenderTexture::create(width, height, engine::PixelFormat::RGBA8888, true)) {
        canvas->setPosition(static_cast<float>(width) / 2, static_cast<float>(height) / 2);
        game->addChild(canvas);
        canvas_ = canvas.get();
    }
    // Parked at y kNoPoint as a tool for paint(), not as part of the picture; select() gives it
    // its colour.
    brush_ = layout::addSprite(game, "DOT.png", {100, kNoPoint}, 0.2f * L, 500);
    stamp_ = engine::Sprite::create();

    // Added before the mask at the same z-order, so the texture too is covered everywhere but on
    // the nails.
    layers_[kTexture] = add(assetName(layerPattern(kTexture), 0), kHandAt, 2);
    add("UseNail_Item_1_00.png", kHandAt, 2);
    MaskSprite("UseNail_Item_1_10.png", kHandAt, "NailViewBg.png", kBackgroundAt);
    handFront_ = add("NailHandF.png", kHandAt, 2);
    add("HairSpaDownPenal.png", {320, 25}, 10);
    engine::Sprite* hitArea = add("NailDownPenal.png", {320, 25 + 100}, 100);
    hitArea->setVisible(false);
    strip_.setHitArea(hitArea);
    layers_[kBracelet] = add(assetName(layerPattern(kBracelet), 0), {158, 277}, 6);
    layers_[kRing] = add(assetName(layerPattern(kRing), 0), {216, 722}, 6);
    layers_[kDiamonds] = add(assetName(layerPattern(kDiamonds), 0), {250, 845}, 6);
    layers_[kTattoo] = add(assetName(layerPattern(kTattoo), 0), {170, 502}, 6);

    for (std::size_t k = 0; k < kFingertips.size(); ++k)
        fingertips_[k] = layout::addParticles(game, "RingPartical.plist",
                                              layout::at(kFingertips[k].x, kFingertips[k].y), L, 50, false);
    // The ring and bracelet systems read their layers' positions, so those layers must exist by
    // now.
    ringSparkle_ =
        layout::addParticles(game, "RingPartical.plist", layers_[kRing]->getPosition(), L, 50, false);
    braceletSparkle_ = layout::addParticles(game, "BarstaltePartical.plist",
                                            layers_[kBracelet]->getPosition(), L, 50, false);
}

void NailView::buildStrip() {
    std::vector<makeover::CategoryStrip::Icon> icons;
    for (int c = 1; c <= kCategories; ++c) {
        const Icon& icon = kIcons[static_cast<std::size_t>(c - 1)];
        icons.push_back({assetName("NailViewMainThumb_%d.png", c), icon.view, icon.page});
    }
    strip_.build(this, icons, kPages, LongdeviceScaleYDiff);
}

// Draws `content` and the hand everywhere except where the stencil picture is, which hides the
// paint beside the nails. The stencil therefore has to match the nail set being worn.
void NailView::MaskSprite(const std::string& stencil, const Vec2& stencilAt, const std::string& content,
                          const Vec2& contentAt) {
    if (!gameLayer_) return;
    const float L = layout::scale();
    auto stencilSprite = engine::Sprite::create(stencil);
    stencilSprite->setPosition(layout::at(stencilAt.x, stencilAt.y));
    stencilSprite->setScale(L);
    auto contentSprite = engine::Sprite::create(content);
    contentSprite->setPosition(layout::at(contentAt.x, contentAt.y));
    contentSprite->setScale(L);
    auto handSprite = engine::Sprite::create("NailViewHand.png");
    handSprite->setPosition(layout::at(kHandAt.x, kHandAt.y));
    handSprite->setScale(L);

    // Only one mask may stand at a time: an old one left in place would go on covering the areas
    // outside its own nail shapes, even where the new shapes are open.
    if (mask_) gameLayer_->removeChild(mask_);
    auto mask = engine::ClippingNode::create(stencilSprite.get());
    // Inverted, the node shows its children outside the stencil; without this the background and
    // hand would cover the nails and leave the paint around them visible.
    mask->setInverted(true);
    mask->setAlphaThreshold(0);
    mask->addChild(contentSprite);
    mask->addChild(handSprite);
    gameLayer_->addChild(mask, 2);
    mask_ = mask.get();
    // The hand's front picture (its creases) stays above the new mask.
    if (handFront_) handFront_->setLocalZOrder(2);
}

// Squeezes the whole scene vertically by the stored factor, for example to 0.9 of its height. A
// factor of 1 or more changes nothing, so the scene keeps the scale it has. paint() calls this to
// put the squeeze back after stamping.
void NailView::scale_Change() {
    const float adScale = engine::UserDefault::instance().getFloatForKey(keys::AdScale);
    engine::Scene* scene = getScene();
    // An absent or broken factor (0 or less) would flatten the scene: ignore it.
    if (scene && adScale > 0 && adScale < 1) scene->setScaleY(adScale);
}

// --- touches ---------------------------------------------------------------------

void NailView::touchStarted(const Vec2& world) {
    // The first move draws from this point. The start itself stamps nothing, so a tap without a
    // move leaves no paint.
    lastPainted_ = gameLayer_->convertToNodeSpace(world);
    lastStamps_ = 0;
    stroked_ = false;
}

void NailView::touchMovedOff(const Vec2& world) {
    // Both tests are needed: the colour category may be open with no colour picked yet.
    if (current_ == kColour && paintMode_) paint(world);
}

void NailView::touchEndedFirst() {
    // Parks the point, so that a later touch that begins under the input lock, and so never
    // reaches touchStarted(), does not draw a line from the end of this stroke.
    lastPainted_ = {kNoPoint, kNoPoint};
    // A stroke may be the last thing the activity needed.
    if (stroked_) {
        stroked_ = false;
        ItemComplateChack();
    }
}

void NailView::categoryChanged(int) {
    // Coming back to the colours needs a fresh tap on one before painting works again.
    paintMode_ = false;
}

void NailView::paint(const Vec2& world) {
    // Measured and stamped in the canvas's space (the game layer's), with the
    // scene's squeeze as it is drawn.
    const Vec2 point = gameLayer_->convertToNodeSpace(world);
    lastStamps_ = 0;
    // A touch that began inside a lock left the point parked: start here.
    if (lastPainted_.x < kNoPoint && canvas_) {
        // The scene is set to full height while stamping, so the squeeze does not enter the
        // canvas. The touch point was converted before this, while the squeeze still applied, and
        // has to be: the finger touched the squeezed picture.
        engine::Scene* scene = getScene();
        if (scene) scene->setScaleY(1);
        lastStamps_ =
            frame::paintStroke(*canvas_, *brush_, *stamp_, lastPainted_, point, {0, 0}, frame::kPaintOver);
        scale_Change();
    }
    // Painting, not picking a colour, marks this category done. The completion check waits for the
    // end of the touch, so the Done button does not appear in the middle of a stroke.
    strip_.icon(kColour)->setTag(kDone);
    stroked_ = true;
    // Each segment starts where the last one ended: moves to B and then C from a start at A draw A
    // to B, then B to C. After a parked start the first move only stores its point.
    lastPainted_ = point;
}

// --- items ------------------------------------------------------------------------

void NailView::itemTapped(int item) {
    sound("Tap Button.mp3");
    engine::Sprite* thumb = lists_.thumbnail(current_, item);
    const int category = current_;
    // The choice is taken now: the category may change before the squash ends.
    auto squashThenSelect = [this, category](float half, int chosen) {
        return engine::Sequence::create(
            makeover::thumbSquash(half),
            engine::CallFunc::create([this, category, chosen] { select(category, chosen); }));
    };
    if (item == selected_) {
        if (category == kColour) return; // a colour cannot be taken off
        // Choosing 0 puts the bare picture back through the same squash. The icon's done tag is
        // left alone, so the category still counts.
        selected_ = 0;
        thumb->runAction(squashThenSelect(0.2f, 0));
        return;
    }
    selected_ = item;
    // A colour takes no lock and no done tag here: the child can paint as soon as the squash ends.
    if (category == kColour) {
        thumb->runAction(squashThenSelect(0.2f, item));
        return;
    }
    // The lock holds off another tap while the shorter squash runs and the item goes on.
    lock(0.7f);
    strip_.icon(category)->setTag(kDone);
    thumb->runAction(squashThenSelect(0.1f, item));
}

void NailView::fingertipSparkles() {
    for (engine::Node* sparkle : fingertips_)
        layout::restartParticles(sparkle);
}

// Applies the current selection again without a squash. With no category chosen, select() finds no
// file pattern and returns.
void NailView::SelectSroolItem() {
    select(current_, selected_);
}

void NailView::select(int category, int n) {
    if (category == kColour) {
        brush_->setColor(colour(n));
        brush_->setScale(0.2f * layout::scale());
        // This runs after the squash, so the category may have changed since the tap; painting
        // then stays off although the brush has its new colour.
        paintMode_ = current_ == kColour;
        return;
    }
    const char* pattern = layerPattern(category);
    engine::Sprite* layer = categoryLayer(category);
    if (!pattern || !layer) return;
    layer->setTexture(assetName(pattern, n));
    // Each nail set has a stencil of its own: set 3 uses "UseNail_Item_1_13.png", and 0 returns to
    // the "UseNail_Item_1_10.png" that the scene was built with.
    if (category == kNailSet)
        MaskSprite(assetName("UseNail_Item_1_1%d.png", n), kHandAt, "NailViewBg.png", kBackgroundAt);
    // Taking an item off ends here, with no sparkle, sound or completion check.
    if (n == 0) return;
    switch (category) {
    case kNailSet:
    case kTexture:
        fingertipSparkles();
        sound("NailPutSound.mp3");
        break;
    case kDiamonds:
        fingertipSparkles();
        sound("RingSound.mp3");
        break;
    case kRing:
        layout::restartParticles(ringSparkle_);
        sound("RingSound.mp3");
        break;
    case kBracelet:
    case kTattoo:
        // Bracelet and tattoo share one particle system, so it is moved to the layer just changed
        // before it restarts.
        braceletSparkle_->setPosition(layer->getPosition());
        layout::restartParticles(braceletSparkle_);
        sound("BraslateSound.mp3");
        break;
    default:
        break;
    }
    ItemComplateChack();
}

} // namespace salon
