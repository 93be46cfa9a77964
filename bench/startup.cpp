// Start-up and steady-state cost of the game on the headless GL context:
// from the native entry point to the first drawn frame of the start-up
// screen (a fresh installation each time, picture caches emptied), and the
// CPU time of one frame of the main screen.
#include "app/GameApp.h"
#include "bridge/NativeCallbacks.h"
#include "bridge/Outside.h"
#include "platform/headless/RunnerFolders.h"
#include "platform/headless/ScriptParser.h"
#include "platform/headless/ScriptRunner.h"
#include "platform/headless/SimulatedAdSdk.h"
#include "platform/headless/SimulatedHost.h"
#include "screens/LodingScreen_PortraitQuorvel.h"

#include "engine/app/Application.h"
#include "engine/render/EglContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/UserDefault.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace {

using namespace salon;

std::string freshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "salon-bench-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so the same string is then the folder's
    // path. An empty result means failure, and callers test for it.
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

void BM_NativeEntryPointToFirstFrame(benchmark::State& state) {
    const std::string data = freshFolder();
    std::string why;
    auto egl = engine::EglContext::create(1080, 1920, &why);
    if (!egl || data.empty()) {
        state.SkipWithError(("no headless GL context: " + why).c_str());
        return;
    }
    // The simulated SDK is built on this local listener, so Outside::reset() at the end drops the
    // SDK before the listener goes out of scope.
    headless::AdSdkListener quiet;
    Outside::setHost(std::make_shared<headless::SimulatedHost>());
    Outside::setAds(std::make_shared<headless::SimulatedAdSdk>(quiet));
    for (auto _ : state) {
        state.PauseTiming();
        // Each round must start as a first launch, so the game, the engine's singletons and both
        // caches are cleared outside the timing. The settings store goes before the folder is
        // deleted, so that it cannot write into the new installation.
        GameApp::destroyOwned();
        engine::Director::reset();
        engine::UserDefault::destroyInstance();
        engine::TextureCache::instance().removeAllTextures();
        engine::SpriteFrameCache::instance().removeSpriteFrames();
        std::filesystem::remove_all(data);
        if (!headless::RunnerFolders::install(data, "", &why)) {
            state.SkipWithError(why.c_str());
            break;
        }
        // The Director was reset above, so it needs its size, renderer and first scene again each
        // round. The renderer uses the EGL context made before the loop, so creating either stays
        // out of the measured time.
        engine::Director::instance().setFrameSize({1080, 1920});
        engine::Director::instance().setRenderer(engine::Renderer::createGles2());
        LodingScreen_PortraitQuorvel::registerAsFirstScene();
        state.ResumeTiming();

        // The timed part follows the launch order: the entry point, then the finished-launching
        // callback on the Application instance, then a single step of 1/60 second.
        salonNativeEntryPoint();
        engine::Application::instance()->applicationDidFinishLaunching();
        engine::Director::instance().stepFrame(1.0 / 60.0);
        benchmark::DoNotOptimize(engine::Director::instance().renderer().lastFrameStats().quads);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["quads"] = engine::Director::instance().renderer().lastFrameStats().quads;
    // The same order as the reset inside the loop. The Director lets go of its renderer while the
    // EGL context, a local of this function, still exists.
    GameApp::destroyOwned();
    engine::Director::reset();
    engine::UserDefault::destroyInstance();
    Outside::reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_NativeEntryPointToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MainScreenFrame(benchmark::State& state) {
    const std::string data = freshFolder();
    std::string why;
    if (data.empty() || !headless::RunnerFolders::install(data, "", &why)) {
        state.SkipWithError("no writable folder");
        return;
    }
    // Reaches the main screen the way a script does; the runner keeps the
    // game and its GL context alive while the frames below are timed.
    std::ostringstream out, err;
    auto runner = std::make_unique<headless::ScriptRunner>(headless::ScriptRunner::Options{}, out, err);
    auto parsed = headless::ScriptParser::parse(
        "sdk interstitial after 0\nlaunch\nwait 9.5\nexpect scene MainScreen\n");
    // The script waits 9.5 seconds and then checks the scene by name. Any result but kDone skips
    // the benchmark with the runner's error text, so another screen is not timed by mistake.
    if (runner->run(parsed.script) != headless::ScriptRunner::kDone) {
        state.SkipWithError(("the main screen did not come up: " + err.str()).c_str());
        return;
    }
    engine::Director& director = engine::Director::instance();
    director.setDrawsEveryFrame(true); // the runner draws only what it screenshots
    // Each step also advances the game by 1/60 second, so the figure is an average over a screen
    // that keeps running, not one frozen frame.
    for (auto _ : state)
        director.stepFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations());
    state.counters["draw_calls"] = director.renderer().lastFrameStats().drawCalls;
    state.counters["quads"] = director.renderer().lastFrameStats().quads;
    // The counters are read first, while the runner still keeps the game alive. The runner then
    // goes before its folder, so that nothing is still using the files when they are deleted.
    runner.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_MainScreenFrame)->Unit(benchmark::kMicrosecond);

} // namespace
