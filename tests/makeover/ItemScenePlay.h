// Plays an item scene (makeup, nails) through touches from any scene test:
// every category in turn, its strip page swiped to, its icon tapped and the
// first item of its list tapped (then `afterItem`), until the Done button shows.
#pragma once

#include "makeover/ItemScene.h"

#include "engine/base/Geometry.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"

#include <cmath>
#include <functional>
#include <vector>

namespace salon::test {

struct Finger {
    std::function<void(const engine::Vec2&)> tap;
    std::function<void(const std::vector<engine::Vec2>&, double seconds, int steps)> drag;
    std::function<void(double seconds)> advance;
    // Runs after the item of a category was tapped (nails: a stroke after
    // the colour, which counts only once painted).
    std::function<void(int category)> afterItem;
};

inline engine::Vec2 worldCentreOf(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace({box.getMidX(), box.getMidY()});
}

// The strip page an icon stands on.
inline int stripPageOf(const ItemScene& scene, int category) {
    const float W = scene.strip().width();
    return W > 0 ? static_cast<int>(std::floor(scene.strip().icon(category)->getPositionX() / W)) : 0;
}

inline void applyEveryCategory(ItemScene& scene, const Finger& finger) {
    const auto& strip = scene.strip();
    for (int c = 1; c <= strip.iconCount(); ++c) {
        const int page = stripPageOf(scene, c);
        for (int guard = 0; guard < 8 && strip.page() != page; ++guard) {
            const engine::Vec2 from =
                strip.hitArea()->getParent()->convertToWorldSpace(strip.hitArea()->getPosition());
            finger.drag({from, from + engine::Vec2(strip.page() < page ? -200.0f : 200.0f, 0)}, 0.2, 6);
            finger.advance(1.1);
        }
        finger.tap(worldCentreOf(strip.icon(c)));
        finger.advance(3.0);
        finger.tap(worldCentreOf(scene.lists().thumbnail(c, 1)));
        finger.advance(0.8);
        if (finger.afterItem) finger.afterItem(c);
    }
}

} // namespace salon::test
