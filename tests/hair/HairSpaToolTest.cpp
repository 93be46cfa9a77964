#include "tests/hair/HairSpaTest.h"

#include "hair/CellGrid.h"

#include "engine/nodes/Sprite.h"

#include <vector>

namespace salon::test {
namespace {

using engine::Vec2;
using HairSpaToolTest = HairSpaTest;

// The cells that a probe of this size can fill alone, in grid order, with
// the point to hold it at.
std::vector<std::pair<int, Vec2>> isolatedCells(const hair::CellGrid& grid, engine::Size probe) {
    std::vector<std::pair<int, Vec2>> cells;
    for (int i = 1; i <= hair::CellGrid::kCells; ++i)
        if (auto q = HairSpaTest::isolatedPoint(grid, i, probe)) cells.emplace_back(i, *q);
    return cells;
}

TEST_F(HairSpaToolTest, ShampooFillsACellOnTheSixthMoveAndFinishesOnTheSixtyFirst) {
    playTo(2);
    ASSERT_FALSE(HasFatalFailure());
    pick(spa().tool(3));
    ASSERT_EQ(spa().selectedTool(), 3);
    const auto cells = isolatedCells(spa().foamCells(), spa().probe()->getBoundingBox().size);
    ASSERT_FALSE(cells.empty());

    const auto [first, at] = cells.front();
    engine::Sprite* cell = spa().foamCells().cell(first);
    const int levels[] = {50, 100, 150, 200, 250, 255};
    for (int m = 0; m < 6; ++m) {
        touchMove(fromHair(at + Vec2(float(m % 2) * 0.5f, 0)));
        EXPECT_EQ(cell->getOpacity(), levels[m]) << "move " << m + 1;
        EXPECT_EQ(cell->getTag() == 10, m == 5) << "move " << m + 1;
        EXPECT_EQ(spa().cellCount(), m == 5 ? 1 : 0);
    }
    // Then one cell at a time (full cells are skipped, so a point over one
    // unfilled cell among full ones fills only that): the 61st finishes.
    const engine::Size probe = spa().probe()->getBoundingBox().size;
    for (int full = 1; full < 61; ++full) {
        std::optional<Vec2> point;
        for (int i = 1; i <= hair::CellGrid::kCells && !point; ++i)
            if (spa().foamCells().cell(i)->getTag() != 10)
                point = isolatedPoint(spa().foamCells(), i, probe, true);
        ASSERT_TRUE(point) << "no cell to fill alone after " << full;
        for (int m = 0; m < 6; ++m)
            touchMove(fromHair(*point + Vec2(float(m % 2) * 0.5f, 0)));
        if (full + 1 < 61) {
            ASSERT_EQ(spa().selectedTool(), 3) << "finished at full cell " << full + 1;
            ASSERT_EQ(spa().cellCount(), full + 1);
        }
    }
    EXPECT_EQ(spa().selectedTool(), 0);
    EXPECT_EQ(spa().cellCount(), 0);
    EXPECT_EQ(spa().foamCells().countTagged(10), hair::CellGrid::kCells);
    for (int i = 1; i <= hair::CellGrid::kCells; ++i)
        ASSERT_EQ(spa().foamCells().cell(i)->getOpacity(), 255) << "cell " << i;
    EXPECT_EQ(spa().shampooDirt()->getOpacity(), 0);
    touchUp({0, 0});
    EXPECT_TRUE(waitStep(3));
}

TEST_F(HairSpaToolTest, ShowerRinsesACellOnTheTwentySixthEventAndFinishesOnTheFiftyFirst) {
    playTo(3);
    ASSERT_FALSE(HasFatalFailure());
    pick(spa().tool(4));
    const auto cells = isolatedCells(spa().foamCells(), spa().probe()->getBoundingBox().size);
    ASSERT_GE(cells.size(), 51u);
    const Vec2 nozzle(200, 100); // the probe stands at the hair point + (-200, -100)

    const auto [first, at] = cells.front();
    engine::Sprite* cell = spa().foamCells().cell(first);
    engine::Sprite* drop = spa().waterDrops().cell(first);
    for (int m = 1; m <= 25; ++m)
        touchMove(fromHair(at + nozzle + Vec2(float(m % 2) * 0.5f, 0)));
    EXPECT_EQ(cell->getOpacity(), 5);
    EXPECT_EQ(drop->getOpacity(), 250);
    EXPECT_EQ(spa().cellCount(), 0);
    touchMove(fromHair(at + nozzle));
    EXPECT_EQ(cell->getOpacity(), 0);
    EXPECT_EQ(cell->getTag(), 0);
    EXPECT_EQ(drop->getOpacity(), 255);
    EXPECT_EQ(drop->getTag(), 10);
    EXPECT_EQ(spa().cellCount(), 1);

    for (std::size_t k = 1; k < 51; ++k) {
        for (int m = 0; m < 26; ++m)
            touchMove(fromHair(cells[k].second + nozzle + Vec2(float(m % 2) * 0.5f, 0)));
        if (k < 50) {
            ASSERT_EQ(spa().selectedTool(), 4) << "finished early at cell " << k + 1;
        }
    }
    EXPECT_EQ(spa().selectedTool(), 0);
    EXPECT_EQ(spa().foamCells().countTagged(0), hair::CellGrid::kCells);
    EXPECT_EQ(spa().waterDrops().countTagged(10), hair::CellGrid::kCells);
    EXPECT_TRUE(spa().tool(4)->isVisible());
    touchUp({0, 0});
    EXPECT_TRUE(waitStep(4));
    // The drip runs from now on: some drop falls within a few seconds.
    EXPECT_TRUE(waitFor(
        [&] {
            for (int i = 1; i <= hair::CellGrid::kCells; ++i)
                if (spa().waterDrops().cell(i)->getNumberOfRunningActions() > 0) return true;
            return false;
        },
        5));
}

TEST_F(HairSpaToolTest, TowelDriesADropOnTheNinthEventUnderItsOwnBox) {
    playTo(4);
    ASSERT_FALSE(HasFatalFailure());
    pick(spa().tool(5));
    engine::Sprite* drop = spa().waterDrops().cell(30);
    // The towel's box is compared with the drops unconverted, so the towel
    // stands on the drop's hair-layer numbers; the probe is elsewhere.
    const Vec2 at = drop->getPosition();
    for (int m = 1; m <= 8; ++m)
        touchMove(fromLayer(at + Vec2(float(m % 2) * 0.5f, 0)));
    EXPECT_EQ(drop->getOpacity(), 15);
    EXPECT_EQ(drop->getTag(), 10);
    touchMove(fromLayer(at));
    EXPECT_EQ(drop->getOpacity(), 0);
    EXPECT_EQ(drop->getTag(), 0);
    EXPECT_GE(spa().cellCount(), 1);
}

TEST_F(HairSpaToolTest, CombsScoreOneStrokePerCutHairFlightAndFinishOnTheTwentySixth) {
    struct Case {
        int tool, before, dirt;
        Vec2 probeFromHair; // where the tool's probe stands from the hair point
        bool layerProbe;    // the comb's probe is placed at scene-layer numbers
    };
    for (const Case c : {Case{2, 1, 2, {0, 50}, true}, Case{7, 6, 1, {-150, -50}, false}}) {
        SCOPED_TRACE(c.tool);
        if (spa().stepCounter() < c.before) playTo(c.before);
        ASSERT_FALSE(HasFatalFailure());
        pick(spa().tool(c.tool));
        engine::Sprite* dirt = spa().combDirt(c.dirt);
        const Vec2 at = dirt->getPosition() - c.probeFromHair;
        auto stroke = [&](float wiggle) {
            const Vec2 q = at + Vec2(wiggle, 0);
            touchMove(c.layerProbe ? fromLayer(q) : fromHair(q));
        };
        stroke(0);
        EXPECT_EQ(dirt->getOpacity(), 245);
        // Within the 0.5 s flight of the cut hair no stroke scores.
        for (int m = 0; m < 25; ++m)
            stroke(float(m % 2));
        EXPECT_EQ(dirt->getOpacity(), 245);
        for (int s = 2; s <= 25; ++s) {
            advance(0.55);
            stroke(float(s % 2));
        }
        EXPECT_EQ(dirt->getOpacity(), 5);
        EXPECT_EQ(spa().selectedTool(), c.tool);
        advance(0.55);
        stroke(0);
        EXPECT_EQ(dirt->getOpacity(), 0);
        EXPECT_EQ(spa().selectedTool(), 0);
        touchUp({0, 0});
        EXPECT_TRUE(waitStep(c.before + 1));
        EXPECT_EQ(spa().stepCounter(), c.before + 1);
    }
}

TEST_F(HairSpaToolTest, RubFinishesAfterOneHundredTwentyFourEvents) {
    playTo(7);
    ASSERT_FALSE(HasFatalFailure());
    pick(spa().tool(8));
    const Vec2 at = spa().hairSprite()->getPosition();
    for (int m = 1; m <= 123; ++m)
        touchMove(fromHair(at + Vec2(float(m % 2), 0)));
    EXPECT_EQ(spa().rubArea()->getOpacity(), 9);
    EXPECT_EQ(spa().selectedTool(), 8);
    touchMove(fromHair(at));
    EXPECT_EQ(spa().rubArea()->getOpacity(), 0);
    EXPECT_EQ(spa().selectedTool(), 0);
    touchUp({0, 0});
    EXPECT_TRUE(waitStep(8));
}

TEST_F(HairSpaToolTest, MaskBrushStampsTheWholeDistanceOnlyPastTwoUnits) {
    playTo(17);
    ASSERT_FALSE(HasFatalFailure());
    // The brush starts where the finger takes tool 9.
    const Vec2 start = spa().hairLayer()->convertToNodeSpace(world(spa().tool(9)));
    pick(spa().tool(9));
    ASSERT_EQ(spa().selectedTool(), 9);
    struct Move {
        Vec2 by;
        int stamps;
    };
    const Move moves[] = {
        {{1.5f, 0}, 0}, // 1.5: nothing, and the previous point moves on anyway
        {{1.5f, 0}, 0}, // so this is 1.5 again, not 3
        {{2, 0}, 0},    // exactly 2 draws nothing
        {{0, 2.5f}, 2}, {{10.7f, 0}, 10}, {{-300, 0}, 300},
    };
    Vec2 at = start;
    for (const Move& m : moves) {
        at = at + m.by;
        touchMove(fromHair(at));
        EXPECT_EQ(spa().lastStampCount(), m.stamps) << m.by.x << ", " << m.by.y;
    }
}

TEST_F(HairSpaToolTest, StirringHasTwoStagesAndFinishesOnTheTwoHundredFiftySecondMove) {
    playTo(15);
    ASSERT_FALSE(HasFatalFailure());
    pick(spa().oilCopy(6));
    ASSERT_EQ(spa().selectedTool(), 7);
    const Vec2 spoon = spa().spoonPoint();
    int moves = 0;
    auto stirTo = [&](int count) {
        while (moves < count) {
            ++moves;
            touchMove(fromHair({spoon.x + float(moves % 2) * 10, spoon.y}));
        }
    };
    stirTo(1);
    EXPECT_EQ(spa().mixture()->getTag(), 10) << "the first stage starts on the first counted move";
    stirTo(51);
    EXPECT_EQ(spa().mixture()->getTag(), 10);
    stirTo(52);
    EXPECT_EQ(spa().mixture()->getTag(), 20) << "the second stage starts on the 52nd";
    stirTo(100);

    // Lifting the finger keeps the count and drops the stage, so the
    // animation of the current stage restarts on the next stir.
    touchUp({0, 0});
    EXPECT_EQ(spa().mixture()->getTag(), 10);
    EXPECT_EQ(spa().probe()->getTag(), 100);
    pick(spa().oilCopy(6));
    ASSERT_EQ(spa().selectedTool(), 7);
    stirTo(101);
    EXPECT_EQ(spa().mixture()->getTag(), 20);
    EXPECT_EQ(spa().probe()->getTag(), 101);

    // The spoon stays inside the bowl however far the finger goes; out there
    // the probe misses the stir area and the move does not count.
    touchMove(fromHair({spoon.x + 400, spoon.y}));
    EXPECT_FLOAT_EQ(spa().oilCopy(6)->getPositionX(), 425);
    EXPECT_EQ(spa().probe()->getTag(), 101);
    stirTo(251);
    EXPECT_EQ(spa().selectedTool(), 7);
    stirTo(252);
    EXPECT_EQ(spa().selectedTool(), 0);
    touchUp({0, 0});
    EXPECT_TRUE(waitStep(17));
    EXPECT_FALSE(spa().oilPopupOpen());
    EXPECT_EQ(spa().tool(9)->getTag(), 20);
}

} // namespace
} // namespace salon::test
