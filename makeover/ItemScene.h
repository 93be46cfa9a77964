// The frame the item scenes share (makeup, nails, dress-up): a layer that is
// also the reward listener, with the activity panel, the background that
// carries the input lock, the game layer, the Done button, the lock badges
// and item popup, the current category and selected item, and the touch
// flow that ties a category strip (CategoryStrip) to the item lists
// (ItemLists).
//
// A scene derives from ItemScene, names itself in the constructor and
// builds its nodes in build(), in its own order, with the add...() helpers.
// init() does what every item scene does at creation around it: analytics
// screen and start event, `NextName` / `ExitName`, top banner, icon ad
// hidden, banner fit, any reward listener removed, the panel at z-order 20;
// build(); then the touch listener and the event dispatch.
//
// The touch flow (each handler returns at once while the input lock runs):
//   began:  the strip's drag flag is decided afresh; a touch on the strip's
//           hit area starts a drag; else a touch on the visible Done button
//           presses it (pressDone()).
//   moved:  a strip drag moves the strip; otherwise touchMovedOff() (paint).
//   ended:  a strip drag pages the strip, and a tap on an icon other than
//           the current category chooses it (chooseCategory()); otherwise a
//           tap on the current list follows the lock rule: a badged item
//           opens the item popup, a free item goes to itemTapped().
// A scene without a strip (dress-up) overrides the handlers and uses the
// same pieces.
//
// Completion: the scene names the nodes whose tag 10 marks a category done
// and the node that records completion (tag 10); ItemComplateChack() shows
// the Done button once all are done, and only once.
#pragma once

#include "bridge/PelloraRewardListener.h"
#include "frame/LockedItems.h"
#include "makeover/CategoryStrip.h"
#include "makeover/ItemLists.h"

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Sprite;
class Touch;
} // namespace engine

namespace salon {

class SettingPanel;

class ItemScene : public engine::Layer, public PelloraRewardListener {
public:
    // Tags as state: 10 marks a category done, the activity complete, or
    // (on the Done button) its first stage.
    static constexpr int kDone = 10;

    struct Names {
        std::string screen;     // analytics screen and layer name ("MakeupView")
        std::string startEvent; // logged at creation
        std::string endEvent;   // logged when Done hands over to the panel
        std::string next;       // `NextName`
        std::string exit;       // `ExitName`
    };

    bool init() override;

    // Brings the current category's list in (the side panel's entry).
    virtual void ThumbEnteryEffect();
    // Shows the Done button once every category is done (see the header).
    void ItemComplateChack();

    // The Watch / Close buttons of the item popup.
    void OnButtonClickVideoAd(engine::Button* sender, engine::Button::TouchEventType type);
    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    // Unlocks the current category (its counter + 1), hides its badges.
    void onUserEarnedReward() override;

    virtual void onTouchesBegan(engine::Touch* touch);
    virtual void onTouchesMoved(engine::Touch* touch);
    virtual void onTouchesEnded(engine::Touch* touch);

    // --- state, for tests ---------------------------------------------------
    [[nodiscard]] const Names& names() const { return names_; }
    [[nodiscard]] int currentCategory() const { return current_; }
    [[nodiscard]] int selectedItem() const { return selected_; }
    [[nodiscard]] bool isInputLocked() const;
    [[nodiscard]] engine::Sprite* background() const { return bg_; }
    [[nodiscard]] engine::Node* gameLayer() const { return gameLayer_; }
    [[nodiscard]] engine::Sprite* doneButton() const { return done_; }
    [[nodiscard]] engine::Sprite* sidePanel() const { return sidePanel_; }
    [[nodiscard]] SettingPanel* settingPanel() const { return panel_; }
    [[nodiscard]] const makeover::CategoryStrip& strip() const { return strip_; }
    [[nodiscard]] const makeover::ItemLists& lists() const { return lists_; }
    [[nodiscard]] const LockedItems& lockedItems() const { return locked_; }
    [[nodiscard]] engine::Node* completionMark() const { return completion_; }
    [[nodiscard]] const engine::Vec2& touchStart() const { return touchStart_; }

protected:
    ItemScene(Names names, std::string counterKey);
    ~ItemScene() override;

    // Builds the scene's nodes, in its own order (see the add...() helpers).
    virtual void build() = 0;
    // A free item of the current category was tapped (1-based).
    virtual void itemTapped(int item) = 0;
    // The touch moved while the strip is not dragged (world coordinates).
    virtual void touchMovedOff(const engine::Vec2& world) {}
    // A touch began while the input lock is free (its start just stored).
    virtual void touchStarted(const engine::Vec2& world) {}
    // Any touch ended, before the handler looks at it; locked or not.
    virtual void touchEndedFirst() {}
    // The category changed (selection already cleared), before the squash.
    virtual void categoryChanged(int category) {}
    // The Done button was pressed while visible: lock 0.5 s, "click_btn.mp3",
    // its pulse stops, scale L, squash to 0.9 L and back (0.2 s each), hide,
    // then the panel's ViewComplete and the end event.
    virtual void pressDone();

    // --- building -------------------------------------------------------------
    // The background at a view position, scale L, with a 1.2 s input lock.
    engine::Sprite* addBackground(const std::string& file, const engine::Vec2& view);
    // The same in another parent (a game layer), at a position in its space.
    engine::Sprite* addBackground(engine::Node* parent, const std::string& file, const engine::Vec2& at);
    // The game layer at (`GameLayerPositionX`, `GameLayerPositionY`), scale L.
    engine::Node* addGameLayer();
    // The side panel parked at view position `view` + (1000, 0), scale L;
    // its lists are built by lists_.build(...); finishSidePanel() then adds
    // the frame picture over them at the panel's centre, scale 1.
    engine::Sprite* addSidePanel(const std::string& file, const engine::Vec2& view);
    void finishSidePanel(const std::string& frameFile);
    // The Done button at a position (tag 10, invisible, z-order 300,
    // pulsing between 0.9 L and L, 0.5 s each way).
    engine::Sprite* addDoneButton(const engine::Vec2& at);
    // The black band below the bottom edge and the item popup.
    void addBandAndPopup();
    // The side panel on the right with its lists (the makeup and nail
    // scenes): "MAkeupSidePenal.png" parked off screen to the right of view
    // position (545, 650), lists built at (1000, 50), parked at (900, 0) and
    // shown at (15, 20), the frame "MAkeupSidePenalUp.png" over them.
    void addRightPanel(const std::vector<int>& counts,
                       const std::function<std::string(int category, int item)>& thumbnail);
    // The nodes whose tag 10 marks each category done, and the node whose
    // tag 10 marks the activity complete.
    void setCompletion(std::vector<engine::Node*> categoryMarks, engine::Node* completed);
    // The same with the strip's icons as the marks.
    void setCompletionByStrip(engine::Node* completed);

    // --- flow pieces -----------------------------------------------------------
    // Makes `category` current: selection cleared, categoryChanged(), "Tap
    // Button.mp3", input lock 2.5 s, `icon` squashes, then ThumbEnteryEffect().
    void chooseCategory(int category, engine::Node* icon);
    // The lock rule of a tap on the current list: Apply gives the item.
    [[nodiscard]] LockedItems::Tap tapList(const engine::Vec2& startWorld, const engine::Vec2& endWorld);
    // Touch point in this layer's space (the scene's coordinates).
    [[nodiscard]] engine::Vec2 local(const engine::Vec2& world) const;
    void lock(float seconds);
    // Plays a short sound effect by file name.
    static void sound(const std::string& file);
    void praise();

    SettingPanel* panel_ = nullptr;
    engine::Sprite* bg_ = nullptr;
    engine::Node* gameLayer_ = nullptr;
    engine::Sprite* sidePanel_ = nullptr;
    engine::Sprite* done_ = nullptr;
    makeover::CategoryStrip strip_;
    makeover::ItemLists lists_;
    LockedItems locked_;
    int current_ = 0;
    int selected_ = 0;
    engine::Vec2 touchStart_;
    engine::Vec2 touchStartWorld_;

private:
    Names names_;
    std::vector<engine::Node*> marks_;
    engine::Node* completion_ = nullptr;
};

// A printf-style asset name with one, two or three numbers.
[[nodiscard]] std::string assetName(const char* pattern, int a);
[[nodiscard]] std::string assetName(const char* pattern, int a, int b);
[[nodiscard]] std::string assetName(const char* pattern, int a, int b, int c);

} // namespace salon
