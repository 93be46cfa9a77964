// The last two activities and the whole game: CPU time of one frame at the
// busiest moment of the dress-up (the girl turning, both characters and the
// turn button's squash) and of the photo shoot (the flash fading over the
// studio while the viewfinder zooms), on the null renderer; the photo itself
// (drawing the studio and the game layer into a 640 x 1136 picture, reading
// it back and encoding the PNG) on the headless GL context; and the wall time
// and peak memory of the end-to-end script played by the headless runner.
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

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The headless runner playing the whole game twice, as its own process (its
// peak memory is its own): wall time of the run and its peak resident set.
void BM_FullGameScript(benchmark::State& state) {
    const std::string salon = SALON_BINARY_DIR "/salon";
    const std::string script = SALON_SOURCE_DIR "/tests/scripts/full_game.salon";
    if (!std::filesystem::exists(salon)) {
        state.SkipWithError("the salon executable is not built");
        return;
    }
    long peakKb = 0;
    for (auto _ : state) {
        const std::string out = freshFolder();
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            const std::string shots = out + "/shots", trace = out + "/trace.jsonl", dataDir = out + "/data";
            std::freopen("/dev/null", "w", stdout);
            execl(salon.c_str(), salon.c_str(), "--headless", "--script", script.c_str(), "--trace",
                  trace.c_str(), "--shots", shots.c_str(), "--data", dataDir.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        peakKb = std::max(peakKb, usage.ru_maxrss);
        std::filesystem::remove_all(out);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the script did not play to its end");
            break;
        }
    }
    state.counters["peak_MiB"] = static_cast<double>(peakKb) / 1024;
}
BENCHMARK(BM_FullGameScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
