// Plays the hair treatment through touches, one whole tool at a time, for
// the scene's own tests and for the tests of the activity chain.
#pragma once

#include "hair/CellGrid.h"
#include "hair/HairTretment.h"
#include "tests/support/game/HairPlay.h"

#include <gtest/gtest.h>

#include <functional>

namespace salon::test {

template <class Base> class TreatmentPlay : public HairPlay<Base, HairTretment> {
protected:
    using Play = HairPlay<Base, HairTretment>;
    static constexpr int kMaxMoves = 400;

    HairTretment& treatment() { return *this->hairScene(); }
    // The middle of the hair (hair-layer coordinates).
    engine::Vec2 hairMiddle() { return treatment().hairSprite()->getPosition(); }

    // Keeps the finger moving at `hairPoint` (a pixel to and fro) while tool
    // `number` stays in the hand, at most `moves` times, `pause` seconds
    // apart; returns the moves made.
    int rub(int number, const engine::Vec2& hairPoint, int moves = kMaxMoves, double pause = 0) {
        int m = 0;
        for (; m < moves && treatment().selectedTool() == number; ++m) {
            this->touchMove(this->fromHair(hairPoint + engine::Vec2(static_cast<float>(m % 2), 0)));
            if (pause > 0) this->advance(pause);
        }
        return m;
    }
    void release(int step) {
        this->touchUp({0, 0});
        ASSERT_TRUE(this->waitStep(step, 15)) << "step " << step;
    }

    // --- whole tools --------------------------------------------------------
    void shower() {
        ASSERT_TRUE(this->waitFor([&] { return treatment().toolPanel()->getPositionX() == 0; }));
        this->pick(treatment().tool(1));
        // The probe stands at the hair point + (-200, -100).
        rub(1, hairMiddle() + engine::Vec2(200, 100));
        release(1);
    }
    void towel() {
        this->pick(treatment().tool(2));
        for (int i = 1; i <= hair::CellGrid::kCells && treatment().selectedTool() == 2; ++i)
            for (int m = 0; m < 30 && treatment().selectedTool() == 2; ++m)
                this->touchMove(this->fromLayer(hair::CellGrid::position(i) + engine::Vec2(float(m % 2), 0)));
        release(2);
    }
    void smokeMachine() {
        this->pick(treatment().tool(3));
        this->touchUp(Play::world(treatment().tool(3)));
        ASSERT_TRUE(this->waitStep(3, 12));
    }
    // The first (4), second (5) or third (8) comb.
    void comb(int number) {
        const int before = treatment().stepCounter();
        this->pick(treatment().tool(number));
        const engine::Vec2 probeAt = number == 8 ? engine::Vec2(0, -50) : engine::Vec2(-150, 0);
        rub(number, hairMiddle() - probeAt, 40, 0.55);
        release(before + 1);
    }
    // Cut piece `k` with the scissors in the hand: the probe, at the hair
    // point - (170, 0), stands on the piece where it crosses the guide line.
    engine::Vec2 cutPoint(int k) {
        return {treatment().piece(k)->getPositionX() + 170, treatment().guideLine()->getPositionY()};
    }
    void scissors() {
        for (int k = 1; k <= HairTretment::kPieces; ++k) {
            this->pick(treatment().tool(6));
            this->touchMove(this->fromHair(cutPoint(k)));
            this->touchUp(this->fromHair(cutPoint(k)));
            this->advance(1.8);
        }
        ASSERT_TRUE(this->waitStep(6));
    }
    void dryer() {
        this->pick(treatment().tool(7));
        rub(7, hairMiddle() - engine::Vec2(-140, 160));
        release(7);
    }
    void steamer() {
        this->pick(treatment().tool(9));
        rub(9, hairMiddle() - engine::Vec2(0, 100));
        release(9);
    }

    // Plays the activity up to (and including) the given step.
    void playTo(int target) {
        const std::function<void()> stages[] = {
            [&] { shower(); }, [&] { towel(); }, [&] { smokeMachine(); },
            [&] { comb(4); },  [&] { comb(5); }, [&] { scissors(); },
            [&] { dryer(); },  [&] { comb(8); }, [&] { steamer(); },
        };
        for (int s = treatment().stepCounter(); s < target && s < HairTretment::kLastStep; ++s) {
            stages[s]();
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            ASSERT_EQ(treatment().stepCounter(), s + 1);
        }
    }
};

} // namespace salon::test
