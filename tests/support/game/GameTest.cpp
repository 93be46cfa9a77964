/*
 * Adds the game's process-wide objects and its recorded outside world to the engine fixture. Setup
 * and teardown nest: the engine comes up first and goes down last, with the game's objects dropped
 * inside. A launch sizes the window, gives the fixture its hook, then runs the native entry point;
 * a relaunch drops the earlier objects and takes the same path again.
 */
#include "tests/support/game/GameTest.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "bridge/AdNetwork.h"
#include "bridge/NativeBridge.h"
#include "bridge/NativeCallbacks.h"
#include "bridge/Outside.h"
#include "bridge/Pellora.h"

#include "engine/store/UserDefault.h"

namespace salon::test {

void GameTest::SetUp() {
    SceneTest::SetUp();
    audio_ = &SceneTest::audio();
    dropProcessObjects();
    installOutside();
}

void GameTest::TearDown() {
    // Checked before anything is torn down; ADD_FAILURE does not leave the function, so the
    // cleanup below still runs.
    if (!allowMissingAssets_) {
        for (const engine::TraceRecord& r : trace())
            if (r.kind == "asset.missing") ADD_FAILURE() << "missing asset: " << r.get("file");
    }
    dropProcessObjects();
    Outside::reset();
    SceneTest::TearDown();
}

void GameTest::installOutside() {
    host_ = std::make_shared<RecordingChannel>();
    ads_ = std::make_shared<RecordingChannel>();
    analytics_ = std::make_shared<RecordingAnalytics>();
    Outside::setHost(host_);
    Outside::setAds(ads_);
    Outside::setAnalytics(analytics_);
}

void GameTest::dropProcessObjects() {
    GameApp::destroyOwned();
    GameApp::setFirstSceneFactory(nullptr);
    Pellora::removePelloraRewardListener();
    AdNetwork::destroyInstance();
    NativeBridge::destroyInstance();
    resetGameState();
}

bool GameTest::launch(engine::Size windowPixels) {
    director().setFrameSize(windowPixels);
    // Must follow dropProcessObjects(), which clears the first-scene factory; one registered
    // earlier would be lost.
    beforeLaunch();
    salonNativeEntryPoint();
    return GameApp::owned() && GameApp::owned()->applicationDidFinishLaunching();
}

bool GameTest::relaunch(engine::Size windowPixels) {
    dropProcessObjects();
    engine::UserDefault::destroyInstance();
    engine::Director::reset();
    auto audio = std::make_unique<engine::RecordingAudioEngine>();
    audio_ = audio.get();
    engine::AudioEngine::setInstance(std::move(audio));
    // The new channels start empty, while the trace keeps the records of earlier launches, so
    // tracedCalls() spans them unless the test clears it.
    installOutside();
    return launch(windowPixels);
}

std::vector<std::string> GameTest::tracedCalls(std::string_view target) const {
    std::vector<std::string> methods;
    for (const engine::TraceRecord& line : traceOf("host.call")) {
        if (line.get("target") == target) methods.push_back(line.get("method"));
    }
    return methods;
}

} // namespace salon::test
