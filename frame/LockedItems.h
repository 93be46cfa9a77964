// The locked-item mechanism the item scenes share (makeup, nails, dress-up,
// hair styling): per-category lock badges over the thumbnails, the rule that
// shows them, the rule that turns a tap on a thumbnail into "apply it" or
// "open the item popup", the item popup with its Watch and Close buttons,
// and the unlock counters in the settings store.
//
// A category is unlocked once its counter (the key template formatted with
// the category number) is non-zero; each earned reward adds one. No badge is
// shown before a rewarded ad was reported loaded in this run (`LockManage`),
// and the badges of items 1 and 2 never show.
//
// A scene keeps one LockedItems as a member and forwards its reward
// listener's onUserEarnedReward() to it. The nodes it makes belong to the
// scene; it keeps plain pointers to them, valid for the scene's life.
#pragma once

#include "bridge/PelloraRewardListener.h"

#include "engine/base/Geometry.h"
#include "engine/nodes/Button.h"

#include <map>
#include <string>
#include <vector>

namespace engine {
class Layer;
class Node;
class ScrollView;
class Sprite;
} // namespace engine

namespace salon {

class LockedItems {
public:
    static constexpr int kWatchTag = 1;
    static constexpr int kCloseTag = 2;
    // Farther than this between press and release is a scroll, not a tap.
    static constexpr float kTapSlop = 10;

    enum class TapKind {
        None,  // not a tap, outside the list, or no item hit
        Popup, // the item carries a visible badge: the item popup opened
        Apply, // the item is free: the scene applies it
    };
    struct Tap {
        TapKind kind = TapKind::None;
        int item = 0; // 1-based item number for Popup and Apply
    };

    // keyTemplate: the counter key with one "%d" (keys::BA_ThumbButtons...).
    explicit LockedItems(std::string keyTemplate);
    LockedItems(const LockedItems&) = delete;
    LockedItems& operator=(const LockedItems&) = delete;

    // Builds the item popup into `scene` at z-order 1000: the touch blocker
    // parked off screen and the popup layer at scale 0. `listener` (the scene)
    // is registered when Watch is released; `inputLock` is the node whose
    // actions are the scene's input lock (its background).
    void build(engine::Node* scene, PelloraRewardListener* listener, engine::Node* inputLock);

    // One badge per thumbnail (item 1 first), created invisible in the
    // thumbnail's parent at its position, above it, at the layout scale.
    void addCategory(int category, const std::vector<engine::Node*>& thumbnails);
    // Badges the scene made itself, indexed like its items (item 1 first).
    void setBadges(int category, std::vector<engine::Node*> badges);

    // The badge rule for a category whose list comes on screen; it becomes
    // the current category (the one a reward unlocks).
    void ThumbEnteryEffect(int category);
    void setCurrentCategory(int category) { current_ = category; }
    [[nodiscard]] int currentCategory() const { return current_; }

    // The tap rule over the current category's list: `start` and `end` are
    // where the touch began and ended, in world coordinates; the list's
    // container holds the thumbnails given to addCategory. Opens the item
    // popup for a badged item.
    [[nodiscard]] Tap tap(const engine::ScrollView& list, const engine::Vec2& start, const engine::Vec2& end);
    // Tests `containerPoint` (in the thumbnails' parent space) against the
    // current category's thumbnails only.
    [[nodiscard]] Tap tapItem(const engine::Vec2& containerPoint);

    // Opens the item popup, its blocker covering the screen from `blockerAt`
    // (layout position; the item scenes use (384, 640)).
    void openPopup(engine::Vec2 blockerAt = {384, 640});
    // The Watch / Close handler; acts on touch ended only.
    void OnButtonClickVideoAd(engine::Button* sender, engine::Button::TouchEventType type);
    // A reward for the current category: counter + 1, its badges hidden, the
    // listener unregistered. The tapped item is not applied.
    void onUserEarnedReward();

    [[nodiscard]] int unlockCounter(int category) const;
    [[nodiscard]] bool isUnlocked(int category) const { return unlockCounter(category) != 0; }
    // The badge of a category's item (1-based), or null.
    [[nodiscard]] engine::Node* badge(int category, int item) const;
    [[nodiscard]] bool isPopupOpen() const { return open_; }
    [[nodiscard]] int lastButtonTag() const { return lastTag_; }
    [[nodiscard]] engine::Button* blocker() const { return blocker_; }
    [[nodiscard]] engine::Layer* popupLayer() const { return popup_; }
    [[nodiscard]] engine::Button* watchButton() const { return watch_; }
    [[nodiscard]] engine::Button* closeButton() const { return close_; }

private:
    struct Category {
        std::vector<engine::Node*> thumbnails;
        std::vector<engine::Node*> badges;
    };

    void showBadges(int category, bool visible, std::size_t fromIndex = 0);
    void closePopup();
    [[nodiscard]] std::string counterKey(int category) const;

    std::string keyTemplate_;
    std::map<int, Category> categories_;
    int current_ = 0;
    PelloraRewardListener* listener_ = nullptr;
    engine::Node* inputLock_ = nullptr;
    engine::Button* blocker_ = nullptr;
    engine::Layer* popup_ = nullptr;
    engine::Button* watch_ = nullptr;
    engine::Button* close_ = nullptr;
    int lastTag_ = 0;
    bool open_ = false;
};

} // namespace salon
