/*
 * Runs the lock badges and the reward popup of an item scene. build() comes first and makes the
 * popup; addCategory() or setBadges() fills the per-category lists, and ThumbEnteryEffect() picks
 * the current category and shows or hides its badges. A tap then reads badge visibility to choose
 * between applying the item and opening the popup. Watch registers the listener and shows the ad,
 * and the reward raises the stored counter of the current category.
 */
#include "frame/LockedItems.h"

#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "bridge/Pellora.h"
#include "frame/FrameLayout.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Layer.h"

namespace salon {

using namespace engine;

namespace {

constexpr int kPopupZ = 1000;

// Off-screen resting place of the blocker, used by build() and again at the end of closePopup().
Vec2 parkedBlocker() {
    return layout::view(3200, 6400);
}

// Unregisters the scene's reward listener when the scene leaves the stage,
// so a reward that arrives later (or a scene kept alive by a stray
// reference) can never reach it.
class RewardRegistrationGuard : public Node {
public:
    explicit RewardRegistrationGuard(PelloraRewardListener* listener) : listener_(listener) {}
    void onExit() override {
        // Clears the registration only if it is still this scene's own, so a listener another
        // scene has registered meanwhile survives this exit.
        if (listener_ && Pellora::pelloraRewardListener() == listener_)
            Pellora::removePelloraRewardListener();
        Node::onExit();
    }

protected:
    ~RewardRegistrationGuard() override = default;

private:
    PelloraRewardListener* listener_;
};

} // namespace

LockedItems::LockedItems(std::string keyTemplate) : keyTemplate_(std::move(keyTemplate)) {}

std::string LockedItems::counterKey(int category) const {
    return keys::numbered(keyTemplate_, category);
}

int LockedItems::unlockCounter(int category) const {
    return NativeBridge::GetUserDefaultInt(counterKey(category));
}

void LockedItems::build(Node* scene, PelloraRewardListener* listener, Node* inputLock) {
    listener_ = listener;
    inputLock_ = inputLock;
    // A reward may only reach the scene that asked for it.
    Pellora::removePelloraRewardListener();
    scene->addChild(createNode<RewardRegistrationGuard>(listener));

    const Vec2 base = layout::at(1, 1);
    auto blocker = Button::create("ComplateBg.png");
    blocker_ = blocker.get();
    blocker_->setScale(base.x, base.y);
    blocker_->setOpacity(0);
    blocker_->setPosition(parkedBlocker());
    scene->addChild(blocker, kPopupZ);

    auto popup = Layer::create();
    popup_ = popup.get();
    popup_->setPosition(0, 0);
    popup_->setScale(0);
    // Hidden while closed: at scale 0 its buttons have no place on screen.
    popup_->setVisible(false);
    scene->addChild(popup, kPopupZ);

    const float sx = frame::popupScaleX(), sy = frame::popupScaleY();
    auto panel = Sprite::create("BA_item_pop_up.png");
    panel->setPosition(320, 568);
    panel->setScale(sx, sy);
    popup_->addChild(panel);

    auto makeButton = [&](const char* picture, int tag, const Vec2& at) {
        auto button = Button::create(picture);
        button->setTag(tag);
        button->setPosition(at);
        button->setScale(sx, sy);
        button->addTouchEventListener(
            [this](Button* sender, Button::TouchEventType type) { OnButtonClickVideoAd(sender, type); });
        popup_->addChild(button);
        return button.get();
    };
    watch_ = makeButton("BA_watch_ad_btn.png", kWatchTag, layout::at(391, 376) + Vec2(-80, -55));
    close_ = makeButton("BA_close_btn.png", kCloseTag, layout::at(581, 673) + Vec2(-80, 60));
    const float panelScale = frame::panelScale();
    // The endless pulse takes over from the separate x and y scales set in makeButton: with a
    // panel scale of 0.971 it swings between 0.874 and 0.971 on both axes, one second a cycle.
    watch_->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.5f, 0.9f * panelScale), ScaleTo::create(0.5f, panelScale))));
}

void LockedItems::addCategory(int category, const std::vector<Node*>& thumbnails) {
    Category& entry = categories_[category];
    entry.thumbnails = thumbnails;
    entry.badges.clear();
    const float L = layout::scale();
    for (Node* thumbnail : thumbnails) {
        Node* parent = thumbnail ? thumbnail->getParent() : nullptr;
        if (!parent) {
            // The placeholder keeps badges and thumbnails index-aligned: if item 2 has no parent,
            // item 3's badge still sits at index 2.
            entry.badges.push_back(nullptr);
            continue;
        }
        auto badge = Sprite::create("BA_video_bt.png");
        badge->setPosition(thumbnail->getPosition());
        badge->setScale(L);
        badge->setVisible(false);
        parent->addChild(badge, thumbnail->getLocalZOrder());
        entry.badges.push_back(badge.get());
    }
}

// Call it after addCategory() for the same category, which would otherwise replace these badges
// with its own.
void LockedItems::setBadges(int category, std::vector<Node*> badges) {
    categories_[category].badges = std::move(badges);
}

Node* LockedItems::badge(int category, int item) const {
    auto found = categories_.find(category);
    // Items below 1 are refused before the cast to an unsigned size; item 1 maps to index 0.
    if (found == categories_.end() || item < 1) return nullptr;
    const auto& badges = found->second.badges;
    return static_cast<std::size_t>(item) <= badges.size() ? badges[item - 1] : nullptr;
}

void LockedItems::showBadges(int category, bool visible, std::size_t fromIndex) {
    auto found = categories_.find(category);
    if (found == categories_.end()) return;
    auto& badges = found->second.badges;
    for (std::size_t i = fromIndex; i < badges.size(); ++i)
        if (badges[i]) badges[i]->setVisible(visible);
}

void LockedItems::ThumbEnteryEffect(int category) {
    current_ = category;
    // With the counter at 0 and LockManage false neither branch runs, so the badges keep the
    // visibility they had, which is hidden for new ones.
    if (isUnlocked(category)) {
        showBadges(category, false);
    } else if (LockManage) {
        showBadges(category, true);
    }
    // Items 1 and 2 are always free.
    if (Node* first = badge(category, 1)) first->setVisible(false);
    if (Node* second = badge(category, 2)) second->setVisible(false);
}

LockedItems::Tap LockedItems::tap(const ScrollView& list, const Vec2& start, const Vec2& end) {
    // A distance of exactly 10 already counts as a scroll: (100, 100) to (106, 108) gives no tap.
    if (start.distance(end) >= kTapSlop) return {};
    const Node* listParent = list.getParent();
    if (!listParent) return {};
    const Rect view(list.getPosition().x, list.getPosition().y, list.getViewSize().width,
                    list.getViewSize().height);
    // Thumbnails scrolled out of the list's window keep their place in the container, so without
    // this test a touch outside the window could still hit one.
    if (!view.containsPoint(listParent->convertToNodeSpace(end))) return {};
    const Node* container = list.getContainer();
    return tapItem(container ? container->convertToNodeSpace(end) : list.convertToNodeSpace(end));
}

LockedItems::Tap LockedItems::tapItem(const Vec2& containerPoint) {
    auto found = categories_.find(current_);
    if (found == categories_.end()) return {};
    const auto& thumbnails = found->second.thumbnails;
    for (std::size_t i = 0; i < thumbnails.size(); ++i) {
        // The first thumbnail containing the point wins where two overlap; null entries are
        // skipped but still use up their item number.
        if (!thumbnails[i] || !thumbnails[i]->containsPoint(containerPoint)) continue;
        const int item = static_cast<int>(i) + 1;
        const Node* mark = badge(current_, item);
        // The visible badge decides, not the stored counter, so the answer matches what the player
        // sees.
        if (mark && mark->isVisible()) {
            openPopup();
            return {TapKind::Popup, item};
        }
        return {TapKind::Apply, item};
    }
    return {};
}

void LockedItems::openPopup(Vec2 blockerAt) {
    if (!blocker_ || !popup_) return;
    open_ = true;
    // Stops a closing sequence still running, whose final Place would park the blocker again under
    // the reopened popup; the popup's own stop below does the same for its Hide.
    blocker_->stopAllActions();
    blocker_->setPosition(layout::at(blockerAt.x, blockerAt.y));
    blocker_->runAction(FadeTo::create(0.2f, 255));
    popup_->stopAllActions();
    popup_->setVisible(true);
    // The delay lasts as long as the blocker's fade, so the popup grows over a finished backdrop
    // and is fully open after 0.5 s.
    popup_->runAction(
        Sequence::create(DelayTime::create(0.2f), Spawn::create(ScaleTo::create(0.3f, layout::scale()),
                                                                JumpBy::create(0.3f, Vec2(0, 0), 100, 1))));
}

// Needs the nodes from build(). The popup shrinks and hides in 0.2 s; the blocker waits that long,
// fades for 0.1 s and is parked last, so it covers the scene until the popup is gone.
void LockedItems::closePopup() {
    open_ = false;
    blocker_->stopAllActions();
    blocker_->runAction(
        Sequence::create(DelayTime::create(0.2f), FadeTo::create(0.1f, 0), Place::create(parkedBlocker())));
    popup_->stopAllActions();
    popup_->runAction(Sequence::create(
        Spawn::create(ScaleTo::create(0.2f, 0), JumpBy::create(0.2f, Vec2(0, 0), 100, 1)), Hide::create()));
}

void LockedItems::OnButtonClickVideoAd(Button* sender, Button::TouchEventType type) {
    if (type != Button::TouchEventType::ENDED || !sender) return;
    // Recorded before the lock test, so a release that the lock ignores still changes
    // lastButtonTag().
    lastTag_ = sender->getTag();
    if (layout::locked(inputLock_)) return;
    // One second outlasts the 0.3 s closing, so a second release during it cannot ask for another
    // ad.
    layout::lockFor(inputLock_, 1.0f);
    closePopup();
    if (lastTag_ == kWatchTag) {
        // Registered before the ad is requested, so a reward finds its listener however soon it
        // comes.
        Pellora::setPelloraRewardListener(listener_);
        Pellora::showRewardAds();
    }
}

void LockedItems::onUserEarnedReward() {
    // Credits the category current when the reward arrives. A counter of 0 becomes 1, which
    // unlocks it; higher counts just keep growing.
    NativeBridge::SetUserDefaultInt(counterKey(current_), unlockCounter(current_) + 1);
    // Updates the list on screen at once, without waiting for the next ThumbEnteryEffect().
    showBadges(current_, false);
    Pellora::removePelloraRewardListener();
}

} // namespace salon
