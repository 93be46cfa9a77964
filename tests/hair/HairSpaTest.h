// The fixture of the hair spa tests: the game launched on a phone window
// with the generated asset set, the hair spa shown, and helpers that play
// its tools through touches the way a player's finger would.
#pragma once

#include "app/GameState.h"
#include "hair/HairSpa.h"
#include "tests/support/game/GameTest.h"
#include "tests/support/game/HairPlay.h"

#include "engine/base/FileUtils.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"

#include <functional>
#include <optional>
#include <string>

namespace salon::test {

class HairSpaTest : public HairPlay<GameTest, HairSpa> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::FileUtils::instance().addSearchPath(SALON_ASSET_DIR);
        ASSERT_TRUE(launch());
        WhichLevel = 1;
        LevelCount = 1;
        director().replaceScene(HairSpa::createScene());
        step();
        spa_ = findSpa();
        ASSERT_NE(spa_, nullptr);
    }

    HairSpa* findSpa() { return hairScene(); }

    HairSpa& spa() { return *spa_; }

    // --- whole tools, played by touch ------------------------------------
    void binAllDebris();
    void comb(int tool, engine::Sprite* dirt, const engine::Vec2& probeFromHair);
    void shampoo();
    void shower();
    void towel();
    void liceComb();
    void killAllLice();
    void rub();
    // Opens the oil popup and places the six ingredients (step 15).
    void addIngredients();
    // Stirs to the end and waits for the popup to close (step 17).
    void stirMixture();
    void paintMask();

public:
    // A point of the hair layer where a probe of the given size, centred
    // there, overlaps cell `number` of the grid and no other cell (no other
    // unfilled cell when `skipFull`: tools pass over full cells); none when
    // the cell has no such point near its centre.
    static std::optional<engine::Vec2> isolatedPoint(const hair::CellGrid& grid, int number,
                                                     engine::Size probe, bool skipFull = false);

    // Plays the activity up to (and including) the given step.
    void playTo(int step);

    [[nodiscard]] std::size_t events(std::string_view name) {
        std::size_t n = 0;
        for (const auto& e : analytics().events())
            n += e == name;
        return n;
    }

private:
    HairSpa* spa_ = nullptr;
};

} // namespace salon::test
