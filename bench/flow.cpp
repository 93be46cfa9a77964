// CPU time of one frame of the flow screens on the null renderer (scheduler,
// actions, input and the scene visit, no GL): the activity map while the girl
// walks and the map scrolls, the loading screen between activities, and the
// main screen after its intro.
#include "app/GameApp.h"
#include "app/GameState.h"
#include "bridge/NativeCallbacks.h"
#include "screens/LevelScreen.h"
#include "screens/Loding_Screen.h"
#include "screens/MainScreen.h"

#include "engine/base/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/UserDefault.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace salon;

constexpr double kFrame = 1.0 / 60.0;

// The game launched on a phone window, its settings in a fresh folder.
class Game {
public:
    Game() {
        std::string pattern = (std::filesystem::temp_directory_path() / "salon-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder_ = pattern;
        engine::FileUtils::instance().setWritablePath(folder_);
        engine::FileUtils::instance().addSearchPath(SALON_ASSET_DIR);
        engine::Director::reset();
        engine::Director::instance().setFrameSize({1080, 1920});
        salonNativeEntryPoint();
        GameApp::owned()->applicationDidFinishLaunching();
        step(1);
    }
    ~Game() {
        GameApp::destroyOwned();
        engine::Director::reset();
        engine::UserDefault::destroyInstance();
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    static void show(const engine::RefPtr<engine::Scene>& scene) {
        engine::Director::instance().replaceScene(scene);
        step(1);
    }
    static void step(int frames) {
        for (int i = 0; i < frames; ++i)
            engine::Director::instance().stepFrame(kFrame);
    }

private:
    std::string folder_;
};

// One iteration is the whole walk of the last segment (8 steps of 0.3 s,
// with the map scrolling over 2.1 s); items are frames.
void BM_MapWalkFrame(benchmark::State& state) {
    Game game;
    const int frames = static_cast<int>(0.3 * LevelScreen::stepCount(7) / kFrame);
    std::int64_t stepped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LevelCount = 7;
        ScrollLevelPosX = -50;
        Game::show(LevelScreen::createScene());
        Game::step(30); // the 0.5 s before the first step
        state.ResumeTiming();
        Game::step(frames);
        stepped += frames;
    }
    state.SetItemsProcessed(stepped);
}
BENCHMARK(BM_MapWalkFrame)->Unit(benchmark::kMillisecond);

// The loading screen with no activity to open (`WhichLevel` 0), so its
// animations run on; one iteration is one frame.
void BM_LoadingScreenFrame(benchmark::State& state) {
    Game game;
    WhichLevel = 0;
    Game::show(Loding_Screen::createScene());
    for (auto _ : state)
        Game::step(1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadingScreenFrame)->Unit(benchmark::kMicrosecond);

// The main screen once its 4.5 s intro is over (pulses, particles, the
// title's jumps); one iteration is one frame.
void BM_MainScreenFrame(benchmark::State& state) {
    Game game;
    Game::show(MainScreen::createScene());
    Game::step(300);
    for (auto _ : state)
        Game::step(1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MainScreenFrame)->Unit(benchmark::kMicrosecond);

} // namespace
