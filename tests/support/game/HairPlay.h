// Helpers that play a hair scene through touches the way a player's finger
// would: where a node is on the screen, waiting for the scene's input lock
// and its step counter, and taking a tool from the panel.
//
// Base is the fixture (a GameTest); Scene is the hair scene's layer class,
// with background() (its input lock), hairLayer() and stepCounter().
#pragma once

#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"

#include <functional>

namespace salon::test {

template <class Base, class Scene> class HairPlay : public Base {
protected:
    // The running scene's layer, when it is a Scene.
    Scene* hairScene() {
        engine::Scene* scene = this->runningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<Scene*>(scene->getChildren().front().get());
    }

    // The centre of a node's box in world (touch) coordinates.
    static engine::Vec2 world(const engine::Node* node) {
        const engine::Rect box = node->getBoundingBox();
        const engine::Vec2 mid(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
        return node->getParent() ? node->getParent()->convertToWorldSpace(mid) : mid;
    }
    // A point of the hair layer in world coordinates.
    engine::Vec2 fromHair(const engine::Vec2& hairPoint) {
        return hairScene()->hairLayer()->convertToWorldSpace(hairPoint);
    }
    // A point of the scene layer (the unconverted space some tools test in).
    engine::Vec2 fromLayer(const engine::Vec2& layerPoint) {
        return hairScene()->convertToWorldSpace(layerPoint);
    }

    [[nodiscard]] bool locked() { return hairScene()->background()->getNumberOfRunningActions() > 0; }
    // Steps until the input lock is free (at most `seconds`).
    void waitUnlocked(double seconds = 10) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && locked(); ++i)
            this->step();
    }
    // Steps until `done` holds (at most `seconds`); returns whether it did.
    bool waitFor(const std::function<bool()>& done, double seconds = 10) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            this->step();
        }
        return done();
    }
    // Waits for the step counter to reach `target`, then for the panel and
    // lock to settle.
    bool waitStep(int target, double seconds = 10) {
        const bool reached = waitFor([&] { return hairScene()->stepCounter() >= target; }, seconds);
        this->advance(1.3);
        waitUnlocked();
        return reached;
    }

    // Puts a finger down on a panel tool (after the input lock is free).
    void pick(const engine::Node* node) {
        waitUnlocked();
        this->touchDown(world(node));
    }
};

} // namespace salon::test
