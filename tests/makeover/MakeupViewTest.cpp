/*
 * Plays the makeup scene by touch, from choosing a category on the strip to tapping items in its
 * list, finishing with Done and unlocking locked items. SetUp launches the game and opens a scene,
 * so every test starts with the strip in place and input unlocked. Tests that change the girl or
 * hair globals must open the scene again, because it reads them while it is created. Results are
 * checked on the face's layers, in the MakeupInt global, which holds the item worn in each
 * category, and in the recorded sounds and events.
 */
#include "makeover/MakeupView.h"
#include "tests/makeover/ItemSceneTest.h"

#include "app/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "bridge/NativeCallbacks.h"
#include "bridge/Pellora.h"
#include "frame/SettingPanel.h"

namespace salon::test {
namespace {

using engine::Vec2;

class MakeupViewTest : public ItemSceneTest {
protected:
    MakeupView& makeup() { return *makeup_; }
    // Replaces the running scene, so pointers taken from the earlier one must not be used
    // afterwards. The assertion leaves only this function, not the test that called it.
    void openMakeup() {
        makeup_ = open<MakeupView>();
        ASSERT_NE(makeup_, nullptr);
    }
    // Two icons stand on each strip page: categories 1 and 2 give page 0, 3 and 4 give page 1, and
    // 8 gives page 3, the last one.
    static int pageOf(int category) { return (category - 1) / 2; }
    void choose(int category) { chooseCategory(category, pageOf(category)); }
    // The base runs first because it adds the asset folder to the search path, which the scene
    // needs for its pictures.
    void SetUp() override {
        ItemSceneTest::SetUp();
        openMakeup();
    }
    bool layerShows(int category, int item) {
        return shows(makeup().categoryLayer(category), MakeupView::itemFile(category, item));
    }

private:
    // Not owned: the director's running scene holds the view, and openMakeup refreshes this
    // pointer.
    MakeupView* makeup_ = nullptr;
};

TEST_F(MakeupViewTest, CreationReportsTheSceneAndSlidesTheStripIn) {
    EXPECT_EQ(events("MakeupViewStart"), 1u);
    EXPECT_EQ(NextName, "MakeupViewNext");
    EXPECT_EQ(ExitName, "MakeupViewExit");
    EXPECT_EQ(makeup().strip().layer()->getPositionX(), 0.0f);
    EXPECT_EQ(makeup().strip().page(), 0);
    // 0 means that no category has been chosen yet.
    EXPECT_EQ(makeup().currentCategory(), 0);
    EXPECT_FALSE(makeup().doneButton()->isVisible());
    for (int c = 1; c <= MakeupView::kCategories; ++c) {
        EXPECT_TRUE(layerShows(c, 0)) << "category " << c << " starts bare";
        EXPECT_EQ(MakeupInt[static_cast<std::size_t>(c)], 0);
    }
}

TEST_F(MakeupViewTest, TapsOutsideTheStripBeforeACategoryDoNothing) {
    clearTrace();
    // Where a list will stand once a category is chosen, converted from the side panel's parent to
    // touch coordinates.
    const Vec2 listPlace =
        makeup().sidePanel()->getParent()->convertToWorldSpace(makeup().lists().layout().panelAt);
    for (const Vec2 at : {Vec2(300, 700), listPlace, world(makeup().doneButton()), Vec2(600, 400)}) {
        tap(at);
        // Looked at straight after the tap, before time moves on, so even a short lock started by
        // the tap would be seen.
        EXPECT_FALSE(locked()) << at.x << "," << at.y;
    }
    advance(1.0);
    EXPECT_EQ(makeup().currentCategory(), 0);
    EXPECT_EQ(sounds("Tap Button.mp3"), 0u);
    EXPECT_EQ(countTrace("sound.effect"), 0u);
    EXPECT_FALSE(makeup().doneButton()->isVisible());
}

TEST_F(MakeupViewTest, AnItemGoesOnItsLayerAndTappingItAgainTakesItOff) {
    choose(3);
    EXPECT_EQ(makeup().currentCategory(), 3);
    EXPECT_EQ(makeup().lists().list(3)->getPosition(), makeup().lists().layout().shownAt);
    EXPECT_EQ(makeup().lists().list(3)->getContentOffset(), Vec2(0, 0)) << "scrolled down to the first items";
    clearTrace();
    // Nothing is selected yet, so this tap applies the item: value, selection, layer and icon tag
    // all change together, and three effects are played.
    tapItem(2);
    EXPECT_EQ(MakeupInt[3], 2);
    EXPECT_EQ(makeup().selectedItem(), 2);
    EXPECT_TRUE(layerShows(3, 2));
    EXPECT_EQ(makeup().strip().icon(3)->getTag(), ItemScene::kDone);
    EXPECT_EQ(sounds("Tap Button.mp3"), 1u);
    EXPECT_EQ(sounds("PARTICLE1.mp3"), 1u);
    EXPECT_EQ(countTrace("sound.effect"), 3u) << "tap, sparkle and a praise voice";

    // Choosing a different item needs no removal first: the value goes straight from 2 to 7 on the
    // same layer.
    tapItem(7);
    EXPECT_EQ(MakeupInt[3], 7) << "another item replaces it";
    EXPECT_TRUE(layerShows(3, 7));

    clearTrace();
    // The selected item tapped again toggles off. The trace was cleared just before, so the single
    // sound counted below belongs to the removal, which has no sparkle or voice.
    tapItem(7);
    EXPECT_EQ(MakeupInt[3], 0);
    EXPECT_EQ(makeup().selectedItem(), 0);
    EXPECT_TRUE(layerShows(3, 0));
    EXPECT_EQ(makeup().strip().icon(3)->getTag(), ItemScene::kDone) << "the category stays done";
    EXPECT_EQ(countTrace("sound.effect"), 1u) << "only the tap";
}

TEST_F(MakeupViewTest, SwitchingCategoryAndBackResetsTheSelection) {
    choose(1);
    tapItem(1);
    ASSERT_EQ(MakeupInt[1], 1);
    choose(2);
    // The selection belongs to the open list and starts again at 0, while MakeupInt[1] keeps its 1
    // and the item stays on the face.
    EXPECT_EQ(makeup().selectedItem(), 0);
    EXPECT_EQ(makeup().lists().list(1)->getPosition(), makeup().lists().layout().parkedAt);
    choose(1);
    // Item 1 is still worn, but since the selection was reset this tap counts as a first one and
    // applies it again. If the scene compared with MakeupInt instead, the value would drop to 0.
    tapItem(1);
    EXPECT_EQ(MakeupInt[1], 1) << "applied again, not removed";
    EXPECT_TRUE(layerShows(1, 1));

    // A tap on the current category's icon does nothing.
    clearTrace();
    // Tapped directly, because the strip already stands on page 0 after the last choice and no new
    // list is expected.
    tap(world(makeup().strip().icon(1)));
    EXPECT_EQ(sounds("Tap Button.mp3"), 0u);
    EXPECT_EQ(makeup().selectedItem(), 1);
}

TEST_F(MakeupViewTest, ALongSwipeTurnsOnePageAndSwipesPastEitherEndSpringBack) {
    const float W = makeup().strip().width();
    struct Case {
        float dx;
        int page;
        const char* why;
    };
    // The rows build on each other, each swipe starting from the page the last one left: 0, 0, 1,
    // 2, 3, 3, 2. A swipe of 100 units is too short and one of 150 is enough, so changing the
    // order or leaving out a row changes the later expectations.
    const Case cases[] = {
        {200, 0, "right on the first page springs back"},
        {-100, 0, "too short"},
        {-150, 1, "exactly the threshold"},
        {-400, 2, "one page however long"},
        {-200, 3, "to the last page"},
        {-200, 3, "left on the last page springs back"},
        {200, 2, "back"},
    };
    for (const Case& c : cases) {
        swipe(c.dx);
        EXPECT_EQ(makeup().strip().page(), c.page) << c.why;
        // The strip moves left by one width for each page, so page 3 rests at -3W. This also
        // catches a page number that is right while the strip stopped halfway.
        EXPECT_FLOAT_EQ(makeup().strip().layer()->getPositionX(), -W * static_cast<float>(c.page)) << c.why;
    }
    EXPECT_EQ(makeup().currentCategory(), 0) << "swipes choose nothing";
}

TEST_F(MakeupViewTest, CategorySixFollowsTheGirl) {
    for (int girl = 1; girl <= 3; ++girl) {
        SCOPED_TRACE(girl);
        GirlCharcterInt = girl;
        // Opened again so that the new girl is picked up; the scene from SetUp was made before she
        // was set.
        openMakeup();
        EXPECT_TRUE(shows(makeup().character(), assetName("MakeupCharcter_%d.png", girl)));
        EXPECT_TRUE(shows(makeup().categoryLayer(6), assetName("MakeupGirlItem_6_%d_0.png", girl)));
        EXPECT_TRUE(shows(makeup().lists().thumbnail(6, 4), assetName("MakeupThumb_6_%d_4.png", girl)));
        // The contrast to category 6: girl 2 gets MakeupThumb_6_2_4, but category 5 has the same
        // file for every girl.
        EXPECT_TRUE(shows(makeup().lists().thumbnail(5, 4), "MakeupThumb_5_4.png"));
        choose(6);
        // Works for each girl in turn because a new scene starts with nothing selected, so item 4
        // is applied and not toggled off.
        tapItem(4);
        EXPECT_TRUE(shows(makeup().categoryLayer(6), assetName("MakeupGirlItem_6_%d_4.png", girl)));
        EXPECT_EQ(MakeupInt[6], 4);
    }
}

TEST_F(MakeupViewTest, HairComesFromThePhotoHairAndItsColour) {
    struct Case {
        int photoHair, styleSelect, colour, shownStyle;
        bool fringe;
    };
    // In the first case PhotoHair is 0, so style 5 is taken and colour 3 gives
    // MakeupHairColor_5_3. In the other two PhotoHair is set and wins over the chosen style, so 2
    // is kept over 5 and 4 over 1.
    for (const Case c : {Case{0, 5, 3, 5, true}, Case{2, 5, 1, 2, false}, Case{4, 1, 7, 4, true}}) {
        PhotoHair = c.photoHair;
        HairStyleSelect = c.styleSelect;
        GirlHairColorInt = c.colour;
        openMakeup();
        EXPECT_EQ(PhotoHair, c.shownStyle) << "a PhotoHair of 0 takes the chosen style";
        EXPECT_TRUE(shows(makeup().hair(), assetName("MakeupHairColor_%d_%d.png", c.shownStyle, c.colour)));
        // Style 2 has no separate front hair and the accessor returns null, so its texture is
        // checked only for the styles that have one.
        EXPECT_EQ(makeup().frontHair() != nullptr, c.fringe);
        if (c.fringe) {
            EXPECT_TRUE(
                shows(makeup().frontHair(), assetName("MakeupHairColorF_%d_%d.png", c.shownStyle, c.colour)));
        }
    }
}

TEST_F(MakeupViewTest, DoneAppearsOnlyAfterEveryCategoryAndOnlyOnce) {
    for (int c = 1; c <= MakeupView::kCategories; ++c) {
        EXPECT_FALSE(makeup().doneButton()->isVisible()) << "before category " << c;
        choose(c);
        // Category 5 takes item 10, far enough down its list to check that an item reached by
        // scrolling is applied as well.
        tapItem(c == 5 ? 10 : 1);
        if (c == 2) tapItem(1); // removed again: the category still counts
    }
    EXPECT_TRUE(makeup().doneButton()->isVisible());
    EXPECT_EQ(makeup().character()->getTag(), ItemScene::kDone);
    EXPECT_EQ(MakeupInt[2], 0);
    EXPECT_EQ(MakeupInt[5], 10);

    // A finger on the strip, and a second one on Done: the strip's drag flag
    // does not outlive the lock Done starts.
    const int levelBefore = LevelCount;
    // The last choice was category 8, so its icon is on the page in view and this point lies on
    // the strip.
    const Vec2 onStrip = world(makeup().strip().icon(8)) + Vec2(0, -30);
    // The order matters: finger 1 is already holding the strip when finger 0 presses and releases
    // Done, and it moves 300 units only afterwards, when Done has taken over the input.
    touchDown(onStrip, 1);
    touchDown(world(makeup().doneButton()), 0);
    touchUp(world(makeup().doneButton()), 0);
    touchMove(onStrip + Vec2(-300, 0), 1);
    touchUp(onStrip + Vec2(-300, 0), 1);
    advance(1.0);
    EXPECT_FALSE(makeup().doneButton()->isVisible());
    EXPECT_EQ(events("MakeupViewEnd"), 1u);
    EXPECT_TRUE(makeup().settingPanel()->isRowOpen()) << "the panel took over";
    // LevelCount rises by one only if the level just finished was the one it stood at; playing
    // another level again leaves it as it was.
    EXPECT_EQ(LevelCount, levelBefore + (levelBefore == WhichLevel ? 1 : 0));

    const float x = makeup().strip().layer()->getPositionX();
    // The drag covers 280 units, well past the 150 that turn a page, so a strip still following a
    // finger would move here.
    drag({{300, 700}, {20, 700}}, 0.3, 8);
    advance(1.2);
    EXPECT_FALSE(makeup().strip().dragging());
    EXPECT_EQ(makeup().strip().layer()->getPositionX(), x) << "a drag on the face leaves the strip alone";

    // More items after completion never bring Done back.
    choose(1);
    tapItem(2);
    tapItem(3);
    EXPECT_FALSE(makeup().doneButton()->isVisible());
    EXPECT_EQ(events("MakeupViewEnd"), 1u);
}

TEST_F(MakeupViewTest, LockedItemsOpenThePopupAndARewardUnlocksTheCategory) {
    // Set after the scene exists but before the category is chosen, which is when the badges have
    // to follow it.
    LockManage = true;
    choose(4);
    for (int n = 1; n <= MakeupView::kItems; ++n)
        EXPECT_EQ(makeup().lockedItems().badge(4, n)->isVisible(), n > 2) << "item " << n;
    tapItem(2);
    EXPECT_TRUE(layerShows(4, 2)) << "items 1 and 2 are free";

    // Item 5 carries a badge, so the tap opens the popup instead of applying it, and item 2 stays
    // both on the face and in MakeupInt.
    tapItem(5);
    EXPECT_TRUE(makeup().lockedItems().isPopupOpen());
    EXPECT_TRUE(layerShows(4, 2)) << "a badged item leaves the face unchanged";
    EXPECT_EQ(MakeupInt[4], 2);
    advance(0.6);
    tap(world(makeup().lockedItems().watchButton()));
    advance(0.5);
    // Watching registers the scene as the one to be told about the reward. The listener is null
    // again once the reward has been handled.
    EXPECT_EQ(Pellora::pelloraRewardListener(), &makeup());
    // The test calls the reward callback itself, then runs one step before looking for its
    // effects.
    PelloraOnUserEarnedReward();
    step();
    // The unlock is stored under a key numbered with the category, here 4, which is why category 5
    // keeps its badges below.
    EXPECT_EQ(NativeBridge::GetUserDefaultInt(keys::numbered(keys::BA_ThumbButtons_New_Level, 4)), 1);
    EXPECT_EQ(Pellora::pelloraRewardListener(), nullptr);
    for (int n = 1; n <= MakeupView::kItems; ++n)
        EXPECT_FALSE(makeup().lockedItems().badge(4, n)->isVisible()) << "item " << n;
    EXPECT_TRUE(layerShows(4, 2)) << "the tapped item is not applied by the reward";
    waitUnlocked();
    // The reward only removes the badges, so the item has to be tapped again before it is applied.
    tapItem(5);
    EXPECT_TRUE(layerShows(4, 5));

    // Another category is still locked; an unlocked one stays free on return.
    choose(5);
    EXPECT_TRUE(makeup().lockedItems().badge(5, 3)->isVisible());
    choose(4);
    EXPECT_FALSE(makeup().lockedItems().badge(4, 3)->isVisible());
}

} // namespace
} // namespace salon::test
