// The hairstyle choice: the two piles and their paging, the locks and the
// unlock through the panel's video popup, and the hand-over to the styling.
#include "hair/HairSelection.h"
#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "bridge/Pellora.h"
#include "frame/SettingPanel.h"
#include "screens/ScreenFlow.h"
#include "tests/screens/ScreenTest.h"

#include "engine/nodes/ParticleSystem.h"
#include "engine/scene/Layer.h"

namespace salon::test {
namespace {

using engine::Vec2;

// Shows the choice scene and plays it through touches. choice() needs choice_ set, which open()
// does, and must not be used once another scene has taken the choice's place, so tests then ask
// sceneName() or screen() instead.
class HairSelectionTest : public ScreenTest {
protected:
    void beforeLaunch() override { registerScreens(); }

    // Opens the choice with `level` cards already in the upper pile and the
    // given rewarded-ad readiness; first launch stored styles 1 to 3 free.
    HairSelection& open(int level = 0, bool lockManage = true) {
        EXPECT_TRUE(launch());
        // The globals are set before createScene(), because the scene is laid out from them: with
        // LevelHairSelect at 3 it opens with cards 1 to 3 in the upper pile.
        WhichLevel = 3;
        LevelCount = 3;
        LevelHairSelect = level;
        HairStyleSelect = 0;
        LockManage = lockManage;
        show(HairSelection::createScene());
        choice_ = screen<HairSelection>();
        EXPECT_NE(choice_, nullptr);
        return *choice_;
    }
    HairSelection& choice() { return *choice_; }
    // Waits out the opening lock and the buttons' flight in.
    void settle() { advance(2.6); }
    // Takes the background's running actions as the sign of the input lock. It gives up quietly
    // after 120 steps, so an action that goes on does not hang the test.
    void waitLock() {
        for (int i = 0; i < 120 && choice().background()->getNumberOfRunningActions() > 0; ++i)
            step();
    }
    // Waits before the tap, since a tap under the lock is dropped, but not after it: a test that
    // reads the card's new place has to advance the clock first.
    void up() {
        waitLock();
        tapNode(choice().upButton());
    }
    void down() {
        waitLock();
        tapNode(choice().downButton());
    }
    // Does not wait for the lock, so callers run waitLock() first unless the tap is meant to be
    // dropped.
    void tapCard(int style) { tap(centreOf(choice().card(style))); }
    static bool stored(int style) {
        return NativeBridge::GetUserDefaultBool(keys::numbered(keys::HairStyle, style));
    }
    bool marksShown(int style) {
        for (engine::Node* mark : choice().styleLockMarks(style))
            if (!mark->isVisible()) return false;
        return true;
    }
    // Top card of the upper pile tapped while locked: the popup is up.
    SettingPanel& openVideoPopup(int style) {
        settle();
        // Starting from an empty upper pile, each tap moves one card up, so style 4 needs four
        // taps to lie on top. The scene must therefore have been opened with level 0.
        for (int k = 1; k <= style; ++k)
            up();
        waitLock();
        tapCard(style);
        advance(1.0);
        SettingPanel* panel = choice().settingPanel();
        EXPECT_NE(panel->videoPopup(), nullptr);
        return *panel;
    }

    HairSelection* choice_ = nullptr;
};

TEST_F(HairSelectionTest, FromTheMapAllCardsLieInTheLowerPileAndNoneReacts) {
    open(0);
    EXPECT_EQ(events("HairSelectionScreen"), 1u);
    EXPECT_EQ(ExitName, "HairSelectionExit");
    for (int n = 1; n <= HairSelection::kStyles; ++n) {
        EXPECT_EQ(choice().card(n)->getPosition(), choice().lowerSlot()) << n;
        EXPECT_EQ(choice().card(n)->getLocalZOrder(), 7 - n) << "card 1 on top";
        EXPECT_NE(choice().card(n)->getTag(), HairSelection::kSelectable);
    }
    EXPECT_FALSE(choice().settingPanel()->settingsToggle()->isVisible()) << "the panel's row is hidden";
    settle();
    EXPECT_EQ(choice().downButton()->getOpacity(), 0);
    EXPECT_EQ(choice().upButton()->getOpacity(), 255);
    tapCard(1);
    // A choice reaches the styling within 1.1 s of the tap, so an unchanged scene after 1.5 s
    // shows that none was made.
    advance(1.5);
    EXPECT_EQ(sceneName(), "HairSelection");
    EXPECT_EQ(HairStyleSelect, 0);
}

TEST_F(HairSelectionTest, ReturningWithThreeChosenShowsThemUpperButNoneReactsYet) {
    open(3);
    const float tilts[] = {0, 5, -5, 8, -8, 10};
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(choice().card(n)->getPosition(), choice().upperSlot()) << n;
        EXPECT_EQ(choice().card(n)->getLocalZOrder(), n) << "card 3 on top";
        // The tilt goes by the distance from card 6: card 1 takes tilts[5], which is 10, card 2
        // takes -8 and card 3 takes 8.
        EXPECT_FLOAT_EQ(choice().card(n)->getRotation(), tilts[6 - n]);
    }
    EXPECT_EQ(choice().card(4)->getPosition(), choice().lowerSlot());
    EXPECT_EQ(choice().shownCount(), 3);
    settle();
    tapCard(3);
    advance(1.5);
    EXPECT_EQ(sceneName(), "HairSelection");
    // Card 3 is on top but was not laid there by a button, and it is paging that gives out the
    // selectable tag: after one tap down, card 2 carries it.
    down();
    advance(1.1);
    EXPECT_EQ(choice().card(3)->getPosition(), choice().lowerSlot());
    EXPECT_EQ(choice().card(2)->getTag(), HairSelection::kSelectable);
}

TEST_F(HairSelectionTest, PagingBothWaysStopsAtTheEnds) {
    open(0);
    settle();
    for (int k = 1; k <= HairSelection::kStyles; ++k) {
        SCOPED_TRACE(k);
        up();
        EXPECT_EQ(choice().shownCount(), k);
        // Tapped directly, because up() would first wait out the very lock this tap has to meet.
        tapNode(choice().upButton());
        EXPECT_EQ(choice().shownCount(), k) << "a tap within 1 s of the last is dropped";
        advance(1.1);
        EXPECT_EQ(choice().card(k)->getPosition(), choice().upperSlot());
        // Just the top card of the upper pile may carry the selectable tag, so card k - 1 has to
        // lose it when card k arrives.
        for (int n = 1; n <= HairSelection::kStyles; ++n)
            EXPECT_EQ(choice().card(n)->getTag(), n == k ? HairSelection::kSelectable : 0) << n;
    }
    EXPECT_EQ(choice().upButton()->getOpacity(), 0);
    up();
    EXPECT_EQ(choice().shownCount(), 6) << "a transparent up button does nothing";
    EXPECT_TRUE(choice().selectMarker()->isVisible());
    // k is the count expected after the tap, so the card that moved is k + 1: the first round
    // expects 5 and sends card 6 back with order 1, as at the opening.
    for (int k = HairSelection::kStyles - 1; k >= 0; --k) {
        down();
        advance(1.1);
        EXPECT_EQ(choice().shownCount(), k);
        EXPECT_EQ(choice().card(k + 1)->getPosition(), choice().lowerSlot());
        EXPECT_EQ(choice().card(k + 1)->getLocalZOrder(), 7 - (k + 1));
    }
    EXPECT_EQ(choice().downButton()->getOpacity(), 0);
    EXPECT_FALSE(choice().selectMarker()->isVisible());
    down();
    EXPECT_EQ(choice().shownCount(), 0);
    for (int n = 1; n <= HairSelection::kStyles; ++n)
        EXPECT_EQ(choice().card(n)->getTag(), 0) << "no card answers with an empty upper pile";
}

// Which styles wear lock marks: only while rewarded ads are ready, and only
// those not stored as unlocked.
TEST_F(HairSelectionTest, LocksShowOnlyWithRewardedAdsReady) {
    struct Case {
        bool lockManage;
        bool fiveStored;
        std::array<bool, 6> locked;
    };
    for (const Case c : {Case{true, false, {false, false, false, true, true, true}},
                         Case{true, true, {false, false, false, true, false, true}},
                         Case{false, false, {false, false, false, false, false, false}}}) {
        SCOPED_TRACE(std::to_string(c.lockManage) + std::to_string(c.fiveStored));
        EXPECT_TRUE(relaunch());
        if (c.fiveStored) NativeBridge::SetUserDefaultBool(keys::numbered(keys::HairStyle, 5), true);
        LevelHairSelect = 0;
        LockManage = c.lockManage;
        show(HairSelection::createScene());
        // open() is not used here, so choice_ must be set anew in each case; otherwise choice()
        // would still point to the scene of the case before.
        choice_ = screen<HairSelection>();
        ASSERT_NE(choice_, nullptr);
        for (int n = 1; n <= HairSelection::kStyles; ++n) {
            EXPECT_EQ(choice().isLocked(n), c.locked[static_cast<std::size_t>(n - 1)]) << n;
            EXPECT_EQ(marksShown(n), c.locked[static_cast<std::size_t>(n - 1)]) << n;
        }
    }
}

TEST_F(HairSelectionTest, WithoutRewardedAdsALockedStyleIsChosenAtOnce) {
    open(0, false);
    settle();
    for (int k = 1; k <= 6; ++k)
        up();
    waitLock();
    tapCard(6);
    EXPECT_EQ(HairStyleSelect, 6);
    EXPECT_EQ(LevelHairSelect, 6);
    EXPECT_FALSE(stored(6)) << "choosing is not unlocking";
    advance(1.0);
    EXPECT_EQ(sceneName(), "HairStyle");
}

TEST_F(HairSelectionTest, AChosenStyleOpensTheStyling) {
    open(0);
    settle();
    up();
    up();
    waitLock();
    tapCard(2);
    EXPECT_TRUE(choice().selectParticle()->isActive());
    EXPECT_EQ(HairStyleSelect, 2);
    EXPECT_EQ(LevelHairSelect, 2);
    EXPECT_FALSE(touchesEnabled());
    // The two waits bracket the change of scene: not yet at 0.8 s after the tap, done at 1.1 s.
    advance(0.8);
    EXPECT_EQ(sceneName(), "HairSelection") << "after the press and its wait";
    advance(0.3);
    EXPECT_EQ(sceneName(), "HairStyle");
}

TEST_F(HairSelectionTest, ARewardUnlocksTheLockedStyleInPlace) {
    open(0);
    SettingPanel& panel = openVideoPopup(4);
    EXPECT_TRUE(isPlayAreaPopupOpen);
    // HairVideoSelect remembers which style the reward is for; it goes back to 0 once the reward
    // has been given.
    EXPECT_EQ(HairVideoSelect, 4);
    EXPECT_EQ(HairStyleSelect, 0) << "a locked style is not chosen";
    // Taps on the cards and buttons are the popup's meanwhile.
    tapNode(choice().downButton());
    tapCard(4);
    EXPECT_EQ(choice().shownCount(), 4);

    tapNode(panel.videoButton());
    advance(0.5);
    // The reward goes to the registered listener, so the test stops here if the panel has not
    // signed on. The next call then plays the ad service's report.
    ASSERT_EQ(Pellora::pelloraRewardListener(), &panel);
    Pellora::onUserEarnedReward();
    step();
    EXPECT_FALSE(marksShown(4));
    EXPECT_FALSE(choice().isLocked(4));
    EXPECT_TRUE(stored(4));
    EXPECT_EQ(HairVideoSelect, 0);
    EXPECT_TRUE(marksShown(5)) << "only the rewarded style";
    advance(1.0);
    EXPECT_FALSE(isPlayAreaPopupOpen);
    EXPECT_EQ(sceneName(), "HairSelection");

    tapCard(4);
    EXPECT_EQ(HairStyleSelect, 4) << "chosen without leaving the scene";
    advance(1.0);
    EXPECT_EQ(sceneName(), "HairStyle");
}

// A second tap during the popup's opening neither opens it twice nor
// switches the style it unlocks.
TEST_F(HairSelectionTest, ASecondTapDuringThePopupsOpeningIsDropped) {
    open(0);
    // openVideoPopup() waits a full second after its tap, which would skip the opening, so its
    // steps are repeated here with the second tap 0.3 s after the first.
    settle();
    for (int k = 1; k <= 4; ++k)
        up();
    waitLock();
    tapCard(4);
    advance(0.3);
    tapCard(4);
    tapNode(choice().upButton());
    advance(0.7);
    SettingPanel* panel = choice().settingPanel();
    ASSERT_NE(panel->videoPopup(), nullptr);
    // Holding a reference keeps the first popup's memory in use, so a second popup could not get
    // the same address and pass the comparison below.
    engine::RefPtr<engine::Layer> first(panel->videoPopup());
    advance(1.5);
    EXPECT_EQ(panel->videoPopup(), first.get()) << "opened once";
    EXPECT_EQ(HairVideoSelect, 4);
    EXPECT_EQ(choice().shownCount(), 4);
}

TEST_F(HairSelectionTest, ARewardAfterTheChoiceHasGoneStillStoresTheUnlock) {
    open(0);
    SettingPanel& panel = openVideoPopup(5);
    tapNode(panel.videoButton());
    advance(0.5);
    ASSERT_EQ(Pellora::pelloraRewardListener(), &panel);
    // From here on neither choice() nor panel may be used, as their scene has been replaced. The
    // checks read the store, a global and the listener, which do not depend on it.
    director().replaceScene(engine::Scene::create());
    advance(0.5);
    ASSERT_EQ(screen<HairSelection>(), nullptr);
    Pellora::onUserEarnedReward();
    advance(0.5);
    EXPECT_TRUE(stored(5));
    EXPECT_EQ(HairVideoSelect, 0);
    EXPECT_EQ(Pellora::pelloraRewardListener(), nullptr);
}

TEST_F(HairSelectionTest, TheBackButtonOpensTheMap) {
    open(2);
    settle();
    tapNode(choice().backButton());
    EXPECT_FALSE(touchesEnabled());
    advance(1.0);
    EXPECT_EQ(sceneName(), "LevelScreen");
}

} // namespace
} // namespace salon::test
