// PNG throughput: our libpng decoder beside stb_image on the same files, and
// encoding a full 640 x 1136 frame with alpha (what saving a photo costs).
#include "engine/resources/Image.h"

#include <benchmark/benchmark.h>
#include <png.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A frame that compresses like game art: gradients, flat shapes, soft edges
// and a little noise, with varying alpha.
engine::Image makeFrame(int width, int height) {
    engine::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            std::uint8_t* p = image.row(y) + x * 4;
            const int cx = x - width / 2, cy = y - height / 2;
            const bool disc = cx * cx + cy * cy < (width / 3) * (width / 3);
            p[0] = static_cast<std::uint8_t>(disc ? 230 : x * 255 / width);
            p[1] = static_cast<std::uint8_t>(disc ? 120 + (noise >> 29) : y * 255 / height);
            p[2] = static_cast<std::uint8_t>(((x / 40 + y / 40) % 2) ? 200 : 60);
            p[3] = static_cast<std::uint8_t>(disc ? 255 : (x + y) % 256);
        }
    return image;
}

// Input 0: as our encoder writes it (fast settings); input 1: as libpng's
// defaults write it (adaptive filters, level 6), closer to what art tools export.
const std::vector<std::uint8_t>& framePng(int kind) {
    static const std::vector<std::uint8_t> ours = *engine::encodePng(makeFrame(640, 1136));
    static const std::vector<std::uint8_t> exported = [] {
        const engine::Image frame = makeFrame(640, 1136);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(frame.width);
        image.height = static_cast<png_uint_32>(frame.height);
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        png_image_write_get_memory_size(image, size, 0, frame.pixels.data(), 0, nullptr);
        std::vector<std::uint8_t> out(size);
        if (!png_image_write_to_memory(&image, out.data(), &size, 0, frame.pixels.data(), 0, nullptr))
            std::abort();
        out.resize(size);
        return out;
    }();
    return kind == 0 ? ours : exported;
}

void reportPixels(benchmark::State& state, int width, int height) {
    const double pixels = static_cast<double>(width) * height;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pixels));
    state.counters["MPix/s"] =
        benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodePngOurs(benchmark::State& state) {
    const auto& png = framePng(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto image = engine::decodePng(png);
        benchmark::DoNotOptimize(image->pixels.data());
    }
    reportPixels(state, 640, 1136);
}
BENCHMARK(BM_DecodePngOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodePngStb(benchmark::State& state) {
    const auto& png = framePng(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    reportPixels(state, 640, 1136);
}
BENCHMARK(BM_DecodePngStb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EncodePngFrame(benchmark::State& state) {
    const engine::Image frame = makeFrame(640, 1136);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto png = engine::encodePng(frame);
        bytes = png->size();
        benchmark::DoNotOptimize(png->data());
    }
    reportPixels(state, 640, 1136);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodePngFrame)->Unit(benchmark::kMillisecond);

} // namespace
