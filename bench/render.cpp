// Renderer throughput: a frame of 2,000 sprites over 8 textures (visit, sort,
// batch and submit), and small stamps drawn into a render target one
// begin/end at a time, as a brush stroke does.
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/EglContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace engine;

namespace {

constexpr int kSprites = 2000;
constexpr int kTextures = 8;

// All four bytes of each pixel get the same value, alpha included. The cast comes first so that
// the size is multiplied as size_t rather than int.
Image solid(int w, int h, std::uint8_t shade) {
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<std::size_t>(w) * h * 4, shade);
    return image;
}

// Builds the whole node tree in the constructor, so a benchmark that creates it before its loop
// times only the visits. Positions, angles and scales depend on the index alone, so both layouts
// hold the same sprites in the same places and differ only in texture order.
struct Scene2000 {
    std::vector<RefPtr<Texture2D>> textures;
    RefPtr<Node> root = Node::create();

    // interleaved: neighbours never share a texture (a draw call per sprite);
    // grouped: 250 sprites per texture in a row, as a layer of one sheet.
    explicit Scene2000(bool interleaved) {
        for (int t = 0; t < kTextures; ++t)
            textures.push_back(Texture2D::createWithImage(solid(32, 32, static_cast<std::uint8_t>(30 * t))));
        for (int i = 0; i < kSprites; ++i) {
            // Grouped, sprites 0 to 249 get texture 0 and sprite 250 gets texture 1, since 2000 /
            // 8 is 250. The sprite count must stay a multiple of the texture count, or the last
            // index could run past the vector.
            const int t = interleaved ? i % kTextures : i / (kSprites / kTextures);
            RefPtr<Sprite> s = Sprite::createWithTexture(textures[static_cast<std::size_t>(t)].get());
            s->setPosition(static_cast<float>((i * 37) % 640), static_cast<float>((i * 53) % 1136));
            s->setRotation(static_cast<float>(i % 360));
            s->setScale(0.5f + static_cast<float>(i % 4) * 0.25f);
            root->addChild(s);
        }
    }
};

void runFrames(benchmark::State& state, Renderer& renderer, bool interleaved) {
    Scene2000 scene(interleaved);
    for (auto _ : state) {
        renderer.beginFrame({640, 1136});
        scene.root->visit(renderer, AffineTransform::identity());
        renderer.endFrame();
    }
    // Items are sprites, so the reported rate is sprites per second. The two counters below
    // describe the last frame only, which stands for the rest because the scene never changes.
    state.SetItemsProcessed(state.iterations() * kSprites);
    state.counters["draw_calls"] = renderer.lastFrameStats().drawCalls;
    state.counters["quads"] = renderer.lastFrameStats().quads;
}

// Shared by the GLES2 benchmarks and built on first use. The context is declared first so that at
// exit the renderer is destroyed before it.
std::unique_ptr<EglContext> g_context;
std::unique_ptr<Renderer> g_gles;

// Returns null after marking the benchmark as skipped, so callers must return before entering
// their loop. A failed context creation is tried again on the next call.
Renderer* glesRenderer(benchmark::State& state) {
    if (!g_context) {
        g_context = EglContext::create(640, 1136);
        if (g_context) g_gles = Renderer::createGles2();
    }
    if (!g_gles) state.SkipWithError("no EGL display");
    return g_gles.get();
}

void BM_Frame2000SpritesNullBackend(benchmark::State& state) {
    auto renderer = Renderer::createNull();
    runFrames(state, *renderer, state.range(0) != 0);
}
BENCHMARK(BM_Frame2000SpritesNullBackend)
    ->ArgName("interleaved")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

void BM_Frame2000SpritesGles2(benchmark::State& state) {
    Renderer* renderer = glesRenderer(state);
    if (!renderer) return;
    runFrames(state, *renderer, state.range(0) != 0);
}
BENCHMARK(BM_Frame2000SpritesGles2)->ArgName("interleaved")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RenderTargetStamps(benchmark::State& state) {
    Renderer* renderer = glesRenderer(state);
    if (!renderer) return;
    RefPtr<RenderTexture> target = RenderTexture::create(640, 1136);
    target->setRenderer(renderer);
    target->clear(0, 0, 0, 0);
    RefPtr<Texture2D> brush = Texture2D::createWithImage(solid(16, 16, 200));
    RefPtr<Sprite> stamp = Sprite::createWithTexture(brush.get());
    int i = 0;
    for (auto _ : state) {
        // The stamp moves 7 across and 11 up each time and wraps at the target's edges: stamp 100
        // lands at (60, 1100).
        stamp->setPosition(static_cast<float>((i * 7) % 640), static_cast<float>((i * 11) % 1136));
        ++i;
        target->begin();
        target->render(stamp.get());
        target->end();
    }
    // Let the GPU side finish inside the measurement.
    benchmark::DoNotOptimize(renderer->readRenderTarget(*target->getTexture()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderTargetStamps)->Unit(benchmark::kMicrosecond);

} // namespace
