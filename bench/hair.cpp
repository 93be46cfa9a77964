// CPU time of the hair scenes' costliest touch moves (the shampoo walking the
// 63 foam cells, the mask brush stamping a 300-unit stroke into its canvas,
// the treatment's shower over the 63 drops and its three wet layers) and of
// one idle frame of each scene, on the null renderer; and of the hair
// styling's costliest move (a colour spray) and its photo, on headless GL.
#include "app/GameState.h"
#include "bench/BrushMoves.h"
#include "hair/HairSelection.h"
#include "hair/HairSpa.h"
#include "hair/HairStyle.h"
#include "hair/HairTretment.h"
#include "tests/hair/HairStylePlay.h"

#include "engine/base/FileUtils.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/EglContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using engine::Vec2;

// A scene of layer T on the portrait design frame, past its opening lock and
// slide.
template <class T> T* openScene() {
    engine::Director::reset();
    salon::resetGameState();
    salon::screenSize = {640, 1136};
    salon::ViewResolutionSize = {640, 1136};
    engine::FileUtils::instance().addSearchPath(SALON_BINARY_DIR "/assets");
    auto& director = engine::Director::instance();
    director.setFrameSize({640, 1136});
    director.setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::EXACT_FIT);
    auto scene = T::createScene();
    director.runWithScene(scene);
    for (int i = 0; i < 4 * 60; ++i)
        director.stepFrame(1.0 / 60);
    return dynamic_cast<T*>(scene->getChildren().front().get());
}

salon::HairSpa* openSpa() {
    return openScene<salon::HairSpa>();
}

Vec2 worldOf(const engine::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

void BM_ShampooMove(benchmark::State& state) {
    salon::HairSpa* spa = openSpa();
    spa->toolPanel()->setPositionX(-spa->panelWidth());
    spa->tool(3)->setTag(0);
    engine::Touch touch(0, worldOf(spa->tool(3)));
    spa->onTouchesBegan(&touch);
    const Vec2 a = spa->hairLayer()->convertToWorldSpace({300, 700});
    const Vec2 b = spa->hairLayer()->convertToWorldSpace({260, 820});
    long moves = 0;
    for (auto _ : state) {
        // Keep every cell below full so the tool never finishes.
        if (moves % 4 == 0) spa->foamCells().setAll(0, 0);
        touch.moveTo(moves % 2 ? a : b);
        spa->onTouchesMoved(&touch);
        ++moves;
    }
    state.SetItemsProcessed(moves);
    state.counters["cells"] = salon::hair::CellGrid::kCells;
    engine::Director::reset();
}
BENCHMARK(BM_ShampooMove);

void BM_MaskBrushMove300(benchmark::State& state) {
    salon::HairSpa* spa = openSpa();
    spa->toolPanel()->setPositionX(-3 * spa->panelWidth());
    spa->tool(9)->setTag(20);
    spa->foamCells().setAll(0, 0); // no mask cells left to count: the tool never finishes
    engine::Touch touch(0, worldOf(spa->tool(9)));
    spa->onTouchesBegan(&touch);
    const Vec2 a = spa->hairLayer()->convertToWorldSpace({160, 700});
    const Vec2 b = spa->hairLayer()->convertToWorldSpace({460, 700});
    strokeBackAndForth(state, *spa, touch, a, b);
    engine::Director::reset();
}
BENCHMARK(BM_MaskBrushMove300);

template <class T> void idleFrames(benchmark::State& state) {
    openScene<T>();
    auto& director = engine::Director::instance();
    long frames = 0;
    for (auto _ : state) {
        director.stepFrame(1.0 / 60);
        ++frames;
    }
    state.SetItemsProcessed(frames);
    engine::Director::reset();
}
void BM_IdleFrame(benchmark::State& state) {
    idleFrames<salon::HairSpa>(state);
}
BENCHMARK(BM_IdleFrame);

void BM_TreatmentIdleFrame(benchmark::State& state) {
    idleFrames<salon::HairTretment>(state);
}
BENCHMARK(BM_TreatmentIdleFrame);

void BM_SelectionIdleFrame(benchmark::State& state) {
    idleFrames<salon::HairSelection>(state);
}
BENCHMARK(BM_SelectionIdleFrame);

// The shower's move walks every drop under its probe and tests the three wet
// layers; the probe is made as large as the hair so every drop is under it.
void BM_TreatmentShowerMove(benchmark::State& state) {
    auto* treatment = openScene<salon::HairTretment>();
    engine::Touch touch(0, worldOf(treatment->tool(1)));
    treatment->onTouchesBegan(&touch);
    treatment->probe()->setScale(40);
    const Vec2 a = treatment->hairLayer()->convertToWorldSpace({510, 820});
    const Vec2 b = treatment->hairLayer()->convertToWorldSpace({511, 820});
    long moves = 0;
    for (auto _ : state) {
        // Keep the drops and the layers below full so the tool never finishes.
        if (moves % 100 == 0) {
            treatment->waterDrops().setAll(0, 0);
            for (int k = 1; k <= 3; ++k)
                treatment->wetLayer(k)->setOpacity(0);
        }
        touch.moveTo(moves % 2 ? a : b);
        treatment->onTouchesMoved(&touch);
        ++moves;
    }
    state.SetItemsProcessed(moves);
    state.counters["drops"] = salon::hair::CellGrid::kCells;
    engine::Director::reset();
}
BENCHMARK(BM_TreatmentShowerMove);

// --- hair styling --------------------------------------------------------------

// A styling scene of style 1 on the portrait design frame, drawn through the
// GLES2 renderer of a headless context (the canvas and the photo need real
// pixels), played straight to its colour stage; null without EGL.
struct StyleBench {
    std::unique_ptr<engine::EglContext> context;
    salon::HairStyle* scene = nullptr;
};

StyleBench openStyling() {
    StyleBench bench;
    engine::Director::reset();
    salon::resetGameState();
    bench.context = engine::EglContext::create(640, 1136);
    if (!bench.context) return bench;
    salon::screenSize = {640, 1136};
    salon::ViewResolutionSize = {640, 1136};
    salon::HairStyleSelect = 1;
    engine::FileUtils::instance().addSearchPath(SALON_BINARY_DIR "/assets");
    // The photo goes into a folder of the build, never into the working folder.
    const std::string folder = SALON_BINARY_DIR "/bench-writable";
    std::filesystem::create_directories(folder);
    engine::FileUtils::instance().setWritablePath(folder);
    auto& director = engine::Director::instance();
    director.setRenderer(engine::Renderer::createGles2());
    director.setFrameSize({640, 1136});
    director.setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::EXACT_FIT);
    auto scene = salon::HairStyle::createScene();
    director.runWithScene(scene);
    for (int i = 0; i < 4 * 60; ++i)
        director.stepFrame(1.0 / 60);
    bench.scene = dynamic_cast<salon::HairStyle*>(scene->getChildren().front().get());
    // Played there through the scene's own touch handlers.
    engine::Touch touch(0, {0, 0});
    salon::HairStyle* s = bench.scene;
    salon::test::HairStylePlayer player(*s, {[s, &touch](const Vec2& at) {
                                                 touch = engine::Touch(0, at);
                                                 s->onTouchesBegan(&touch);
                                             },
                                             [s, &touch](const Vec2& at) {
                                                 touch.moveTo(at);
                                                 s->onTouchesMoved(&touch);
                                             },
                                             [s, &touch](const Vec2&) { s->onTouchesEnded(&touch); },
                                             [&director](double seconds) {
                                                 for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5);
                                                      ++i)
                                                     director.stepFrame(1.0 / 60);
                                             }});
    if (!player.cut() || !player.style() || !player.waitStage(2)) bench.scene = nullptr;
    return bench;
}

void endStyling(StyleBench& bench) {
    engine::Director::reset();
    bench.context.reset();
}

// One spray move of about 60 units: the canvas erased under its 60 stamps and
// the 63 drops tested against the probe (all counted already, so the colour
// never completes and every move does the same work).
void BM_SprayMove(benchmark::State& state) {
    StyleBench bench = openStyling();
    if (!bench.scene) {
        state.SkipWithError("no EGL display");
        return;
    }
    salon::HairStyle* s = bench.scene;
    engine::Touch touch(0, worldOf(s->tool(4)));
    s->onTouchesBegan(&touch);
    const Vec2 a = s->hairLayer()->convertToWorldSpace({280, 760});
    const Vec2 b = s->hairLayer()->convertToWorldSpace({340, 760});
    long moves = 0, stamps = 0;
    s->waterDrops().setAll(0, 10);
    for (auto _ : state) {
        touch.moveTo(moves % 2 ? a : b);
        s->onTouchesMoved(&touch);
        stamps += s->lastStampCount();
        ++moves;
    }
    state.SetItemsProcessed(moves);
    state.counters["stamps_per_move"] = moves ? static_cast<double>(stamps) / static_cast<double>(moves) : 0;
    endStyling(bench);
}
BENCHMARK(BM_SprayMove)->Unit(benchmark::kMicrosecond);

// The photo: the hair, its colour and the pins drawn into a 900 x 1400
// picture, read back, encoded as PNG and written.
void BM_PhotoChapture(benchmark::State& state) {
    StyleBench bench = openStyling();
    if (!bench.scene) {
        state.SkipWithError("no EGL display");
        return;
    }
    long photos = 0;
    for (auto _ : state) {
        if (!bench.scene->PhotoChapture()) state.SkipWithError("the photo was not written");
        ++photos;
    }
    state.SetItemsProcessed(photos);
    endStyling(bench);
}
BENCHMARK(BM_PhotoChapture)->Unit(benchmark::kMillisecond);

} // namespace
