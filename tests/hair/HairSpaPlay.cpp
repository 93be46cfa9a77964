/*
 * Plays the hair spa's stages by touch. A tool helper picks its tool, moves the finger until
 * selectedTool() shows that the scene has taken the tool back, lifts it and waits for the next
 * step, so the step before its own must have been reached. The loops are bounded: a tool that does
 * not finish ends in a failed wait and not in a hang. playTo() strings the helpers together, and
 * since a fatal failure only leaves the function it occurs in, callers check HasFatalFailure()
 * afterwards.
 */
#include "tests/hair/HairSpaTest.h"

#include "hair/CellGrid.h"

namespace salon::test {

using engine::Vec2;

namespace {
constexpr int kMaxMoves = 400;
}

// Tries 25 points, the cell's centre first, then offsets of 20 and 30 units on both axes, and
// returns the first that fits.
std::optional<Vec2> HairSpaTest::isolatedPoint(const hair::CellGrid& grid, int number, engine::Size probe,
                                               bool skipFull) {
    const Vec2 centre = grid.cell(number)->getPosition();
    for (float dx : {0.0f, -20.0f, 20.0f, -30.0f, 30.0f})
        for (float dy : {0.0f, -20.0f, 20.0f, -30.0f, 30.0f}) {
            const Vec2 q = centre + Vec2(dx, dy);
            const engine::Rect box{q.x - probe.width / 2, q.y - probe.height / 2, probe.width, probe.height};
            int hits = 0;
            for (int i = 1; i <= hair::CellGrid::kCells; ++i)
                hits += (!skipFull || grid.cell(i)->getTag() != 10 || i == number) &&
                        box.intersectsRect(grid.cell(i)->getBoundingBox());
            if (hits == 1 && box.intersectsRect(grid.cell(number)->getBoundingBox())) return q;
        }
    return std::nullopt;
}

void HairSpaTest::binAllDebris() {
    ASSERT_TRUE(waitFor([&] { return spa().toolPanel()->getPositionX() == 0 && !locked(); }));
    for (int k = 1; k <= HairSpa::kDebris; ++k) {
        waitUnlocked();
        touchDown(world(spa().debris(k)));
        touchMove(world(spa().binMouth()));
        touchUp(world(spa().binMouth()));
        advance(0.4);
    }
    ASSERT_TRUE(waitStep(1));
}

void HairSpaTest::comb(int tool, engine::Sprite* dirt, const Vec2& probeFromHair) {
    const int before = spa().stepCounter();
    pick(spa().tool(tool));
    const Vec2 at = dirt->getPosition() - probeFromHair;
    // A stroke during the cut hair's 0.5 s flight does not score, hence one stroke each 0.55 s.
    // The dirt is gone after 26 of them, well within the 40.
    for (int stroke = 0; stroke < 40 && spa().selectedTool() == tool; ++stroke) {
        // The comb's probe (the bin mouth) stands at layer coordinates, the
        // second comb's in the hair layer.
        touchMove(tool == 2 ? fromLayer(at + Vec2(float(stroke % 2), 0))
                            : fromHair(at + Vec2(float(stroke % 2), 0)));
        advance(0.55);
    }
    touchUp(world(spa().tool(tool)));
    ASSERT_TRUE(waitStep(before + 1));
}

// Six moves fill a cell, 50 opacity a move up to 255. The tool may end before the last cell, so
// both loops watch selectedTool().
void HairSpaTest::shampoo() {
    pick(spa().tool(3));
    for (int i = 1; i <= hair::CellGrid::kCells && spa().selectedTool() == 3; ++i)
        for (int m = 0; m < 6 && spa().selectedTool() == 3; ++m)
            touchMove(fromHair(hair::CellGrid::position(i) + Vec2(float(m % 2), 0)));
    touchUp({0, 0});
    ASSERT_TRUE(waitStep(3));
}

// The probe stands at (-200, -100) from the finger, so the finger is held the opposite way off the
// cell. Rinsing takes 26 moves a cell: opacity 255 drops by 10 each, leaving 5 after 25.
void HairSpaTest::shower() {
    pick(spa().tool(4));
    for (int i = 1; i <= hair::CellGrid::kCells && spa().selectedTool() == 4; ++i)
        for (int m = 0; m < 26 && spa().selectedTool() == 4; ++m)
            touchMove(fromHair(hair::CellGrid::position(i) + Vec2(200.0f + float(m % 2), 100)));
    touchUp({0, 0});
    ASSERT_TRUE(waitStep(4));
}

// The towel is compared with the drops without conversion, so the drops' own numbers go through
// fromLayer().
void HairSpaTest::towel() {
    pick(spa().tool(5));
    for (int i = 1; i <= hair::CellGrid::kCells && spa().selectedTool() == 5; ++i)
        for (int m = 0; m < 9 && spa().selectedTool() == 5; ++m)
            touchMove(fromLayer(spa().waterDrops().cell(i)->getPosition() + Vec2(float(m % 2), 0)));
    touchUp({0, 0});
    ASSERT_TRUE(waitStep(5));
}

// Ends with the popup open and the step still at 5; killAllLice() brings step 6.
void HairSpaTest::liceComb() {
    pick(spa().tool(6));
    touchMove(fromHair(spa().hairSprite()->getPosition() + Vec2(80, -90)));
    touchUp({0, 0});
    ASSERT_TRUE(waitFor([&] { return spa().licePopupOpen() && spa().louse(5); }));
    advance(0.8); // the lice grow to their size
}

void HairSpaTest::killAllLice() {
    for (int k = 1; k <= HairSpa::kLice; ++k) {
        // Lice that cross can die under one tap, so a later one may already carry the tag 10 of a
        // dying louse.
        if (spa().louse(k)->getTag() == 10) continue;
        waitUnlocked();
        tap(world(spa().louse(k)));
    }
    ASSERT_TRUE(waitStep(6));
}

void HairSpaTest::rub() {
    pick(spa().tool(8));
    for (int m = 0; m < kMaxMoves && spa().selectedTool() == 8; ++m)
        touchMove(fromHair(spa().hairSprite()->getPosition() + Vec2(float(m % 2), 0)));
    touchUp({0, 0});
    ASSERT_TRUE(waitStep(8));
}

void HairSpaTest::addIngredients() {
    pick(spa().tool(9));
    touchUp(world(spa().tool(9)));
    ASSERT_TRUE(waitStep(9));
    // Tool 9 has opened the popup at step 9; item k then completes step 9 + k, up to 15.
    for (int item = 1; item <= 6; ++item) {
        pick(spa().oilItem(item));
        Vec2 target = item == 1 ? spa().bowlPlace() : spa().ringPoint();
        if (item == 6) target = target + Vec2(50, 120);
        for (int m = 0; m < 120 && spa().selectedTool() == item; ++m)
            touchMove(fromHair(target + Vec2(float(m % 2), 0)));
        touchUp(fromHair(target));
        ASSERT_TRUE(waitStep(9 + item, 15)) << "oil item " << item;
    }
}

void HairSpaTest::stirMixture() {
    pick(spa().oilCopy(6));
    const Vec2 spoon = spa().spoonPoint();
    for (int m = 0; m < kMaxMoves && spa().selectedTool() == 7; ++m)
        touchMove(fromHair({spoon.x + float(m % 2) * 10, spoon.y}));
    touchUp({0, 0});
    ASSERT_TRUE(waitStep(17));
}

void HairSpaTest::paintMask() {
    pick(spa().tool(9));
    for (int i = 1; i <= hair::CellGrid::kCells && spa().selectedTool() == 9; ++i)
        touchMove(fromHair(hair::CellGrid::position(i) + Vec2(20, -180)));
    touchUp({0, 0});
    ASSERT_TRUE(waitStep(18));
}

void HairSpaTest::playTo(int target) {
    struct Stage {
        int step;
        std::function<void()> play;
    };
    const Stage stages[] = {
        {1, [&] { binAllDebris(); }},
        {2,
         [&] {
             comb(2, spa().combDirt(2), {0, 50});
         }},
        {3, [&] { shampoo(); }},
        {4, [&] { shower(); }},
        {5, [&] { towel(); }},
        {6,
         [&] {
             liceComb();
             killAllLice();
         }},
        {7,
         [&] {
             comb(7, spa().combDirt(1), {-150, -50});
         }},
        {8, [&] { rub(); }},
        {15, [&] { addIngredients(); }},
        {17, [&] { stirMixture(); }},
        {18, [&] { paintMask(); }},
    };
    for (const Stage& stage : stages) {
        if (spa().stepCounter() >= target) return;
        // A stage already passed is skipped, so a test can go on from where it stands. Stages are
        // not split: a target of 10 plays all ingredients, up to step 15.
        if (spa().stepCounter() >= stage.step) continue;
        stage.play();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(spa().stepCounter(), stage.step);
    }
}

} // namespace salon::test
