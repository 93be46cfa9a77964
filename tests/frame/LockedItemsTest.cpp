/*
 * Checks how locked items are marked, offered for a rewarded ad and unlocked, using a small scene
 * with one list of ten items. Two values decide the badges: the LockManage flag, set when an ad is
 * loaded, and a stored counter for the category. ThumbEnteryEffect turns them into visible badges;
 * tap then reports an item to apply or opens the popup, whose watch button registers the scene as
 * reward listener and shows the ad. The reward comes back through Pellora to the scene, which
 * passes it to its LockedItems, and that raises the counter and hides the badges.
 */
#include "frame/LockedItems.h"

#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "bridge/Pellora.h"
#include "frame/FrameLayout.h"
#include "screens/ScreenLayout.h"
#include "tests/frame/FrameTestScenes.h"
#include "tests/support/game/GameTest.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"

namespace salon {
namespace {

using engine::Vec2;
using Kind = LockedItems::TapKind;

// Also the end of the stored key: this category is counted under BA_ThumbButtons_New_Level3.
constexpr int kCategory = 3;
constexpr int kItems = 10;
// The list stands at (20, 200) with a 150 x 600 view; item i (1-based) is
// centred at (75, 75 + 140 (i - 1)) in its content, 120 points square.
constexpr float kListX = 20, kListY = 200;

// Adds the list's position to the item's place in the content: item 1 is at (95, 275) and item 3
// at (95, 555). Items are 120 tall and 140 apart, which leaves gaps of 20 points.
Vec2 itemOnScreen(int item, float scrolled = 0) {
    return {kListX + 75, kListY + 75 + 140.0f * (item - 1) + scrolled};
}

// An item scene as the makeup, nail and dress-up scenes build one: a list of
// thumbnails, a background carrying the input lock, the item popup, and the
// reward forwarded to the shared mechanism.
class ItemScene : public engine::Layer, public PelloraRewardListener {
public:
    bool init() override {
        if (!Layer::init()) return false;
        auto background = engine::Sprite::create();
        this->background = background.get();
        addChild(background);

        auto list = engine::ScrollView::create({150, 600});
        this->list = list.get();
        list->setDirection(engine::ScrollView::Direction::VERTICAL);
        list->setContentSize({150, 140.0f * kItems});
        list->setPosition(kListX, kListY);
        addChild(list);
        // Plain pointers are enough, as the list holds the nodes.
        std::vector<engine::Node*> thumbnails;
        for (int i = 0; i < kItems; ++i) {
            auto thumbnail = engine::Node::create();
            thumbnail->setContentSize({120, 120});
            thumbnail->setAnchorPoint({0.5f, 0.5f});
            thumbnail->setPosition(75, 75 + 140.0f * i);
            list->addChild(thumbnail);
            thumbnails.push_back(thumbnail.get());
        }
        // Pressing the watch button later registers this object as the reward listener.
        locks.build(this, this, this->background);
        // The order of the vector gives the item numbers, starting at 1. Each badge takes its
        // thumbnail's position, so the thumbnails have to be placed before this call.
        locks.addCategory(kCategory, thumbnails);

        auto touches = engine::EventListenerTouchOneByOne::create();
        // Counts the touches that get through to the scene. The listener belongs to the scene's
        // own layer, so the popup's blocker, which lies in front and swallows touches, keeps the
        // count still.
        touches->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++touchesHeard;
            return true;
        };
        engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touches,
                                                                                                 this);
        return true;
    }

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override { locks.onUserEarnedReward(); }

    LockedItems locks{keys::BA_ThumbButtons_New_Level};
    engine::Sprite* background = nullptr;
    engine::ScrollView* list = nullptr;
    int touchesHeard = 0;

protected:
    ~ItemScene() override = default;
};

class LockedItemsTest : public test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(launch());
        auto scene = engine::Scene::create();
        auto layer = engine::createNode<ItemScene>();
        items = layer.get();
        scene->addChild(layer);
        director().replaceScene(scene);
        // replaceScene takes effect only at the end of a frame; without this step a test would
        // start in the scene left by the launch.
        step();
    }

    [[nodiscard]] LockedItems& locks() { return items->locks; }
    // Reads the stored value itself, so the tests see what was saved and not a copy held by
    // LockedItems.
    [[nodiscard]] int counter() { return NativeBridge::GetUserDefaultInt("BA_ThumbButtons_New_Level3"); }
    [[nodiscard]] std::vector<int> visibleBadges() {
        std::vector<int> shown;
        for (int item = 1; item <= kItems; ++item)
            if (locks().badge(kCategory, item)->isVisible()) shown.push_back(item);
        return shown;
    }
    // Badges showing for every item but the two free ones.
    void showLocked() {
        // Works only while the category's counter is 0, because a positive one hides the badges
        // even with an ad loaded. Ten items less the two free ones leave 8.
        LockManage = true;
        locks().ThumbEnteryEffect(kCategory);
        ASSERT_EQ(visibleBadges().size(), 8u);
    }
    void openPopupOnItem(int item) {
        Vec2 at = itemOnScreen(item);
        // Start and end are the same point, so the distance is 0 and it counts as a tap.
        ASSERT_EQ(locks().tap(*items->list, at, at).kind, Kind::Popup);
        // Lets the opening movement finish, so that the buttons are in their final places before a
        // test presses them.
        advance(0.6);
    }

    // Kept alive by the running scene, so it is good only until that scene is replaced, unless a
    // test takes a reference of its own.
    ItemScene* items = nullptr;
};

TEST_F(LockedItemsTest, BadgeRuleFollowsTheCounterAndTheLoadedAd) {
    const std::vector<int> locked = {3, 4, 5, 6, 7, 8, 9, 10};
    struct Case {
        bool adLoaded;
        int counter;
        std::vector<int> shown;
        const char* why;
    };
    // Rows run in order on the same badges: a row without a loaded ad
    // leaves them as the row before left them.
    const Case cases[] = {
        {false, 0, {}, "no rewarded ad reported loaded yet"},
        {true, 0, locked, "locked category with an ad to show"},
        {false, 0, locked, "without an ad the badges are left as they are"},
        {true, 1, {}, "unlocked category"},
        {false, 0, {}, "left hidden"},
        {true, 2, {}, "two rewards"},
    };
    for (const Case& c : cases) {
        // The third row keeps the badges of the second because a call without an ad changes
        // nothing. The fifth row shows the same from the other side: its counter of 0 means
        // locked, yet the badges hidden by the fourth row stay hidden.
        LockManage = c.adLoaded;
        NativeBridge::SetUserDefaultInt("BA_ThumbButtons_New_Level3", c.counter);
        locks().ThumbEnteryEffect(kCategory);
        EXPECT_EQ(visibleBadges(), c.shown) << c.why;
    }
    // The call also remembers its category. Rewards arrive without one, so they depend on this.
    EXPECT_EQ(locks().currentCategory(), kCategory);
}

TEST_F(LockedItemsTest, BadgesSitOverTheirThumbnailsInTheList) {
    for (int item : {1, 4, 10}) {
        engine::Node* badge = locks().badge(kCategory, item);
        // Sitting in the container that holds the content, a badge scrolls along with its
        // thumbnail.
        EXPECT_EQ(badge->getParent(), items->list->getContainer());
        EXPECT_EQ(badge->getPosition(), Vec2(75, 75 + 140.0f * (item - 1)));
        EXPECT_FALSE(badge->isVisible()) << "invisible at creation";
    }
    // Items count from 1 to 10; a number outside that range or an unknown category gives null.
    EXPECT_EQ(locks().badge(kCategory, 0), nullptr);
    EXPECT_EQ(locks().badge(kCategory, kItems + 1), nullptr);
    EXPECT_EQ(locks().badge(kCategory + 1, 1), nullptr);
}

TEST_F(LockedItemsTest, TapRuleAppliesFreeItemsAndOpensThePopupForBadgedOnes) {
    showLocked();
    struct Case {
        Vec2 start, end;
        float scrolled; // the list's vertical content offset
        Kind kind;
        int item;
        const char* why;
    };
    const Vec2 first = itemOnScreen(1), third = itemOnScreen(3);
    // A tap moves less than 10 points in a straight line: 9.9 passes, 10 does not, and (8, 8) is
    // 11.3 long. The point (95, 375) is in item 2, which covers y 355 to 475; at an offset of -140
    // item 3 takes that place. 70 above the first centre is y 345, inside the gap from 335 to 355.
    const Case cases[] = {
        {first, first, 0, Kind::Apply, 1, "free item"},
        {first, first + Vec2(0, 9.9f), 0, Kind::Apply, 1, "a small wobble is still a tap"},
        {first, first + Vec2(0, 10), 0, Kind::None, 0, "a scroll"},
        {first, first + Vec2(8, 8), 0, Kind::None, 0, "a diagonal scroll"},
        {{300, 300}, {300, 300}, 0, Kind::None, 0, "outside the list"},
        {first + Vec2(0, 70), first + Vec2(0, 70), 0, Kind::None, 0, "between two thumbnails"},
        {{95, 375}, {95, 375}, 0, Kind::Apply, 2, "unscrolled"},
        {{95, 375}, {95, 375}, -140, Kind::Popup, 3, "scrolled by one item"},
        {third, third, 0, Kind::Popup, 3, "badged item"},
    };
    for (const Case& c : cases) {
        // Set for each row, because the rows share one list and the offset would carry over.
        items->list->setContentOffset({0, c.scrolled});
        // Called directly and not through the dispatcher, so a popup opened by one row does not
        // block the next.
        LockedItems::Tap result = locks().tap(*items->list, c.start, c.end);
        EXPECT_EQ(result.kind, c.kind) << c.why;
        EXPECT_EQ(result.item, c.item) << c.why;
    }
}

TEST_F(LockedItemsTest, NoBadgeAndNoPopupBeforeARewardedAdWasReported) {
    locks().ThumbEnteryEffect(kCategory);
    const Vec2 third = itemOnScreen(3);
    // With no ad to offer, the item is applied although the counter is still 0: tap goes by the
    // badge, and none is showing.
    EXPECT_EQ(locks().tap(*items->list, third, third).kind, Kind::Apply);
    EXPECT_FALSE(locks().isPopupOpen());

    Pellora::onRewardAdLoaded(); // no listener registered: only the flag
    locks().ThumbEnteryEffect(kCategory);
    EXPECT_EQ(locks().tap(*items->list, third, third).kind, Kind::Popup);
    EXPECT_TRUE(locks().isPopupOpen());
}

TEST_F(LockedItemsTest, PopupCoversTheSceneUntilWatchIsReleased) {
    showLocked();
    // The list ends at x = 170, so this point lies beside it and the touch reaches the scene's own
    // listener.
    tap({320, 700});
    EXPECT_EQ(items->touchesHeard, 1);
    openPopupOnItem(3);

    EXPECT_EQ(locks().blocker()->getPosition(), layout::at(384, 640));
    EXPECT_EQ(locks().blocker()->getOpacity(), 255);
    EXPECT_FLOAT_EQ(locks().popupLayer()->getScale(), layout::scale());
    EXPECT_EQ(locks().popupLayer()->getPosition(), Vec2(0, 0)) << "the jump lands where it started";
    tap({320, 700});
    EXPECT_EQ(items->touchesHeard, 1) << "the blocker swallows touches";

    // The press is noted, the listener registered and the ad shown right away; the popup is
    // expected to be closed only after the wait below.
    tap(test::worldCentre(locks().watchButton()));
    EXPECT_EQ(locks().lastButtonTag(), LockedItems::kWatchTag);
    EXPECT_EQ(Pellora::pelloraRewardListener(), items);
    EXPECT_EQ(ads().count("RewardVideoAD"), 1u);
    advance(0.5);
    EXPECT_FALSE(locks().isPopupOpen());
    EXPECT_EQ(locks().popupLayer()->getScale(), 0.0f);
    // Closing moves the blocker far away from the design area, which is why the next tap reaches
    // the scene again.
    EXPECT_EQ(locks().blocker()->getPosition(), layout::view(3200, 6400));
    tap({320, 700});
    EXPECT_EQ(items->touchesHeard, 2);
    EXPECT_EQ(counter(), 0) << "nothing is stored before the reward";
}

TEST_F(LockedItemsTest, SecondPressWithinTheInputLockIsIgnored) {
    showLocked();
    openPopupOnItem(3);
    // This press does its work and starts the input lock, which goes on running after the popup
    // has closed.
    tap(test::worldCentre(locks().closeButton()));
    EXPECT_FALSE(locks().isPopupOpen());

    locks().openPopup();
    advance(0.6); // the lock of the first press runs for 1 s
    tap(test::worldCentre(locks().watchButton()));
    EXPECT_EQ(locks().lastButtonTag(), LockedItems::kWatchTag) << "the press is seen";
    EXPECT_TRUE(locks().isPopupOpen()) << "but does nothing";
    EXPECT_EQ(ads().count("RewardVideoAD"), 0u);
}

TEST_F(LockedItemsTest, CloseShowsNoAdAndLeavesTheCategoryLocked) {
    showLocked();
    openPopupOnItem(3);
    tap(test::worldCentre(locks().closeButton()));
    advance(0.5);
    EXPECT_EQ(locks().lastButtonTag(), LockedItems::kCloseTag);
    EXPECT_FALSE(locks().isPopupOpen());
    EXPECT_EQ(ads().count("RewardVideoAD"), 0u);
    // Only the watch button registers the scene for a reward, so after closing there is no
    // listener to receive one.
    EXPECT_EQ(Pellora::pelloraRewardListener(), nullptr);
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(visibleBadges().size(), 8u);
}

TEST_F(LockedItemsTest, ClosedPopupButtonsTakeNoTouches) {
    // At scale 0 the popup's buttons have no place on screen; a tap near the
    // origin of the scene must not reach them.
    for (Vec2 at : {Vec2(5, 5), Vec2(60, 30), Vec2(311, 321), Vec2(501, 733)})
        tap(at);
    // 0 means that no button was pressed; all four taps went to the scene instead.
    EXPECT_EQ(locks().lastButtonTag(), 0);
    EXPECT_EQ(items->touchesHeard, 4);
}

TEST_F(LockedItemsTest, TwoRewardsStoreTwoAndKeepTheCategoryUnlocked) {
    showLocked();
    for (int reward = 1; reward <= 2; ++reward) {
        // Needed in each pass, because a delivered reward clears the listener.
        Pellora::setPelloraRewardListener(items);
        // The reward names no category; it counts for the one that showLocked made current.
        Pellora::onUserEarnedReward();
        EXPECT_EQ(counter(), reward);
        EXPECT_TRUE(visibleBadges().empty());
        EXPECT_EQ(Pellora::pelloraRewardListener(), nullptr);
    }
    locks().ThumbEnteryEffect(kCategory);
    EXPECT_TRUE(visibleBadges().empty());
    // Any count above 0 means unlocked, so a second reward raises the counter to 2 without
    // bringing the lock back.
    EXPECT_TRUE(locks().isUnlocked(kCategory));
    const Vec2 third = itemOnScreen(3);
    EXPECT_EQ(locks().tap(*items->list, third, third).kind, Kind::Apply);
}

TEST_F(LockedItemsTest, RegistrationEndsWithTheScene) {
    // Holds the object past the switch, so it must be leaving the running scene that ends the
    // registration and not the destructor.
    engine::RefPtr<ItemScene> keptAlive(items);
    Pellora::setPelloraRewardListener(items);
    director().replaceScene(engine::Scene::create());
    step();
    EXPECT_EQ(Pellora::pelloraRewardListener(), nullptr);
    // With no listener registered the reward goes nowhere, and the counter stays at 0.
    Pellora::onUserEarnedReward();
    EXPECT_EQ(counter(), 0);
}

TEST_F(LockedItemsTest, BuildingAnItemSceneDropsAnEarlierRegistration) {
    Pellora::setPelloraRewardListener(items);
    // createNode runs init, which calls build; that is enough to clear the listener, without the
    // new layer ever joining a scene.
    auto next = engine::createNode<ItemScene>();
    EXPECT_EQ(Pellora::pelloraRewardListener(), nullptr);
}

} // namespace
} // namespace salon
