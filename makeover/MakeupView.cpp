/*
 * Stacks the girl's face from sprites, one per category, and turns a tap on a list item into a
 * picture change on that category's sprite. build() makes the sprites before the particle systems,
 * which take their places from them, and the strip before completion, since its icons carry the
 * done tags. A tap reaches itemTapped(), which records the choice in MakeupInt at once but leaves
 * the picture, sparkle and completion check to applyItem(), run when the thumbnail has squashed.
 * Taking an item off skips that second step.
 */
#include "makeover/MakeupView.h"

#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"

namespace salon {

using engine::Vec2;

namespace {

// Icon view positions per page, two a page.
constexpr std::array<Vec2, MakeupView::kCategories> kIcons{
    {{136, 156}, {383, 146}, {128, 211}, {380, 152}, {138, 188}, {379, 177}, {139, 163}, {377, 178}}};

} // namespace

engine::RefPtr<engine::Scene> MakeupView::createScene() {
    return layout::sceneWith<MakeupView>();
}

MakeupView::MakeupView()
    : ItemScene({"MakeupView", "MakeupViewStart", "MakeupViewEnd", "MakeupViewNext", "MakeupViewExit"},
                keys::BA_ThumbButtons_New_Level) {}

MakeupView::~MakeupView() = default;

// The girl's number goes in only for category 6: with girl 2, item 3 gives
// "MakeupGirlItem_6_2_3.png", while item 3 of category 1 gives "MakeupGirlItem_1_3.png".
std::string MakeupView::itemFile(int category, int item) {
    return category == 6 ? assetName("MakeupGirlItem_%d_%d_%d.png", 6, GirlCharcterInt, item)
                         : assetName("MakeupGirlItem_%d_%d.png", category, item);
}

std::string MakeupView::thumbFile(int category, int item) {
    return category == 6 ? assetName("MakeupThumb_%d_%d_%d.png", 6, GirlCharcterInt, item)
                         : assetName("MakeupThumb_%d_%d.png", category, item);
}

engine::Sprite* MakeupView::categoryLayer(int category) const {
    return category >= 1 && category <= kCategories ? layers_[static_cast<std::size_t>(category)] : nullptr;
}

engine::Node* MakeupView::sparkle(int category) const {
    return category >= 1 && category <= kCategories ? sparkles_[static_cast<std::size_t>(category)] : nullptr;
}

engine::Node* MakeupView::extraSparkle(int category) const {
    return category >= 1 && category <= kCategories ? extras_[static_cast<std::size_t>(category)] : nullptr;
}

void MakeupView::build() {
    // Must come before buildGameLayer(), which puts PhotoHair into the hair file names; a style
    // already set is kept.
    if (PhotoHair == 0) PhotoHair = HairStyleSelect;
    addBackground("Makeup_Bg.png", {320, 568});
    buildGameLayer();
    buildStrip();
    addRightPanel(std::vector<int>(kCategories, kItems), &MakeupView::thumbFile);
    buildParticles();
    addDoneButton(layout::view(65, 960) + Vec2(LongdeviceScaleXDiff, 0));
    addBandAndPopup();
    strip_.slideIn(kPages);

    setCompletionByStrip(character_);
    current_ = 0;
}

// The order of the add() calls decides what covers what: layer 2 lies behind the character, layer
// 5 between her and the hair, the other layers over the hair.
void MakeupView::buildGameLayer() {
    engine::Node* game = addGameLayer();
    const float L = layout::scale();
    auto add = [&](const std::string& file, float x, float y) {
        return layout::addSprite(game, file, layout::at(x, y), L);
    };
    auto& l = layers_;
    add("MakeupEyeBackPart.png", 242, 792);
    l[2] = add(itemFile(2, 0), 242, 792);
    character_ = add(assetName("MakeupCharcter_%d.png", GirlCharcterInt), 283, 405);
    character_->setTag(0);
    l[5] = add(itemFile(5, 0), 245, 845);
    hair_ = add(assetName("MakeupHairColor_%d_%d.png", PhotoHair, GirlHairColorInt), 254, 630);
    l[1] = add(itemFile(1, 0), 242, 680);
    l[4] = add(itemFile(4, 0), 242, 806);
    l[3] = add(itemFile(3, 0), 242, 806);
    l[6] = add(itemFile(6, 0), 243, 646);
    l[7] = add(itemFile(7, 0), 247, 451);
    l[8] = add(itemFile(8, 0), 243, 667);
    // For any other style frontHair_ stays null.
    if (PhotoHair == 4 || PhotoHair == 5)
        frontHair_ = add(assetName("MakeupHairColorF_%d_%d.png", PhotoHair, GirlHairColorInt), 254, 630);
    add("MakeupDownPenal.png", 320, 25);
    // A second copy of the panel picture, 100 higher at y 125 and hidden, serves only as the
    // strip's touch area.
    engine::Sprite* hitArea = add("MakeupDownPenal.png", 320, 25 + 100);
    hitArea->setVisible(false);
    hitArea->setLocalZOrder(100);
    strip_.setHitArea(hitArea);
}

void MakeupView::buildStrip() {
    std::vector<makeover::CategoryStrip::Icon> icons;
    // Integer division gives the page: category 5 gets (5 - 1) / 2 = 2, category 8 gets 3.
    for (int c = 1; c <= kCategories; ++c)
        icons.push_back({assetName("MakeupDownPenalIcon_%d.png", c), kIcons[static_cast<std::size_t>(c - 1)],
                         (c - 1) / 2});
    strip_.build(this, icons, kPages, LongdeviceScaleYDiff / 1.5f);
}

void MakeupView::buildParticles() {
    const float L = layout::scale();
    // `widths` shifts the system sideways by a fraction of the layer's scaled width: -0.25 on a
    // layer 200 wide puts it 50 to the left.
    auto add = [&](const char* file, int category, float widths, float scale) {
        engine::Sprite* layer = layers_[static_cast<std::size_t>(category)];
        const Vec2 at = layer->getPosition() + Vec2(layer->getBoundingBox().size.width * widths, 0);
        return layout::addParticles(gameLayer_, file, at, scale, 50, false);
    };
    sparkles_[1] = add("stepdoneparitcle.plist", 1, 0, L);
    for (int c = 2; c <= 4; ++c)
        sparkles_[static_cast<std::size_t>(c)] = add("dec.plist", 2, -0.25f, 0.7f * L);
    // One node fills the extra slot of categories 2 to 4, so a restart for any of them restarts
    // the same system. It sits by layer 2, as their own sparkles do.
    engine::Node* decRight = add("dec.plist", 2, 0.25f, 0.7f * L);
    for (int c = 2; c <= 4; ++c)
        extras_[static_cast<std::size_t>(c)] = decRight;
    sparkles_[5] = add("bling.plist", 5, -0.25f, 0.5f * L);
    extras_[5] = add("bling.plist", 5, 0.25f, 0.5f * L);
    sparkles_[6] = add("toolComplete.plist", 6, 0, 0.5f * L);
    sparkles_[7] = add("effect_start_dianji.plist", 7, 0, L);
    sparkles_[8] = add("effect_start_dianji.plist", 8, 0.5f, 0.5f * L);
    extras_[8] = add("effect_start_dianji.plist", 8, -0.5f, 0.5f * L);
}

void MakeupView::itemTapped(int item) {
    const int category = current_;
    lock(0.7f);
    sound("Tap Button.mp3");
    // A category change clears selected_, so after coming back the first tap on the worn item
    // applies it again and only the next one takes it off. The icon keeps its done tag either way.
    if (item == selected_) {
        selected_ = 0;
        MakeupInt[static_cast<std::size_t>(category)] = 0;
        layers_[static_cast<std::size_t>(category)]->setTexture(itemFile(category, 0));
        return;
    }
    selected_ = item;
    MakeupInt[static_cast<std::size_t>(category)] = item;
    strip_.icon(category)->setTag(kDone);
    engine::Sprite* thumb = lists_.thumbnail(category, item);
    // This also drops an applyItem() call still waiting in an earlier squash of this thumbnail.
    thumb->stopAllActions();
    thumb->runAction(engine::Sequence::create(
        makeover::thumbSquash(0.2f),
        engine::CallFunc::create([this, category, item] { applyItem(category, item); })));
}

void MakeupView::applyItem(int category, int item) {
    layers_[static_cast<std::size_t>(category)]->setTexture(itemFile(category, item));
    layout::restartParticles(sparkles_[static_cast<std::size_t>(category)]);
    layout::restartParticles(extras_[static_cast<std::size_t>(category)]);
    sound("PARTICLE1.mp3");
    praise();
    ItemComplateChack();
}

} // namespace salon
