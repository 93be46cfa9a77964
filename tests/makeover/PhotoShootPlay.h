// Plays the photo shoot the way a player follows its hints: the four lights
// in turn, one backdrop change, Done, and the viewfinder; then waits for the
// photo. Shared by the photo-shoot tests and the activity-chain test.
#pragma once

#include "makeover/PhotoShootView.h"
#include "tests/makeover/ItemScenePlay.h"

#include "engine/base/Geometry.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Node.h"

#include <functional>

namespace salon::test {

struct PhotoShootPlay {
    std::function<void(const engine::Vec2&)> tap; // engine (world) coordinates
    std::function<void(double)> advance;

    // Where the hint hand points, in world coordinates.
    static engine::Vec2 hinted(const PhotoShootView& shoot) {
        return shoot.gameLayer()->convertToWorldSpace(shoot.hintHand()->getPosition());
    }

    // From creation to the moment the hint asks for the backdrop button.
    void lights(const PhotoShootView& shoot) const {
        advance(1.6);
        for (int i = 1; i <= PhotoShootView::kLights; ++i) {
            tap(hinted(shoot));
            advance(1.5);
        }
        advance(1.2);
    }
    void backdrop(const PhotoShootView& shoot) const {
        tap(worldCentreOf(shoot.backdropButton()));
        advance(1.1);
    }
    // Done, the camera coming in, and the viewfinder tap up to the photo.
    void photograph(const PhotoShootView& shoot) const {
        tap(worldCentreOf(shoot.doneButton()));
        advance(2.0);
        tap(worldCentreOf(shoot.viewfinderFrame()));
        advance(3.0);
    }
    void all(const PhotoShootView& shoot) const {
        lights(shoot);
        backdrop(shoot);
        photograph(shoot);
    }
};

} // namespace salon::test
