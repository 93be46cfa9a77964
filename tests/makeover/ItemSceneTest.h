// The fixture of the item-scene tests (makeup, nails): the game launched with
// the generated asset set and one item scene shown, and helpers that play it
// through touches the way a finger would: swipe the strip to a page, tap a
// category icon, scroll a list to an item and tap it, press Done.
#pragma once

#include "app/GameState.h"
#include "makeover/ItemScene.h"
#include "tests/support/game/GameTest.h"

#include "engine/base/FileUtils.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace salon::test {

class ItemSceneTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::FileUtils::instance().addSearchPath(SALON_ASSET_DIR);
    }

    // Launches on a window and shows a new scene of type T; waits for the
    // strip to slide in when `settle`.
    template <class T> T* open(engine::Size window = {1080, 1920}, bool settle = true) {
        if (!launched_) {
            EXPECT_TRUE(launch(window));
            launched_ = true;
        }
        director().replaceScene(T::createScene());
        step();
        engine::Scene* running = runningScene();
        scene_ = running && !running->getChildren().empty()
                     ? dynamic_cast<ItemScene*>(running->getChildren().front().get())
                     : nullptr;
        EXPECT_NE(scene_, nullptr);
        if (settle && scene_) {
            advance(3.1);
            waitUnlocked();
        }
        return dynamic_cast<T*>(scene_);
    }
    void launchOn(engine::Size window) {
        ASSERT_TRUE(launch(window));
        launched_ = true;
    }

    ItemScene& scene() { return *scene_; }

    // The centre of a node's box in world (touch) coordinates.
    static engine::Vec2 world(const engine::Node* node) {
        const engine::Rect box = node->getBoundingBox();
        const engine::Vec2 mid(box.getMidX(), box.getMidY());
        return node->getParent() ? node->getParent()->convertToWorldSpace(mid) : mid;
    }

    [[nodiscard]] bool locked() { return scene().isInputLocked(); }
    void waitUnlocked(double seconds = 10) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && locked(); ++i)
            step();
    }

    // A swipe along the strip of `dx` design units (negative: to the left,
    // which turns to the next page), then the strip settles.
    void swipe(float dx) {
        waitUnlocked();
        const engine::Vec2 from = scene().strip().hitArea()->getParent()->convertToWorldSpace(
            scene().strip().hitArea()->getPosition());
        drag({from, from + engine::Vec2(dx, 0)}, 0.2, 6);
        advance(1.1);
        waitUnlocked();
    }
    void swipeToPage(int page) {
        for (int guard = 0; guard < 8 && scene().strip().page() != page; ++guard)
            swipe(scene().strip().page() < page ? -200.0f : 200.0f);
        ASSERT_EQ(scene().strip().page(), page);
    }
    // Taps category icon c on its page and waits for its list to come in.
    void chooseCategory(int c, int pageOfIcon) {
        swipeToPage(pageOfIcon);
        waitUnlocked();
        tap(world(scene().strip().icon(c)));
        advance(3.0);
        waitUnlocked();
    }
    // Scrolls the current list until item n lies inside its view, then taps it.
    void tapItem(int n) {
        waitUnlocked();
        const engine::ScrollView* list = scene().lists().list(scene().currentCategory());
        ASSERT_NE(list, nullptr);
        const engine::Sprite* thumb = scene().lists().thumbnail(scene().currentCategory(), n);
        ASSERT_NE(thumb, nullptr);
        const engine::Vec2 viewMid =
            list->convertToWorldSpace({list->getViewSize().width / 2, list->getViewSize().height / 2});
        for (int guard = 0; guard < 6; ++guard) {
            const float dy = world(thumb).y - viewMid.y;
            if (std::abs(dy) < list->getViewSize().height * 0.3f) break;
            const float stepY = std::clamp(-dy, -300.0f, 300.0f);
            drag({viewMid, viewMid + engine::Vec2(0, stepY)}, 0.2, 6);
            step();
        }
        waitUnlocked();
        tap(world(thumb));
        advance(0.8);
        waitUnlocked();
    }
    void pressDone() {
        waitUnlocked();
        tap(world(scene().doneButton()));
        advance(1.0);
    }

    [[nodiscard]] static bool shows(const engine::Sprite* sprite, const std::string& file) {
        return sprite && sprite->getTexture() &&
               sprite->getTexture() == engine::TextureCache::instance().getTextureForKey(file).get();
    }
    [[nodiscard]] std::size_t sounds(const std::string& file) {
        std::size_t n = 0;
        for (const auto& record : traceOf("sound.effect"))
            n += record.get("file") == file;
        return n;
    }
    [[nodiscard]] std::size_t events(std::string_view name) {
        std::size_t n = 0;
        for (const auto& e : analytics().events())
            n += e == name;
        return n;
    }

private:
    ItemScene* scene_ = nullptr;
    bool launched_ = false;
};

} // namespace salon::test
