/*
 * Runs the dress-up activity on two pictures of the girl, front and back, and hides one of them by
 * giving it scale 0. current_ steers the panel: -1 before the first tap, 0 for the menu, 1 to 5
 * for a category's list. A tapped item goes from onTouchesEnded to itemTapped, which stores the
 * choice, and on to applyItem, which changes the layer's picture and checks completion. Tags on
 * the nodes carry the progress. The back view takes over the stored choices in backViewStep, after
 * the first press of Done.
 */
#include "makeover/Dressup.h"

#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/Analytics.h"
#include "frame/SettingPanel.h"
#include "frame/Snapshot.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"

namespace salon {

using engine::Vec2;

namespace {

constexpr std::array<Vec2, Dressup::kCategories + 1> kThumbPlaces{
    {{}, {75, 675}, {75, 520}, {75, 370}, {75, 250}, {75, 120}}};

// Where the mirrored hair photo sits on the back view, by hairstyle.
struct PhotoPlace {
    Vec2 at;
    float scaleX, scaleY;
};
// Styles without a case of their own share the default place, so a new style shows its photo there
// until it gets one.
PhotoPlace photoPlace(int style) {
    switch (style) {
    case 4:
        return {{413, 1392}, 0.7656f, 0.8521f};
    case 5:
        return {{432, 1417}, 0.6367f, 0.6379f};
    case 6:
        return {{431, 1458}, 0.6378f, 0.6357f};
    default:
        return {{431, 1458}, 0.6356f, 0.6364f};
    }
}

std::string thumbFile(int category, int item) {
    return assetName("DressUpSubThumb_%d_%d.png", category, item);
}

} // namespace

engine::RefPtr<engine::Scene> Dressup::createScene() {
    return layout::sceneWith<Dressup>();
}

Dressup::Dressup()
    : ItemScene({"Dressup", "DressupStart", "DressupEnd", "DressupNext", "DressupExit"},
                keys::BA_ThumbButtons_New_Level_End) {}

Dressup::~Dressup() = default;

// Slot 0 of the array is unused, so 0 gives null like -1 and 6, which would read outside the
// array.
engine::Sprite* Dressup::categoryLayer(int category) const {
    return category >= 1 && category <= kCategories ? front_.category[static_cast<std::size_t>(category)]
                                                    : nullptr;
}

engine::Sprite* Dressup::menuThumb(int category) const {
    return category >= 1 && category <= kCategories ? thumbs_[static_cast<std::size_t>(category)] : nullptr;
}

void Dressup::build() {
    addBackground("DressupBg.png", {320, 568});
    addGameLayer();
    // Has to come before the characters are built, since the back view picks its hair picture and
    // photo place by PhotoHair. The fallback stays in the global.
    if (PhotoHair == 0) PhotoHair = HairStyleSelect;
    buildBackCharacter();
    buildFrontCharacter();
    buildPanel();
    // With -1 neither the menu nor a list counts as open. A value of 0 would make the touch loop
    // skip the category button, which is index 0, and the menu could not be opened.
    current_ = -1;
    addDoneButton(layout::view(580, 1040) + Vec2(LongdeviceScaleXDiff, 0));
    buildParticles();
    const float L = layout::scale();
    // Waits 1000 to the left of its final place until backViewStep slides it in.
    turn_ = layout::addSprite(gameLayer_, "DressupHairBtn_1.png", layout::at(75 - 1000, 75), L);
    turn_->setTag(kFront);
    addBandAndPopup();

    std::vector<engine::Node*> marks;
    for (int c = 1; c <= kCategories; ++c)
        marks.push_back(categoryLayer(c));
    // The layers double as completion marks: itemTapped tags each one kDone, and the body takes
    // that tag once all five have it.
    setCompletion(std::move(marks), front_.body.get());
}

void Dressup::buildBackCharacter() {
    const int girl = GirlCharcterInt;
    back_ =
        layout::addSprite(gameLayer_, assetName("DressupCharcterBack_%d.png", girl), layout::at(375, 120), 0);
    back_->setTag(0);
    const engine::Size size = back_->getContentSize();
    // The pattern puts a 1 before the girl's number, so girl 2 loads DressupCharcterBack_12.png.
    // Hairstyle 4 alone shows this layer; for the others it stays at scale 0.
    backOverlay_ = layout::addSprite(back_, assetName("DressupCharcterBack_1%d.png", girl),
                                     {size.width / 2, size.height / 2}, PhotoHair == 4 ? 1 : 0, 2);
    backNecklace_ = layout::addSprite(back_, "BackDressNaklase_1.png", {518, 1372}, 1);
    backDress_ = layout::addSprite(back_, makeover::backDressPicture(0, girl), {500, 843}, 1);
    addBackHair();
}

// Needs back_, the necklace and the dress in place, because hairstyle 4 changes the z-order of the
// last two. backHair_ is set on both paths, hairPhoto_ only when the photo loads.
void Dressup::addBackHair() {
    auto photo = loadSnapshot("HairPhoto.png");
    if (!photo) {
        backHair_ = layout::addSprite(
            back_, assetName("DressupBackHair_%d_%d.png", PhotoHair, GirlHairColorInt), {523, 1454}, 1);
        return;
    }
    hairPhoto_ = true;
    const PhotoPlace place = photoPlace(PhotoHair);
    auto hair = engine::Sprite::createWithTexture(photo.get());
    hair->setFlippedX(true);
    hair->setPosition(place.at);
    hair->setScaleX(place.scaleX);
    hair->setScaleY(place.scaleY);
    back_->addChild(hair);
    backHair_ = hair.get();
    if (PhotoHair == 4) {
        // Brings both up to z-order 2, the level of the overlay that this style shows; at their
        // lower level they would be drawn beneath it.
        backNecklace_->setLocalZOrder(2);
        backDress_->setLocalZOrder(2);
    } else if (PhotoHair == 5) {
        // Hairstyle 5 also gets its front hair picture, at z-order -1 behind the body and flipped
        // and scaled like the photo.
        engine::Sprite* up = layout::addSprite(back_, makeover::frontHairPicture(PhotoHair, GirlHairColorInt),
                                               {482, 1413}, 1, -1);
        up->setScaleX(place.scaleX);
        up->setScaleY(place.scaleY);
        up->setFlippedX(true);
    }
}

void Dressup::buildFrontCharacter() {
    front_ = makeover::makeDressedGirl(makeover::GirlLook::dressUp());
    front_.body->setPosition(layout::at(375, 120));
    front_.body->setScale(layout::scale());
    front_.body->setTag(0);
    gameLayer_->addChild(front_.body);
}

void Dressup::buildPanel() {
    const float L = layout::scale();
    sidePanel_ = layout::addSprite(this, "DressupPenal.png", layout::view(93, 470), L);
    categoryButton_ = layout::addSprite(sidePanel_, "DressupCategery_Button.png", {85, 827}, L, -1);
    categoryButton_->setTag(kDone);
    categoryButton_->runAction(layout::pulse(0.9f * L, L));
    for (int c = 1; c <= kCategories; ++c) {
        engine::Sprite* thumb = layout::addSprite(sidePanel_, assetName("DressupMainThumb_%d.png", c),
                                                  kThumbPlaces[static_cast<std::size_t>(c)], 0);
        thumb->setTag(0);
        thumbs_[static_cast<std::size_t>(c)] = thumb;
    }
    // The list positions are in the panel's own pixels, as the lists are its children. panelAt is
    // the place where the panel was created, so entering a category leaves it standing there.
    makeover::ItemLists::Layout at;
    at.heightCut = 50;
    at.builtAt = {-500, 50};
    at.parkedAt = {-900, 0};
    at.shownAt = {-20, 25};
    at.panelAt = layout::view(93, 470);
    // The parentheses matter: they give five counts of ten, while braces would give the two counts
    // 5 and 10.
    lists_.build(sidePanel_, std::vector<int>(kCategories, kItems), &thumbFile, at, locked_);
    finishSidePanel("DressupPenalUp.png");
}

void Dressup::buildParticles() {
    const float L = layout::scale();
    engine::Sprite* body = front_.body.get();
    // The widths argument shifts an effect sideways in widths of its layer: with a layer 200 wide,
    // -0.5 and 0.5 put category 3's two effects 100 to the left and 100 to the right of the
    // layer's position.
    auto add = [&](const char* file, int category, float widths, float scale) {
        engine::Sprite* layer = categoryLayer(category);
        const Vec2 at = layer->getPosition() + Vec2(layer->getContentSize().width * widths, 0);
        return layout::addParticles(body, file, at, scale, 50, false);
    };
    sparkles_[1] = add("stepdoneparitcle.plist", 1, 0, L);
    sparkles_[2] = add("dec.plist", 2, -0.25f, 0.7f * L);
    sparkles_[3] = add("effect_start_dianji.plist", 3, -0.5f, 0.3f * L);
    secondSparkle_ = add("effect_start_dianji.plist", 3, 0.5f, 0.3f * L);
    sparkles_[4] = add("dec.plist", 4, 0, 0.7f * L);
    sparkles_[5] = add("bling.plist", 5, 0, L);
}

// --- panel ---------------------------------------------------------------------

void Dressup::ThumbEnteryEffect() {
    // Runs for the menu as well, so going back to it clears away the list that was open.
    lists_.parkAll();
    const float L = layout::scale();
    if (current_ == 0) {
        for (int c = 1; c <= kCategories; ++c) {
            engine::Sprite* thumb = thumbs_[static_cast<std::size_t>(c)];
            thumb->setTag(kDone);
            // The pictures grow in one after another: category 1 waits 0.5 s, category 5 waits 1.3
            // s and is full size at 1.5 s.
            thumb->runAction(
                engine::Sequence::create(engine::DelayTime::create(0.3f + 0.2f * static_cast<float>(c)),
                                         engine::CallFunc::create([] { sound("Panel Entry.mp3"); }),
                                         engine::ScaleTo::create(0.2f, L)));
        }
        return;
    }
    for (int c = 1; c <= kCategories; ++c) {
        engine::Sprite* thumb = thumbs_[static_cast<std::size_t>(c)];
        // Without this a ScaleTo still pending from the menu could bring the picture back over the
        // list.
        thumb->stopAllActions();
        thumb->setTag(0);
        thumb->setScale(0);
    }
    lists_.enter(current_);
}

// --- touches -------------------------------------------------------------------

void Dressup::onTouchesBegan(engine::Touch* touch) {
    if (isInputLocked()) return;
    const Vec2 world = touch->getLocation();
    touchStartWorld_ = world;
    touchStart_ = local(world);

    if (done_->isVisible() && layout::hit(done_, touchStart_)) {
        pressDone();
        return;
    }
    if (layout::hit(turn_, gameLayer_->convertToNodeSpace(world))) {
        lock(0.5f);
        sound("click_btn.mp3");
        // The tag flips at the touch, the pictures only when the press animation ends; turn()
        // reads the new tag to learn which side to show.
        turn_->setTag(turn_->getTag() == kFront ? kBack : kFront);
        turn_->stopAllActions();
        turn_->runAction(layout::press(0.9f, 0.2f, 0, [this] { turn(); }));
        return;
    }
    const Vec2 inPanel = sidePanel_->convertToNodeSpace(world);
    for (int index = 0; index <= kCategories; ++index) {
        engine::Sprite* icon = index == 0 ? categoryButton_ : thumbs_[static_cast<std::size_t>(index)];
        // The tag test keeps hidden menu pictures from being tapped, as they carry kDone only
        // while the menu is open.
        if (index == current_ || icon->getTag() != kDone || !layout::hit(icon, inPanel)) continue;
        icon->stopAllActions();
        icon->setScale(layout::scale());
        chooseCategory(index, icon);
        return;
    }
}

void Dressup::onTouchesEnded(engine::Touch* touch) {
    // Both -1 (nothing chosen yet) and 0 (the menu) mean that no list is open.
    if (isInputLocked() || current_ <= 0) return;
    const LockedItems::Tap tap = tapList(touchStartWorld_, touch->getLocation());
    if (tap.kind == LockedItems::TapKind::Apply) itemTapped(tap.item);
}

void Dressup::itemTapped(int item) {
    const int category = current_;
    // Outlasts the 0.4 s squash below, so no other tap comes between storing the choice and
    // applyItem.
    lock(0.7f);
    sound("Tap Button.mp3");
    engine::Sprite* layer = categoryLayer(category);
    // chooseCategory clears selected_, so after returning to a category the first tap on the item
    // already worn puts it on again and the second takes it off.
    if (item == selected_) {
        selected_ = 0;
        DressUpInt[static_cast<std::size_t>(category)] = 0;
        layer->setTexture(makeover::dressPicture(category, 0, GirlCharcterInt));
        return;
    }
    selected_ = item;
    DressUpInt[static_cast<std::size_t>(category)] = item;
    layer->setTag(kDone);
    engine::Sprite* thumb = lists_.thumbnail(category, item);
    thumb->stopAllActions();
    thumb->runAction(engine::Sequence::create(
        makeover::thumbSquash(0.2f),
        engine::CallFunc::create([this, category, item] { applyItem(category, item); })));
}

void Dressup::applyItem(int category, int item) {
    categoryLayer(category)->setTexture(makeover::dressPicture(category, item, GirlCharcterInt));
    layout::restartParticles(sparkles_[static_cast<std::size_t>(category)]);
    if (category == 3) layout::restartParticles(secondSparkle_);
    sound("PARTICLE1.mp3");
    praise();
    ItemComplateChack();
}

// --- completion and the turn ---------------------------------------------------

void Dressup::pressDone() {
    // addDoneButton gave the button the tag kDone, so the first stage is recognised only while
    // kDone equals kFirstDone. turn() later sets kSecondDone.
    const bool first = done_->getTag() == kFirstDone;
    // Set at the press and not when the animation ends, so that no turn from here on brings Done
    // back.
    if (!first) finished_ = true;
    lock(1.0f);
    sound("click_btn.mp3");
    done_->stopAllActions();
    done_->setScale(layout::scale());
    done_->runAction(engine::Sequence::create(layout::press(0.9f, 0.2f, 0, nullptr), engine::Hide::create(),
                                              engine::CallFunc::create([this, first] {
                                                  if (first) {
                                                      backViewStep();
                                                      return;
                                                  }
                                                  if (panel_) panel_->ViewComplete();
                                                  Analytics::logEvent(names().endEvent);
                                              })));
}

// Filling the back view once is enough, because the panel leaves in the same step and the choices
// stay as they are. Index 1 is the dress and index 3 the necklace; an item taken off again gives
// 0, which selects the girl's own dress or the necklace picture numbered 0.
void Dressup::backViewStep() {
    const int girl = GirlCharcterInt;
    backDress_->setTexture(makeover::backDressPicture(DressUpInt[1], girl));
    backNecklace_->setTexture(assetName("BackDressNaklase_%d.png", DressUpInt[3]));
    auto slide = [](engine::Node* node, const Vec2& to) {
        node->runAction(engine::Spawn::create(engine::MoveTo::create(0.3f, to),
                                              engine::CallFunc::create([] { sound("Panel Entry.mp3"); })));
    };
    slide(sidePanel_, layout::view(93, 470) - Vec2(1000, 0));
    slide(turn_, layout::at(75, 75));
}

void Dressup::turn() {
    const float L = layout::scale();
    const bool back = turn_->getTag() == kBack;
    back_->setScale(back ? L : 0);
    front_.body->setScale(back ? 0 : L);
    turn_->setTexture(back ? "DressupHairBtn_2.png" : "DressupHairBtn_1.png");
    // Once the activity is complete, turning is only for looking.
    if (finished_) return;
    // This tag makes the next press of Done the finishing one. Further turns before that press
    // only restart the pulse.
    done_->setTag(kSecondDone);
    done_->setVisible(true);
    done_->stopAllActions();
    done_->setScale(L);
    done_->runAction(layout::pulse(0.9f * L, L));
}

} // namespace salon
