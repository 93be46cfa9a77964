// Costs of the engine core's per-frame work: stepping running actions,
// updating the transforms of a large tree, and dispatching one touch.
#include "engine/actions/Actions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;

constexpr double kFrame = 1.0 / 60.0;

// Resets the director first, so that each benchmark sets up its own scene on a new start. Callers
// keep the returned reference and drop it before their final reset.
RefPtr<Scene> runFreshScene() {
    Director::reset();
    auto scene = Scene::create();
    Director::instance().runWithScene(scene);
    return scene;
}

// 10,000 nodes each running a move that never ends; one iteration is one
// frame's action step.
void BM_StepRunningActions(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto scene = runFreshScene();
    for (int i = 0; i < count; ++i) {
        auto node = Node::create();
        scene->addChild(node);
        // Odd nodes get a move and even ones an endless rotation, so both kinds of action are
        // measured. The move lasts 1e6 seconds, or 60 million steps of 1/60, so it does not finish
        // and shrink the load during a run.
        if (i % 2)
            node->runAction(MoveBy::create(1e6f, {100, 50}));
        else
            node->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
    }
    ActionManager& actions = Director::instance().getActionManager();
    // Calls the action manager directly, which keeps visiting and drawing out of the timing.
    for (auto _ : state)
        actions.update(kFrame);
    state.SetItemsProcessed(state.iterations() * count);
    // The inverted rate is time / (iterations * count * 1e-9), which is nanoseconds per action:
    // 10,000 actions stepped in 50 microseconds give 5.
    state.counters["ns/action"] =
        benchmark::Counter(static_cast<double>(count) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    scene.reset();
    Director::reset();
}
BENCHMARK(BM_StepRunningActions)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A tree of 100 groups of 99 children (10,000 nodes with the root); every
// node moves, then the tree is visited, which recomputes every local and world
// transform.
void BM_TransformUpdate(benchmark::State& state) {
    auto scene = runFreshScene();
    std::vector<Node*> nodes;
    for (int g = 0; g < 100; ++g) {
        auto group = Node::create();
        group->setRotation(static_cast<float>(g));
        group->setScale(1.01f);
        scene->addChild(group);
        nodes.push_back(group.get());
        for (int c = 0; c < 99; ++c) {
            auto child = Node::create();
            child->setContentSize({10, 10});
            child->setAnchorPoint({0.5f, 0.5f});
            // Draw orders 0, 1 and 2 alternate among the siblings, so the order of adding differs
            // from the order of drawing.
            group->addChild(child, c % 3);
            nodes.push_back(child.get());
        }
    }
    // The null renderer leaves the processor's share of a visit to be timed, without a graphics
    // context.
    auto renderer = Renderer::createNull();
    float x = 0;
    for (auto _ : state) {
        // A new x on each pass gives every node a changed position, so no transform from the pass
        // before is still valid.
        x += 1;
        for (Node* n : nodes)
            n->setPosition(x, 1);
        renderer->beginFrame({1080, 1920});
        scene->visit(*renderer, AffineTransform::identity());
        renderer->endFrame();
        benchmark::ClobberMemory();
    }
    // The list holds 100 groups and 9,900 children, and the scene itself brings the count to
    // 10,001.
    const double perIteration = static_cast<double>(nodes.size() + 1);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(perIteration));
    state.counters["ns/node"] = benchmark::Counter(
        perIteration * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    scene.reset();
    Director::reset();
}
BENCHMARK(BM_TransformUpdate)->Unit(benchmark::kMicrosecond);

// One touch (began and ended) offered to 200 scene-graph listeners, none of
// which claims, so every one of them hears it.
void BM_TouchThroughListeners(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto scene = runFreshScene();
    EventDispatcher& events = Director::instance().getEventDispatcher();
    int heard = 0;
    for (int i = 0; i < count; ++i) {
        auto node = Node::create();
        node->setContentSize({50, 50});
        // Lays the nodes out in rows of 20, 50 units apart: node 45 lands in column 5 of row 2, at
        // (250, 100).
        node->setPosition(static_cast<float>(i % 20) * 50, static_cast<float>(i / 20) * 50);
        scene->addChild(node, i % 7);
        auto listener = EventListenerTouchOneByOne::create();
        // The bare pointer stays valid during the loop because the scene holds the node until
        // scene.reset() below.
        Node* raw = node.get();
        listener->onTouchBegan = [raw, &heard](Touch* t, Event*) {
            // Does the hit test a real listener would do. The sum counts hits, not calls, and its
            // use after the loop keeps the compiler from dropping the test.
            heard += raw->containsPoint(raw->getParent()->convertTouchToNodeSpace(t));
            return false;
        };
        events.addEventListenerWithSceneGraphPriority(listener, raw);
    }
    for (auto _ : state) {
        // Began and ended go out as a pair, so no touch stays open between iterations and the pair
        // counts as one item.
        events.dispatchTouchBegan(0, {125, 125});
        events.dispatchTouchEnded(0, {125, 125});
    }
    benchmark::DoNotOptimize(heard);
    state.SetItemsProcessed(state.iterations());
    state.counters["us/touch"] =
        benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    scene.reset();
    Director::reset();
}
BENCHMARK(BM_TouchThroughListeners)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
