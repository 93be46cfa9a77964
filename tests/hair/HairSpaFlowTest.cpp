/*
 * Plays the whole hair spa by touch, from its start event through step 18 to the single end event
 * and the raised activity count.
 */
#include "tests/hair/HairSpaTest.h"

#include "frame/SettingPanel.h"

namespace salon::test {
namespace {

using HairSpaFlowTest = HairSpaTest;

TEST_F(HairSpaFlowTest, PlaysFromCreationToCompletion) {
    EXPECT_EQ(events("HairSpaStart"), 1u);
    playTo(18);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(spa().stepCounter(), 18);
    advance(2);
    EXPECT_EQ(events("HairSpaEnd"), 1u);
    EXPECT_EQ(LevelCount, 2) << "the panel counts the newest activity as completed";
}

} // namespace
} // namespace salon::test
