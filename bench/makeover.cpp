// CPU time of the item scenes' busiest moments on the null renderer: one
// frame of a finger swiping the makeup's category strip (the move and the
// frame drawn), bringing in a side-panel list of ten items (the entry and its
// first frame), and a 300-unit move of the nail brush stamping into its canvas.
#include "app/GameState.h"
#include "bench/BrushMoves.h"
#include "makeover/MakeupView.h"
#include "makeover/NailView.h"

#include "engine/base/FileUtils.h"
#include "engine/input/Touch.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

namespace {

using engine::Vec2;

void frames(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
        engine::Director::instance().stepFrame(1.0 / 60);
}

// A scene of type T on the portrait design frame, past its opening lock and
// the strip's slide.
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
    frames(3.5);
    return dynamic_cast<T*>(scene->getChildren().front().get());
}

Vec2 worldOf(const engine::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

void tap(salon::ItemScene& scene, const Vec2& at) {
    engine::Touch touch(0, at);
    scene.onTouchesBegan(&touch);
    scene.onTouchesEnded(&touch);
}

// Makes category c (its icon on the first page) current, its list in.
void chooseOnFirstPage(salon::ItemScene& scene, int c) {
    tap(scene, worldOf(scene.strip().icon(c)));
    frames(3.0);
}

void BM_StripSwipeFrame(benchmark::State& state) {
    salon::MakeupView* makeup = openScene<salon::MakeupView>();
    const Vec2 start = worldOf(makeup->strip().hitArea());
    engine::Touch touch(0, start);
    makeup->onTouchesBegan(&touch);
    long moves = 0;
    for (auto _ : state) {
        touch.moveTo(start + Vec2(moves % 2 ? 0.0f : -40.0f, 0));
        makeup->onTouchesMoved(&touch);
        engine::Director::instance().stepFrame(1.0 / 60);
        ++moves;
    }
    state.SetItemsProcessed(moves);
    engine::Director::reset();
}
BENCHMARK(BM_StripSwipeFrame);

void BM_SidePanelEntryTenItems(benchmark::State& state) {
    salon::MakeupView* makeup = openScene<salon::MakeupView>();
    chooseOnFirstPage(*makeup, 1);
    long entries = 0;
    for (auto _ : state) {
        makeup->ThumbEnteryEffect();
        engine::Director::instance().stepFrame(1.0 / 60);
        ++entries;
    }
    state.SetItemsProcessed(entries);
    state.counters["items"] = makeup->lists().count(1);
    engine::Director::reset();
}
BENCHMARK(BM_SidePanelEntryTenItems);

void BM_NailPaintMove300(benchmark::State& state) {
    salon::NailView* nails = openScene<salon::NailView>();
    chooseOnFirstPage(*nails, 2);
    tap(*nails, worldOf(nails->lists().thumbnail(2, 1)));
    frames(1.0);
    const Vec2 a = nails->gameLayer()->convertToWorldSpace({100, 900});
    const Vec2 b = nails->gameLayer()->convertToWorldSpace({400, 900});
    engine::Touch touch(0, a);
    nails->onTouchesBegan(&touch);
    strokeBackAndForth(state, *nails, touch, a, b);
    engine::Director::reset();
}
BENCHMARK(BM_NailPaintMove300);

} // namespace
