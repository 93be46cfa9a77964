/*
 * Supplies what the item scenes share: opening, building blocks, touch handling, category entry
 * and completion. init opens the activity, lets the derived build() create the nodes and only then
 * connects the touches. The input lock works through bg_, so build() has to add the background
 * before the popup that receives it. A touch goes to the strip first; one that the strip does not
 * take can end as a tap on an item and reach itemTapped. Tags on the marked nodes let
 * ItemComplateChack show Done, and pressDone then closes the activity.
 */
#include "makeover/ItemScene.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "bridge/Analytics.h"
#include "bridge/Pellora.h"
#include "frame/ActivityOpening.h"
#include "frame/SettingPanel.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/Touch.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"

#include <cstdio>

namespace salon {

using engine::Vec2;

// The pattern must not ask for more numbers than are passed, here and in the two overloads below.
// Names longer than 159 characters are cut off.
std::string assetName(const char* pattern, int a) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, pattern, a);
    return buffer;
}

std::string assetName(const char* pattern, int a, int b) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

std::string assetName(const char* pattern, int a, int b, int c) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return buffer;
}

ItemScene::ItemScene(Names names, std::string counterKey)
    : locked_(std::move(counterKey)), names_(std::move(names)) {}

ItemScene::~ItemScene() = default;

bool ItemScene::init() {
    if (!engine::Layer::init()) return false;
    panel_ = frame::openActivity(this,
                                 {names_.screen, names_.screen, names_.startEvent, names_.exit, names_.next});
    // Called from here and not from the constructor, where the derived override could not run yet.
    build();

    layout::listenTouches(
        this, [this](engine::Touch* touch) { onTouchesBegan(touch); },
        [this](engine::Touch* touch) { onTouchesMoved(touch); },
        [this](engine::Touch* touch) { onTouchesEnded(touch); });
    layout::enableTouches(true);
    return true;
}

// --- building ------------------------------------------------------------------

engine::Sprite* ItemScene::addBackground(const std::string& file, const Vec2& view) {
    return addBackground(this, file, layout::view(view.x, view.y));
}

engine::Sprite* ItemScene::addBackground(engine::Node* parent, const std::string& file, const Vec2& at) {
    bg_ = layout::addSprite(parent, file, at, layout::scale());
    // Has to follow the assignment above, as the lock is set through bg_.
    lock(1.2f);
    return bg_;
}

engine::Node* ItemScene::addGameLayer() {
    auto layer = engine::Layer::create();
    layer->setScale(layout::scale());
    layer->setPosition(GameLayerPositionX, GameLayerPositionY);
    addChild(layer);
    gameLayer_ = layer.get();
    return gameLayer_;
}

engine::Sprite* ItemScene::addSidePanel(const std::string& file, const Vec2& view) {
    // Starts 1000 to the right of the given place; the lists' enter later moves the panel to the
    // layout's panelAt.
    sidePanel_ = layout::addSprite(this, file, layout::view(view.x, view.y) + Vec2(1000, 0), layout::scale());
    return sidePanel_;
}

// Call this after the lists are added: of children with equal z-order the later one is drawn on
// top, so the frame covers the lists where they overlap.
void ItemScene::finishSidePanel(const std::string& frameFile) {
    if (!sidePanel_) return;
    const engine::Size size = sidePanel_->getContentSize();
    layout::addSprite(sidePanel_, frameFile, {size.width / 2, size.height / 2}, 1);
}

engine::Sprite* ItemScene::addDoneButton(const Vec2& at) {
    const float L = layout::scale();
    done_ = layout::addSprite(this, "CommonDoneButton.png", at, L, 300);
    done_->setTag(kDone);
    done_->setVisible(false);
    // The pulse runs from the start although the button is hidden, so ItemComplateChack only has
    // to make it visible.
    done_->runAction(layout::pulse(0.9f * L, L));
    return done_;
}

void ItemScene::addBandAndPopup() {
    layout::addBottomBand(this, 1);
    locked_.build(this, this, bg_);
}

void ItemScene::addRightPanel(const std::vector<int>& counts,
                              const std::function<std::string(int, int)>& thumbnail) {
    addSidePanel("MAkeupSidePenal.png", {545, 650});
    makeover::ItemLists::Layout at;
    at.heightCut = 40;
    at.builtAt = {1000, 50};
    at.parkedAt = {900, 0};
    at.shownAt = {15, 20};
    at.panelAt = layout::view(545, 650) + Vec2(LongdeviceScaleXDiff, 0);
    lists_.build(sidePanel_, counts, thumbnail, at, locked_);
    finishSidePanel("MAkeupSidePenalUp.png");
}

// Takes the icons present at this moment, so the strip has to be filled first.
void ItemScene::setCompletionByStrip(engine::Node* completed) {
    std::vector<engine::Node*> marks;
    for (int c = 1; c <= strip_.iconCount(); ++c)
        marks.push_back(strip_.icon(c));
    setCompletion(std::move(marks), completed);
}

// An empty list of marks counts as complete at the first check, while a null mark blocks
// completion.
void ItemScene::setCompletion(std::vector<engine::Node*> categoryMarks, engine::Node* completed) {
    marks_ = std::move(categoryMarks);
    completion_ = completed;
}

// --- small pieces ------------------------------------------------------------

bool ItemScene::isInputLocked() const {
    return layout::locked(bg_);
}

void ItemScene::lock(float seconds) {
    layout::lockFor(bg_, seconds);
}

void ItemScene::sound(const std::string& file) {
    engine::AudioEngine::instance().playEffect(file);
}

void ItemScene::praise() {
    if (panel_) panel_->play_vocal();
}

Vec2 ItemScene::local(const Vec2& world) const {
    return convertToNodeSpace(world);
}

// --- completion ----------------------------------------------------------------

void ItemScene::ItemComplateChack() {
    // The tag on completion_ makes this a one-time step: after the first success later calls
    // return here, so Done does not reappear once it has been pressed.
    if (!completion_ || !done_ || completion_->getTag() == kDone) return;
    for (const engine::Node* mark : marks_)
        if (!mark || mark->getTag() != kDone) return;
    completion_->setTag(kDone);
    done_->setVisible(true);
}

void ItemScene::pressDone() {
    lock(0.5f);
    sound("click_btn.mp3");
    done_->stopAllActions();
    done_->setScale(layout::scale());
    // ViewComplete and the end event wait until the press animation is over and the button is
    // hidden.
    done_->runAction(engine::Sequence::create(layout::press(0.9f, 0.2f, 0, nullptr), engine::Hide::create(),
                                              engine::CallFunc::create([this] {
                                                  if (panel_) panel_->ViewComplete();
                                                  Analytics::logEvent(names_.endEvent);
                                              })));
}

// --- categories and lists ----------------------------------------------------

void ItemScene::ThumbEnteryEffect() {
    lists_.enter(current_);
}

void ItemScene::chooseCategory(int category, engine::Node* icon) {
    // Set before the hook and the entry run, because ThumbEnteryEffect takes the category from
    // current_.
    current_ = category;
    selected_ = 0;
    categoryChanged(category);
    sound("Tap Button.mp3");
    // After the icon's squash the entry takes 1.6 s in ItemLists (0.3 wait, 0.3 move, 1.0 scroll),
    // which leaves 0.9 s of the lock for the squash.
    lock(2.5f);
    if (!icon) {
        ThumbEnteryEffect();
        return;
    }
    icon->stopAllActions();
    icon->runAction(engine::Sequence::create(makeover::iconSquash(),
                                             engine::CallFunc::create([this] { ThumbEnteryEffect(); })));
}

// When current_ has no list, as with 0 or -1, the result is a default Tap; onTouchesEnded acts on
// TapKind::Apply alone.
LockedItems::Tap ItemScene::tapList(const Vec2& startWorld, const Vec2& endWorld) {
    const engine::ScrollView* list = lists_.list(current_);
    return list ? locked_.tap(*list, startWorld, endWorld) : LockedItems::Tap{};
}

// --- reward -------------------------------------------------------------------

void ItemScene::OnButtonClickVideoAd(engine::Button* sender, engine::Button::TouchEventType type) {
    locked_.OnButtonClickVideoAd(sender, type);
}

void ItemScene::onUserEarnedReward() {
    locked_.onUserEarnedReward();
}

// --- touches -------------------------------------------------------------------

void ItemScene::onTouchesBegan(engine::Touch* touch) {
    const Vec2 world = touch->getLocation();
    const bool free = !isInputLocked();
    // The strip is told of a touch even during a lock, with free saying which case it is.
    const bool dragging = strip_.began(world, free);
    if (!free) return;
    touchStartWorld_ = world;
    touchStart_ = local(world);
    touchStarted(world);
    // A touch that starts a strip drag does not press Done as well, though touchStarted has
    // already run for it.
    if (dragging) return;
    if (done_ && done_->isVisible() && layout::hit(done_, touchStart_)) pressDone();
}

void ItemScene::onTouchesMoved(engine::Touch* touch) {
    if (isInputLocked()) return;
    const Vec2 world = touch->getLocation();
    if (strip_.moved(world)) return;
    touchMovedOff(world);
}

void ItemScene::onTouchesEnded(engine::Touch* touch) {
    // Stands before the lock test, so a derived scene learns that the touch has ended even while
    // input is locked.
    touchEndedFirst();
    if (isInputLocked()) return;
    const Vec2 world = touch->getLocation();
    if (strip_.dragging()) {
        const int chosen = strip_.ended(world, touchStart_, bg_, current_);
        // A result of 0 or less means that no category was chosen. Either way the touch stops here
        // and does not also tap an item.
        if (chosen > 0) chooseCategory(chosen, strip_.icon(chosen));
        return;
    }
    if (current_ == 0) return;
    const LockedItems::Tap tap = tapList(touchStartWorld_, world);
    if (tap.kind == LockedItems::TapKind::Apply) itemTapped(tap.item);
}

} // namespace salon
