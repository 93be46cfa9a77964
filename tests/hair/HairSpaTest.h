// The fixture of the hair spa tests: the game launched on a phone window
// with the generated asset set, the hair spa shown, and helpers that play
// its tools through touches the way a player's finger would.
#pragma once

#include "app/GameState.h"
#include "hair/HairSpa.h"
#include "tests/support/game/GameTest.h"

#include "engine/base/FileUtils.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"

#include <functional>
#include <optional>
#include <string>

namespace salon::test {

class HairSpaTest : public GameTest {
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

    HairSpa* findSpa() {
        engine::Scene* scene = runningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<HairSpa*>(scene->getChildren().front().get());
    }

    HairSpa& spa() { return *spa_; }

    // The centre of a node's box in world (touch) coordinates.
    static engine::Vec2 world(const engine::Node* node) {
        const engine::Rect box = node->getBoundingBox();
        const engine::Vec2 mid(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
        return node->getParent() ? node->getParent()->convertToWorldSpace(mid) : mid;
    }
    // A point of the hair layer in world coordinates.
    engine::Vec2 fromHair(const engine::Vec2& hairPoint) {
        return spa().hairLayer()->convertToWorldSpace(hairPoint);
    }
    // A point of the scene layer (the unconverted space some tools test in).
    engine::Vec2 fromLayer(const engine::Vec2& layerPoint) { return spa().convertToWorldSpace(layerPoint); }

    [[nodiscard]] bool locked() { return spa().background()->getNumberOfRunningActions() > 0; }
    // Steps until the input lock is free (at most `seconds`).
    void waitUnlocked(double seconds = 10) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && locked(); ++i)
            step();
    }
    // Steps until `done` holds (at most `seconds`); returns whether it did.
    bool waitFor(const std::function<bool()>& done, double seconds = 10) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    // Waits for the step counter to reach `target`, then for the panel and
    // lock to settle.
    bool waitStep(int target, double seconds = 10) {
        bool reached = waitFor([&] { return spa().stepCounter() >= target; }, seconds);
        advance(1.3);
        waitUnlocked();
        return reached;
    }

    // Puts a finger down on a panel tool (after the input lock is free).
    void pick(const engine::Node* node) {
        waitUnlocked();
        touchDown(world(node));
    }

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
