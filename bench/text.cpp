// Cost of drawing text to pixels: a button caption, a wrapped paragraph, and
// a title with an outline and a blurred shadow, each at the density of a
// 1080-pixel-wide screen. Each prints its figure per label.
#include <benchmark/benchmark.h>

#include "engine/resources/FontRasterizer.h"

namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

engine::TextStyle style(int kind) {
    engine::TextStyle s;
    s.fontFile = kFont;
    s.pixelsPerUnit = 1.6875f;
    s.fontSize = kind == 1 ? 26 : 44;
    if (kind == 1) s.dimensions = {420, 0};
    if (kind == 2) {
        s.outline = engine::TextStyle::Outline{3, {60, 10, 80, 255}};
        s.shadow = engine::TextStyle::Shadow{{2, -3}, 3, {0, 0, 0, 150}};
    }
    return s;
}

const char* text(int kind) {
    switch (kind) {
    case 0:
        return "PLAY";
    case 1:
        return "Are you sure you want to leave the salon? Her new look is kept for the next visit.";
    default:
        return "Hair Spa";
    }
}

void BM_RenderLabel(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    engine::FontRasterizer rasterizer;
    const engine::TextStyle s = style(kind);
    for (auto _ : state) {
        auto rendered = rasterizer.render(text(kind), s);
        benchmark::DoNotOptimize(rendered);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderLabel)
    ->ArgName("caption_paragraph_outlined")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

} // namespace
