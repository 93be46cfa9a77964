// Cost of the settings store: a durable flush of a 100-key store (dominated
// by the two fsyncs), and the text encoding and decoding on their own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

void BM_Flush100Keys(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "salon-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        engine::UserDefault store(folder + "/UserDefault.xml");
        for (const auto& [key, value] : hundredKeys())
            store.setIntegerForKey(key, 0);
        int n = 0;
        for (auto _ : state) {
            store.setIntegerForKey("AdCounter", ++n); // a flush of an unchanged store writes nothing
            if (!store.flush()) state.SkipWithError("flush failed");
        }
    }
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Flush100Keys)->Unit(benchmark::kMicrosecond);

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
