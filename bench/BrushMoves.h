// A held finger moved back and forth between two points, one move an
// iteration, for the brush benchmarks of the painting scenes. Reports the
// moves as items and the stamps each drew (the scene's lastStampCount()).
#pragma once

#include "engine/base/Geometry.h"
#include "engine/input/Touch.h"

#include <benchmark/benchmark.h>

template <class Scene>
void strokeBackAndForth(benchmark::State& state, Scene& scene, engine::Touch& touch, const engine::Vec2& a,
                        const engine::Vec2& b) {
    long moves = 0, stamps = 0;
    for (auto _ : state) {
        touch.moveTo(moves % 2 ? a : b);
        scene.onTouchesMoved(&touch);
        stamps += scene.lastStampCount();
        ++moves;
    }
    state.SetItemsProcessed(moves);
    state.counters["stamps_per_move"] = moves ? static_cast<double>(stamps) / static_cast<double>(moves) : 0;
}
