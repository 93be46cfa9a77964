// Plays the hair styling scene through touches from any scene test, the way
// a finger would: cut the long hair, trace every arrow of the style (placing
// tool 13 for style 3), spray a colour, press done, and place the pins of
// both sets. Each stage is a function of its own so that tests can stop
// between stages; every function waits for the input lock first.
#pragma once

#include "hair/HairStyle.h"

#include "engine/base/Geometry.h"
#include "engine/nodes/Sprite.h"

#include <algorithm>
#include <functional>

namespace salon::test {

struct StyleFinger {
    std::function<void(const engine::Vec2&)> down, move, up;
    std::function<void(double seconds)> advance;
};

class HairStylePlayer {
public:
    HairStylePlayer(HairStyle& scene, StyleFinger finger) : scene_(scene), finger_(std::move(finger)) {}

    // The centre of a node's box in world (touch) coordinates.
    static engine::Vec2 world(const engine::Node* node) {
        const engine::Rect box = node->getBoundingBox();
        const engine::Vec2 mid(box.getMidX(), box.getMidY());
        return node->getParent() ? node->getParent()->convertToWorldSpace(mid) : mid;
    }
    engine::Vec2 fromHair(const engine::Vec2& p) const { return scene_.hairLayer()->convertToWorldSpace(p); }

    [[nodiscard]] bool locked() const { return scene_.background()->getNumberOfRunningActions() > 0; }
    // Steps until `done` holds (at most `seconds`); returns whether it did.
    bool waitFor(const std::function<bool()>& done, double seconds = 10) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            finger_.advance(1.0 / 60);
        }
        return done();
    }
    bool waitFree() {
        return waitFor([&] { return !locked(); });
    }
    // Waits for the stage, then for the panel to settle and the lock to free.
    bool waitStage(int stage) {
        const bool reached = waitFor([&] { return scene_.stage() >= stage; }, 15);
        finger_.advance(1.3);
        waitFree();
        return reached && scene_.stage() == stage;
    }
    void tapNode(const engine::Node* node) {
        waitFree();
        press(world(node));
        finger_.advance(1.0 / 60);
        release(world(node));
    }

    // Cuts with moves 0.55 s apart until the long hair is gone.
    bool cut() {
        if (!waitStage(0) || !waitFor([&] { return scene_.tool(1)->getTag() == 0; })) return false;
        waitFree();
        press(world(scene_.tool(1)));
        const engine::Vec2 over = scene_.longHair()->getPosition() + engine::Vec2(0, 50);
        for (int k = 0; k < 40 && scene_.toolInHand() == 1; ++k) {
            moveTo(fromHair(over + engine::Vec2(static_cast<float>(k % 2) * 3, 0)));
            finger_.advance(0.55);
        }
        release(fromHair(over));
        return scene_.stage() >= 1 || waitFor([&] { return scene_.stage() >= 1; });
    }

    // Where the touch goes to light dot `number` of the shown arrow: the
    // probe stands 100 left of the touch.
    engine::Vec2 dotTouch(int kind, int number) const {
        const engine::Sprite* a = scene_.arrow(kind);
        const engine::Vec2 at = a->convertToWorldSpace(scene_.dot(kind, number)->getPosition());
        return fromHair(scene_.hairLayer()->convertToNodeSpace(at) + engine::Vec2(100, 0));
    }

    // Places tool 13 on its target (style 3, step 2).
    void placeTool13() {
        waitFor([&] { return scene_.tool(13)->getTag() == 0 && scene_.tool(13)->getScale() > 0; });
        waitFree();
        press(world(scene_.tool(13)));
        moveTo(world(scene_.placementTarget()));
        finger_.advance(0.1);
        release(world(scene_.placementTarget()));
        finger_.advance(0.6);
    }

    // Traces steps until the styling reaches `untilStep` (or is done),
    // taking the styling tool again whenever it is not in hand.
    bool style(int untilStep = 1000) {
        if (!waitStage(1)) return false;
        const int styler = hair::stylingTool(scene_.style());
        const int last = hair::styleFrames(scene_.style());
        for (int guard = 0;
             guard < 200 && scene_.stage() == 1 && scene_.styleStep() < std::min(untilStep, last); ++guard) {
            if (scene_.style() == 3 && scene_.styleStep() == 2) {
                release(world(scene_.tool(styler)));
                placeTool13();
                continue;
            }
            if (scene_.toolInHand() != styler) {
                waitFor(
                    [&] { return scene_.tool(styler)->getTag() == 0 && scene_.tool(styler)->isVisible(); });
                waitFree();
                press(world(scene_.tool(styler)));
            }
            engine::Sprite* a = scene_.currentArrow();
            if (!a || !a->isVisible()) {
                finger_.advance(0.2);
                continue;
            }
            const int kind = a == scene_.arrow(1) ? 1 : 2;
            const int dots = hair::kArrowDots[kind];
            const int step = scene_.styleStep();
            for (int d = 1; d <= dots && scene_.styleStep() == step; ++d) {
                if (scene_.dot(kind, d)->getTag() == 10) continue;
                moveTo(dotTouch(kind, d));
                finger_.advance(0.32);
            }
            finger_.advance(0.8);
        }
        release(world(scene_.tool(styler)));
        return scene_.styleStep() >= untilStep || waitFor([&] { return scene_.stage() >= 2; });
    }

    // Sprays colour tool `spray` (4 .. 10) over the drops until the colour
    // completes, or for `drops` counted drops when that is smaller.
    void sprayColour(int spray, int drops = 1000) {
        waitFor([&] { return scene_.tool(spray)->getTag() == 0; });
        waitFree();
        const int stage = scene_.stage();
        press(world(scene_.tool(spray)));
        int counted = 0;
        for (int i = 1; i <= hair::CellGrid::kCells && scene_.stage() == stage && counted < drops; ++i) {
            engine::Sprite* drop = scene_.waterDrops().cell(i);
            if (drop->getTag() == 10) continue;
            // The probe stands at the touch moved by (-50, +50).
            moveTo(fromHair(drop->getPosition() + engine::Vec2(50, -50)));
            finger_.advance(1.0 / 60);
            counted = hair::CellGrid::kCells - countUntagged();
            if (scene_.toolInHand() != 4) break;
        }
        release(world(scene_.spray()));
        finger_.advance(0.6);
    }
    int countUntagged() const {
        int n = 0;
        for (int i = 1; i <= hair::CellGrid::kCells; ++i)
            n += scene_.waterDrops().cell(i)->getTag() != 10;
        return n;
    }

    void pressDone() {
        waitFor([&] { return scene_.doneButton()->isVisible(); });
        tapNode(scene_.doneButton());
        finger_.advance(0.6);
    }

    // Opens pin set `set`, chooses `design` and confirms it.
    void choosePins(int set, int design) {
        waitFree();
        tapNode(scene_.tool(set == 1 ? 11 : 12));
        waitFor([&] { return scene_.pinPopupOpen(); });
        finger_.advance(0.2);
        waitFree();
        tapNode(scene_.designBox(design));
        finger_.advance(0.6);
        waitFree();
        tapNode(scene_.okButton());
        finger_.advance(1.5);
    }
    // Drags every dish pin onto its target.
    void placePins(int set) {
        for (int i = 0; i < scene_.pinsInDish(); ++i) {
            waitFree();
            engine::Sprite* dishPin = scene_.dishPin(i);
            if (!dishPin || !dishPin->isVisible()) continue;
            press(world(dishPin));
            finger_.advance(1.0 / 60);
            moveTo(world(scene_.pinTarget(set, i + 1)));
            finger_.advance(1.1);
            release(world(scene_.pinTarget(set, i + 1)));
            finger_.advance(0.2);
        }
        finger_.advance(0.9);
    }

    // The whole scene, from the opening to the end.
    bool playAll(int spray = 5, int design1 = 1, int design2 = 1) {
        if (!cut() || !style()) return false;
        if (!waitStage(2)) return false;
        sprayColour(spray);
        if (!waitStage(3)) return false;
        pressDone();
        if (scene_.style() == 6) return waitFor([&] { return scene_.stage() == 4; });
        for (int set = 1; set <= 2; ++set) {
            if (!waitStage(3 + set)) return false;
            choosePins(set, set == 1 ? design1 : design2);
            placePins(set);
            pressDone();
        }
        return waitFor([&] { return scene_.stage() == 6; });
    }

private:
    // One finger: a press while it is down lifts it first; a release while
    // it is up does nothing.
    // A release lifts the finger where it last was.
    void press(const engine::Vec2& at) {
        if (fingerDown_) finger_.up(last_);
        finger_.down(at);
        fingerDown_ = true;
        last_ = at;
    }
    void moveTo(const engine::Vec2& at) {
        finger_.move(at);
        last_ = at;
    }
    void release(const engine::Vec2&) {
        if (fingerDown_) finger_.up(last_);
        fingerDown_ = false;
    }

    bool fingerDown_ = false;
    engine::Vec2 last_;
    HairStyle& scene_;
    StyleFinger finger_;
};

} // namespace salon::test
