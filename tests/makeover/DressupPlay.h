// Plays the dress-up scene through touches from any scene test: the
// category menu, a category's list, its items, Done, the turn button.
#pragma once

#include "makeover/Dressup.h"
#include "tests/makeover/ItemScenePlay.h"

#include "engine/base/Geometry.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Node.h"

#include <functional>

namespace salon::test {

struct DressupPlay {
    std::function<void(const engine::Vec2&)> tap; // engine (world) coordinates
    std::function<void(double)> advance;

    // The category menu, from the category button.
    void menu(const Dressup& scene) const {
        tap(worldCentreOf(scene.categoryButton()));
        advance(2.6);
    }
    // Category c's list, from the menu.
    void category(const Dressup& scene, int c) const {
        tap(worldCentreOf(scene.menuThumb(c)));
        advance(2.6);
    }
    // Taps item n of the current list.
    void item(const Dressup& scene, int n) const {
        const engine::Node* thumb = scene.lists().thumbnail(scene.currentCategory(), n);
        if (!thumb) return; // no list is open: the caller's checks say so
        tap(worldCentreOf(thumb));
        advance(0.8);
    }
    // Each category in turn takes its item `n`.
    void dressAll(const Dressup& scene, int n = 1) const {
        for (int c = 1; c <= Dressup::kCategories; ++c) {
            menu(scene);
            category(scene, c);
            item(scene, n);
        }
    }
    void pressDone(const Dressup& scene) const {
        tap(worldCentreOf(scene.doneButton()));
        advance(1.0);
    }
    void turn(const Dressup& scene) const {
        tap(worldCentreOf(scene.turnButton()));
        advance(0.6);
    }
    // Dressed: Done, a turn to the back, Done again.
    void finish(const Dressup& scene) const {
        pressDone(scene);
        turn(scene);
        pressDone(scene);
    }
};

} // namespace salon::test
