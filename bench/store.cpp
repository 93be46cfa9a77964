// Cost of the settings store: a flush of a 100-key store, fsynced each time
// (dominated by the two fsyncs) and batched (a rename; the fsyncs run once a
// frame on the sync thread); the flushes and fsyncs of a first launch of the
// game; and the text encoding and decoding on their own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/GameApp.h"
#include "bridge/NativeCallbacks.h"

#include "engine/app/Application.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/store/FaultyFileSystem.h"
#include "engine/store/SettingsCodec.h"
#include "engine/store/UserDefault.h"

namespace {

engine::SettingsMap hundredKeys() {
    engine::SettingsMap m;
    for (int i = 0; i < 100; ++i) {
        const std::string key = "BA_ThumbButtons_New_Level" + std::to_string(i);
        switch (i % 4) {
        case 0:
            m[key] = i % 3 == 0;
            break;
        case 1:
            m[key] = i * 1000003;
            break;
        case 2:
            m[key] = static_cast<float>(i) / 7.0f;
            break;
        default:
            m[key] = std::string("1766400000") + std::to_string(i);
            break;
        }
    }
    return m;
}

std::string freshFolder() {
    std::string folder = (std::filesystem::temp_directory_path() / "salon-bench-XXXXXX").string();
    return ::mkdtemp(folder.data()) ? folder : std::string();
}

using Durability = engine::UserDefault::Durability;

// One flush a frame, the way a player's taps write settings. Batched, the
// frame's end hands the sync round to the sync thread.
void flush100Keys(benchmark::State& state, Durability durability) {
    const std::string folder = freshFolder();
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        engine::UserDefault store(folder + "/UserDefault.xml", nullptr, durability);
        for (const auto& [key, value] : hundredKeys())
            store.setIntegerForKey(key, 0);
        int n = 0;
        for (auto _ : state) {
            store.setIntegerForKey("AdCounter", ++n); // a flush of an unchanged store writes nothing
            if (!store.flush()) state.SkipWithError("flush failed");
            store.endFrame();
        }
        state.counters["synced_flushes"] = static_cast<double>(store.syncedFlushCount());
    }
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove_all(folder);
}

void BM_Flush100Keys(benchmark::State& state) {
    flush100Keys(state, Durability::eachFlush);
}
BENCHMARK(BM_Flush100Keys)->Unit(benchmark::kMicrosecond);

void BM_FlushBatched100Keys(benchmark::State& state) {
    flush100Keys(state, Durability::batched);
}
BENCHMARK(BM_FlushBatched100Keys)->Unit(benchmark::kMicrosecond);

// A first launch of the game (a fresh installation): from the native entry
// point to the end of the first frame, with the store's disk calls counted.
// The fsyncs are counted once the frame's sync round has finished.
void firstLaunch(benchmark::State& state, Durability durability) {
    const std::string folder = freshFolder();
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::size_t flushes = 0, fsyncs = 0, fsyncsInTheFrame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        salon::GameApp::destroyOwned();
        engine::Director::reset();
        engine::UserDefault::destroyInstance();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine::FileUtils::instance().setWritablePath(folder);
        auto disk = std::make_shared<engine::FaultyFileSystem>();
        engine::UserDefault::setInstance(
            std::make_unique<engine::UserDefault>(folder + "/UserDefault.xml", disk, durability));
        state.ResumeTiming();

        salonNativeEntryPoint();
        engine::Application::instance()->applicationDidFinishLaunching();
        engine::Director::instance().stepFrame(1.0 / 60.0);

        state.PauseTiming();
        auto fsyncCalls = [&disk] {
            const auto& log = disk->log();
            return static_cast<std::size_t>(std::count(log.begin(), log.end(), "sync") +
                                            std::count(log.begin(), log.end(), "syncFolder"));
        };
        engine::UserDefault& store = engine::UserDefault::instance();
        fsyncsInTheFrame =
            durability == Durability::eachFlush ? fsyncCalls() : 0; // batched: on the sync thread
        store.waitForSync();
        flushes = store.flushCount();
        fsyncs = fsyncCalls();
        state.ResumeTiming();
    }
    state.counters["flushes"] = static_cast<double>(flushes);
    state.counters["fsyncs"] = static_cast<double>(fsyncs);
    state.counters["fsyncs_on_main_thread"] = static_cast<double>(fsyncsInTheFrame);
    salon::GameApp::destroyOwned();
    engine::Director::reset();
    engine::UserDefault::destroyInstance();
    std::filesystem::remove_all(folder);
}

void BM_FirstLaunchSettingsEachFlushSynced(benchmark::State& state) {
    firstLaunch(state, Durability::eachFlush);
}
BENCHMARK(BM_FirstLaunchSettingsEachFlushSynced)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FirstLaunchSettingsBatched(benchmark::State& state) {
    firstLaunch(state, Durability::batched);
}
BENCHMARK(BM_FirstLaunchSettingsBatched)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Encode100Keys(benchmark::State& state) {
    const auto values = hundredKeys();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::SettingsCodec::encode(values));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Encode100Keys)->Unit(benchmark::kMicrosecond);

void BM_Decode100Keys(benchmark::State& state) {
    const std::string text = engine::SettingsCodec::encode(hundredKeys());
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::SettingsCodec::decode(text));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Decode100Keys)->Unit(benchmark::kMicrosecond);

} // namespace
