// Each style played from the opening to the panel's completion through
// touches, and what its end leaves for the later scenes.
#include "tests/hair/HairStyleTest.h"

#include "frame/SettingPanel.h"

namespace salon::test {
namespace {

using HairStyleFlowTest = HairStyleTest;

TEST_F(HairStyleFlowTest, EveryStylePlaysFromTheOpeningToItsEnd) {
    for (int style = 1; style <= 6; ++style) {
        SCOPED_TRACE(style);
        analytics().clear();
        HairStyle& s = open(style);
        EXPECT_EQ(events("HairStyleStart"), 1u);
        ASSERT_TRUE(play().playAll(4 + style)) << "stage " << s.stage() << " step " << s.styleStep();
        advance(1);
        EXPECT_EQ(s.styleStep(), hair::styleFrames(style));
        EXPECT_EQ(s.stage(), style == 6 ? 4 : 6);
        EXPECT_EQ(events("HairStyleEnd"), 1u);
        EXPECT_EQ(PhotoHair, style);
        EXPECT_EQ(GirlHairColorInt, 1 + style);
        EXPECT_EQ(LevelCount, 4) << "the panel counts activity 3 as completed";
    }
    EXPECT_EQ(countTrace("asset.missing"), 0u);
}

TEST_F(HairStyleFlowTest, NoStyleOutsideOneToSixAndNoColourZeroIsRecorded) {
    for (const int chosen : {0, 7, -3}) {
        SCOPED_TRACE(chosen);
        clearTrace();
        HairStyle& s = open(chosen);
        EXPECT_EQ(s.style(), 1);
        ASSERT_NE(
            findTrace("note", "text",
                      "HairStyleSelect " + std::to_string(chosen) + " is outside 1 to 6; styling style 1"),
            nullptr);
        // An early photo (no colour completed yet) still records a colour.
        s.PhotoChapture();
        EXPECT_EQ(PhotoHair, 1);
        EXPECT_EQ(GirlHairColorInt, 1);
    }
}

} // namespace
} // namespace salon::test
