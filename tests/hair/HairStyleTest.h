// The fixture of the hair styling tests: the game launched on a phone window
// with the generated asset set and the styling scene of a chosen style shown,
// with a player that drives it through touches.
#pragma once

#include "app/GameState.h"
#include "hair/HairStyle.h"
#include "screens/ScreenLayout.h"
#include "tests/hair/HairStylePlay.h"
#include "tests/support/game/GameTest.h"

#include "engine/base/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

#include <memory>
#include <string>
#include <string_view>

namespace salon::test {

class HairStyleTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::FileUtils::instance().addSearchPath(SALON_ASSET_DIR);
        ASSERT_TRUE(launch(window_));
    }

    // Shows the styling scene of `style` (HairStyleSelect) on the launched game.
    HairStyle& open(int style) {
        WhichLevel = 3;
        LevelCount = 3;
        HairStyleSelect = style;
        director().replaceScene(HairStyle::createScene());
        step();
        engine::Scene* scene = runningScene();
        scene_ = scene && !scene->getChildren().empty()
                     ? dynamic_cast<HairStyle*>(scene->getChildren().front().get())
                     : nullptr;
        EXPECT_NE(scene_, nullptr);
        player_ = std::make_unique<HairStylePlayer>(
            *scene_, StyleFinger{[this](const engine::Vec2& at) { touchDown(at); },
                                 [this](const engine::Vec2& at) { touchMove(at); },
                                 [this](const engine::Vec2& at) { touchUp(at); },
                                 [this](double seconds) { advance(seconds); }});
        return *scene_;
    }

    HairStyle& scene() { return *scene_; }
    // The window SetUp launches on.
    engine::Size window_{1080, 1920};
    HairStylePlayer& play() { return *player_; }

    // Whether a sprite shows the picture of that file.
    static bool shows(const engine::Sprite* sprite, const std::string& file) {
        return sprite && sprite->getTexture() &&
               sprite->getTexture() == engine::TextureCache::instance().getTextureForKey(file).get();
    }
    static engine::Vec2 world(const engine::Node* node) { return HairStylePlayer::world(node); }
    engine::Vec2 fromHair(const engine::Vec2& p) { return player_->fromHair(p); }
    [[nodiscard]] bool locked() { return player_->locked(); }
    // Puts a finger down on a node once the input lock is free.
    void pick(const engine::Node* node) {
        player_->waitFree();
        touchDown(world(node));
    }

    // How many times a sound effect was started.
    [[nodiscard]] int played(std::string_view file) {
        int n = 0;
        for (const auto& e : audio().effects())
            n += e.file == file;
        return n;
    }

    [[nodiscard]] std::size_t events(std::string_view name) {
        std::size_t n = 0;
        for (const auto& e : analytics().events())
            n += e == name;
        return n;
    }

private:
    HairStyle* scene_ = nullptr;
    std::unique_ptr<HairStylePlayer> player_;
};

} // namespace salon::test
