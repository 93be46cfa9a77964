// The fixture of the flow-screen tests: the game launched on a phone window
// with the generated asset set on the search path, and helpers to open a
// screen, find its layer and tap its nodes.
#pragma once

#include "app/GameState.h"
#include "frame/SettingPanel.h"
#include "tests/support/game/GameTest.h"

#include "engine/base/FileUtils.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

#include <string>

namespace salon::test {

class ScreenTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::FileUtils::instance().addSearchPath(SALON_ASSET_DIR);
    }

    // Launches (an empty first scene) and then shows the scene.
    template <class Make> void launchInto(Make make, engine::Size window = {1080, 1920}) {
        ASSERT_TRUE(launch(window));
        show(make());
    }

    void show(const engine::RefPtr<engine::Scene>& scene) {
        director().replaceScene(scene);
        step();
    }

    // The running scene's screen layer, if it is a T.
    template <class T> T* screen() {
        engine::Scene* scene = runningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front().get());
    }

    [[nodiscard]] std::string sceneName() {
        engine::Scene* scene = runningScene();
        return scene ? scene->getTraceName() : std::string();
    }

    // The centre of a node's bounding box in engine (world) coordinates.
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Rect box = node->getBoundingBox();
        const engine::Vec2 mid(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
        return node->getParent() ? node->getParent()->convertToWorldSpace(mid) : mid;
    }
    void tapNode(const engine::Node* node) { tap(centreOf(node)); }

    // The activity panel of the running scene's screen layer, or null.
    SettingPanel* activityPanel() {
        engine::Scene* scene = runningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        for (const auto& child : scene->getChildren().front()->getChildren())
            if (auto* panel = dynamic_cast<SettingPanel*>(child.get())) return panel;
        return nullptr;
    }

    static bool shows(const engine::Sprite* sprite, const std::string& picture) {
        auto texture = engine::TextureCache::instance().getTextureForKey(picture);
        return texture && sprite->getTexture() == texture.get();
    }

    [[nodiscard]] bool touchesEnabled() { return director().getEventDispatcher().isEnabled(); }
    [[nodiscard]] std::size_t hostCalls(std::string_view method) { return host().count(method); }
    [[nodiscard]] std::size_t adsCalls(std::string_view method) { return ads().count(method); }
    [[nodiscard]] std::size_t events(std::string_view name) {
        std::size_t n = 0;
        for (const auto& e : analytics().events())
            n += e == name;
        return n;
    }
};

} // namespace salon::test
