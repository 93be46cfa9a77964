// The last two activities and the whole game: CPU time of one frame at the
// busiest moment of the dress-up (the girl turning, both characters and the
// turn button's squash) and of the photo shoot (the flash fading over the
// studio while the viewfinder zooms), on the null renderer; the photo itself
// (drawing the studio and the game layer into a 640 x 1136 picture, reading
// it back and encoding the PNG) on the headless GL context. The end-to-end
// script's wall time and peak memory are BM_Script/full_game of scripts.cpp.
#include "app/GameState.h"
#include "frame/Snapshot.h"
#include "makeover/Dressup.h"
#include "makeover/PhotoShootView.h"

#include "engine/actions/Actions.h"
#include "engine/base/FileUtils.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/EglContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using engine::Vec2;

void frames(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
        engine::Director::instance().stepFrame(1.0 / 60);
}

std::string freshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "salon-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// A scene of type T on the portrait design frame, girl 2 fully chosen, past
// its opening lock.
template <class T> T* openScene(const std::string& writable) {
    engine::Director::reset();
    salon::resetGameState();
    salon::screenSize = {640, 1136};
    salon::ViewResolutionSize = {640, 1136};
    salon::GirlCharcterInt = 2;
    salon::MakeupInt = {0, 2, 3, 4, 5, 6, 7, 8, 9};
    salon::DressUpInt = {0, 4, 5, 6, 7, 8};
    engine::FileUtils::instance().addSearchPath(SALON_BINARY_DIR "/assets");
    engine::FileUtils::instance().setWritablePath(writable);
    auto& director = engine::Director::instance();
    director.setFrameSize({640, 1136});
    director.setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::EXACT_FIT);
    auto scene = T::createScene();
    director.runWithScene(scene);
    frames(1.5);
    return dynamic_cast<T*>(scene->getChildren().front().get());
}

Vec2 worldOf(const engine::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

void BM_DressupTurnFrame(benchmark::State& state) {
    const std::string data = freshFolder();
    salon::Dressup* dressup = openScene<salon::Dressup>(data);
    // The turn button as the first Done press leaves it.
    dressup->turnButton()->setPosition(75, 75);
    long frame = 0;
    for (auto _ : state) {
        // A turn every 0.6 s (its lock is 0.5 s): every frame is mid-turn.
        if (frame % 36 == 0) {
            engine::Touch touch(0, worldOf(dressup->turnButton()));
            dressup->onTouchesBegan(&touch);
        }
        engine::Director::instance().stepFrame(1.0 / 60);
        ++frame;
    }
    state.SetItemsProcessed(frame);
    engine::Director::reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_DressupTurnFrame)->Unit(benchmark::kMicrosecond);

void BM_PhotoShootFlashFrame(benchmark::State& state) {
    const std::string data = freshFolder();
    salon::PhotoShootView* shoot = openScene<salon::PhotoShootView>(data);
    // The camera in, every light lit: the scene as it stands when the flash fires.
    shoot->MaskSprite("PhotoShoot_Bg_1.png", {320, 568});
    for (int i = 1; i <= salon::PhotoShootView::kLights; ++i) {
        shoot->beam(i)->setVisible(true);
        shoot->beam(i)->setScale(1);
    }
    shoot->camera()->setPosition(320, 68);
    const float L = 1;
    long frame = 0;
    for (auto _ : state) {
        if (frame % 60 == 0) {
            shoot->flash()->setOpacity(255);
            shoot->flash()->runAction(engine::FadeTo::create(1.0f, 0));
            shoot->viewfinderLayer()->runAction(engine::Sequence::create(
                engine::ScaleTo::create(0.5f, 0.46f * L), engine::ScaleTo::create(0.5f, 0.36f * L)));
        }
        engine::Director::instance().stepFrame(1.0 / 60);
        ++frame;
    }
    state.SetItemsProcessed(frame);
    engine::Director::reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_PhotoShootFlashFrame)->Unit(benchmark::kMicrosecond);

void BM_PhotoCaptureWithPng(benchmark::State& state) {
    const std::string data = freshFolder();
    std::string why;
    auto egl = engine::EglContext::create(640, 1136, &why);
    if (!egl || data.empty()) {
        state.SkipWithError(("no headless GL context: " + why).c_str());
        return;
    }
    salon::PhotoShootView* shoot = openScene<salon::PhotoShootView>(data);
    engine::Director::instance().setRenderer(engine::Renderer::createGles2());
    shoot->MaskSprite("PhotoShoot_Bg_1.png", {320, 568});
    const salon::Snapshot shot = shoot->photoShot();
    (void)salon::takeSnapshot(shot); // textures uploaded once, as the scene's frames would have
    for (auto _ : state) {
        if (!salon::takeSnapshot(shot)) {
            state.SkipWithError("the photo was not saved");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["png_kB"] =
        static_cast<double>(std::filesystem::file_size(data + "/GirlPhotoFrame.png")) / 1024;
    engine::TextureCache::instance().removeAllTextures();
    engine::Director::reset();
    egl.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_PhotoCaptureWithPng)->Unit(benchmark::kMillisecond);

} // namespace
