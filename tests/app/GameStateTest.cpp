/*
 * Checks the global game state's reset values and the building of numbered settings keys. The
 * state lives in plain globals shared by the whole program, so resetGameState is what stops one
 * test's values from leaking into the next.
 */
#include "app/GameState.h"
#include "app/SettingsKeys.h"

#include <gtest/gtest.h>

namespace salon {
namespace {

TEST(GameState, StartsAndResetsToTheDocumentedValues) {
    // Scramble a sample of every group, then reset.
    ViewResolutionSize = {1, 1};
    // The values written here differ from the expected defaults, so a global that the reset
    // forgets fails its check.
    MusicSound = SFXSound = 0.99f;
    isMusicOn = isSoundOn = false;
    WhichLevel = LevelCount = GirlCharcterInt = 7;
    HairStyleSelect = HairVideoSelect = LevelHairSelect = GirlHairColorInt = PhotoHair = 9;
    MakeupInt[14] = DressUpInt[0] = 3;
    ExitName = "HairSpaExit";
    SECOND_AFTER_AD = 5;
    nextAdmobTime = 1;
    LockManage = RateUsManage = IsAdsPlay = isAdmobEnable = true;
    resetGameState();

    EXPECT_EQ(ViewResolutionSize, engine::Size(640, 1136));
    // The screen size goes back to zero while the view size returns to the design frame: no window
    // has been fitted yet.
    EXPECT_EQ(screenSize, engine::Size(0, 0));
    EXPECT_FLOAT_EQ(MusicSound, 0.2f);
    EXPECT_FLOAT_EQ(SFXSound, 0.5f);
    EXPECT_TRUE(isMusicOn && isSoundOn);
    // These selections count from 1, whereas the choice slots below start at 0.
    for (int value : {WhichLevel, LevelCount, GirlCharcterInt, HairStyleSelect, HairVideoSelect,
                      LevelHairSelect, GirlHairColorInt, PhotoHair}) {
        EXPECT_EQ(value, 1);
    }
    EXPECT_EQ(MakeupInt, (std::array<int, kChoiceSlots>{}));
    EXPECT_EQ(DressUpInt, (std::array<int, kChoiceSlots>{}));
    EXPECT_TRUE(ExitName.empty());
    EXPECT_EQ(SECOND_AFTER_AD, 60);
    EXPECT_EQ(nextAdmobTime, 0);
    EXPECT_FALSE(LockManage || RateUsManage || IsAdsPlay || isAdmobEnable);
}

TEST(SettingsKeys, NumberedKeysFillTheirTemplate) {
    // The separator belongs to the key's template: HairStyle brings an underscore, BA_ThumbButtons
    // does not.
    EXPECT_EQ(keys::numbered(keys::HairStyle, 4), "HairStyle_4");
    EXPECT_EQ(keys::numbered(keys::BA_ThumbButtons, 12), "BA_ThumbButtons12");
    EXPECT_EQ(keys::numbered(keys::BA_ThumbButtons_New_Level_End, 0), "BA_ThumbButtons_New_Level_End0");
    EXPECT_EQ(keys::numbered(keys::AdScale, 3), "AdScale") << "a plain key stays as it is";
}

} // namespace
} // namespace salon
