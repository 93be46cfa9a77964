/*
 * Drives the Director frame by frame and checks what a host and a game can observe. The SceneTest
 * fixture supplies the director, the stepping and tapping helpers and the recorded trace; tests
 * build scenes with timers, actions and touch listeners, run frames, then read back logs, counters
 * or trace records. The first tests cover the mapping between window pixels and design
 * coordinates, the middle ones scene changes and the order of work inside a frame, the last ones
 * stopping, pausing, ending and cleaning up. A scene passed to replaceScene() takes over inside a
 * frame, so tests step before looking for it.
 */
#include "engine/scene/Director.h"
#include "engine/actions/Actions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "tests/support/SceneTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

class DirectorTest : public test::SceneTest {};

TEST_F(DirectorTest, DesignResolutionPolicies) {
    struct Case {
        const char* name;
        Size frame;
        ResolutionPolicy policy;
        Size visible;
        Vec2 origin;
        float scaleX, scaleY;
    };
    // Window height over design height, about 1.690 and 1.803. The matching width ratios are 1080
    // / 640 = 1.6875 and 1536 / 640 = 2.4.
    const float tall = 1920.0f / 1136, padScale = 2048.0f / 1136;
    // The fixed policies take the scale from one axis and round the other visible side up: 1920 /
    // 1.6875 = 1137.8 becomes 1138, and 2048 / 2.4 = 853.3 becomes 854. NO_BORDER takes the larger
    // scale and does not round: 853.3 of the 1136 units show, so the origin moves up by (1136 -
    // 853.3) / 2 = 141.3. SHOW_ALL takes the smaller scale and keeps the whole design visible.
    const Case cases[] = {
        {"exact fit stretches",
         {1080, 1920},
         ResolutionPolicy::EXACT_FIT,
         {640, 1136},
         {0, 0},
         1.6875f,
         tall},
        {"fixed width grows the height",
         {1080, 1920},
         ResolutionPolicy::FIXED_WIDTH,
         {640, 1138},
         {0, 0},
         1.6875f,
         1.6875f},
        {"fixed height on a 9:16 window",
         {1080, 1920},
         ResolutionPolicy::FIXED_HEIGHT,
         {639, 1136},
         {0, 0},
         tall,
         tall},
        {"fixed width on a 3:4 window",
         {1536, 2048},
         ResolutionPolicy::FIXED_WIDTH,
         {640, 854},
         {0, 0},
         2.4f,
         2.4f},
        {"fixed height on a 3:4 window",
         {1536, 2048},
         ResolutionPolicy::FIXED_HEIGHT,
         {852, 1136},
         {0, 0},
         padScale,
         padScale},
        {"no border crops top and bottom",
         {1536, 2048},
         ResolutionPolicy::NO_BORDER,
         {640, 2048 / 2.4f},
         {0, (1136 - 2048 / 2.4f) / 2},
         2.4f,
         2.4f},
        {"show all letterboxes",
         {1536, 2048},
         ResolutionPolicy::SHOW_ALL,
         {640, 1136},
         {0, 0},
         padScale,
         padScale},
        {"design size equal to the window",
         {640, 1136},
         ResolutionPolicy::FIXED_WIDTH,
         {640, 1136},
         {0, 0},
         1,
         1},
    };
    // One director serves all the cases, so each also shows that nothing lingers from the policy
    // before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director().setFrameSize(c.frame);
        director().setDesignResolutionSize(640, 1136, c.policy);
        Size visible = director().getVisibleSize();
        Vec2 origin = director().getVisibleOrigin();
        EXPECT_NEAR(visible.width, c.visible.width, 1e-2);
        EXPECT_NEAR(visible.height, c.visible.height, 1e-2);
        EXPECT_NEAR(origin.x, c.origin.x, 1e-2);
        EXPECT_NEAR(origin.y, c.origin.y, 1e-2);
        EXPECT_NEAR(director().getScaleX(), c.scaleX, 1e-4);
        EXPECT_NEAR(director().getScaleY(), c.scaleY, 1e-4);
    }
}

// Window y runs down from the top and engine y runs up from the bottom, so the window's top left
// corner lands at the design's full height under EXACT_FIT.
TEST_F(DirectorTest, ConvertToGLFlipsAndScalesWindowPixels) {
    struct Case {
        const char* name;
        ResolutionPolicy policy;
        Vec2 window, engine;
    };
    // 1536 x 2048 window, 640 x 1136 design.
    const float showAllLeft = (1536 - 640 * 2048.0f / 1136) / 2;
    // SHOW_ALL draws 640 * 1.803 = 1153.8 pixels across, leaving bars of about 191.1 on each side.
    // A touch at window x 0 therefore maps to -191.1 / 1.803, about -106: points in the bars are
    // not clamped. Under FIXED_WIDTH the 854 units need 2049.6 pixels, 1.6 more than the window
    // has; half of that is lost at the bottom, so the lowest visible y is 0.8 / 2.4, about 0.33.
    const Case cases[] = {
        {"exact fit, top left", ResolutionPolicy::EXACT_FIT, {0, 0}, {0, 1136}},
        {"exact fit, bottom right", ResolutionPolicy::EXACT_FIT, {1536, 2048}, {640, 0}},
        {"exact fit, centre", ResolutionPolicy::EXACT_FIT, {768, 1024}, {320, 568}},
        {"show all, left edge of the picture", ResolutionPolicy::SHOW_ALL, {showAllLeft, 2048}, {0, 0}},
        {"show all, left of the picture",
         ResolutionPolicy::SHOW_ALL,
         {0, 1024},
         {-showAllLeft * 1136 / 2048, 568}},
        {"no border, window top", ResolutionPolicy::NO_BORDER, {0, 0}, {0, 568 + 1024 / 2.4f}},
        // The design height rounds up to 854, a little more than the window shows.
        {"fixed width, window bottom",
         ResolutionPolicy::FIXED_WIDTH,
         {1536, 2048},
         {640, (854 * 2.4f - 2048) / 2 / 2.4f}},
    };
    director().setFrameSize({1536, 2048});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director().setDesignResolutionSize(640, 1136, c.policy);
        Vec2 gl = director().convertToGL(c.window);
        EXPECT_NEAR(gl.x, c.engine.x, 1e-2);
        EXPECT_NEAR(gl.y, c.engine.y, 1e-2);
        // convertToUI() must undo convertToGL() under every policy, bars and cropping included.
        Vec2 back = director().convertToUI(gl);
        EXPECT_NEAR(back.x, c.window.x, 1e-2);
        EXPECT_NEAR(back.y, c.window.y, 1e-2);
    }
}

// A layer whose class name the trace reports.
class MenuLayer : public Layer {};

TEST_F(DirectorTest, SceneChangesAreTracedAndHooked) {
    std::vector<Scene*> hooked;
    // The hook sees each scene that really starts, the first one included. The scale it sets is
    // checked later to show that its changes to the scene stick.
    director().setSceneReplaceHook([&](Scene* s) {
        hooked.push_back(s);
        s->setScale(0.9f);
    });
    auto named = Scene::create();
    named->setName("Loding_Screen");
    director().runWithScene(named);
    auto byLayer = Scene::create();
    byLayer->addChild(createNode<MenuLayer>());
    auto dropped = Scene::create();
    // Overridden by the next request before any frame runs, so this scene must reach neither the
    // trace nor the hook.
    director().replaceScene(dropped);
    director().replaceScene(byLayer);
    step();
    auto scenes = traceOf("scene");
    ASSERT_EQ(scenes.size(), 2u) << "the last request of a frame wins";
    // A scene with a name is traced under it; one without falls back to the class of the layer it
    // holds.
    EXPECT_EQ(scenes[0].get("name"), "Loding_Screen");
    EXPECT_EQ(scenes[1].get("name"), "MenuLayer");
    EXPECT_EQ(hooked, (std::vector<Scene*>{named.get(), byLayer.get()}));
    EXPECT_FLOAT_EQ(byLayer->getScale(), 0.9f);
    EXPECT_EQ(runningScene(), byLayer.get());
    EXPECT_FALSE(named->isRunning());
}

// Logs when it is drawn.
class DrawLogNode : public Node {
public:
    // The log is borrowed, so it must outlive every frame that can draw this node.
    explicit DrawLogNode(std::vector<std::string>* log, std::string name) : log_(log) {
        setName(std::move(name));
    }
    void draw(Renderer&, const AffineTransform&) override { log_->push_back("draw " + getName()); }

private:
    std::vector<std::string>* log_;
};

TEST_F(DirectorTest, OneFrameRunsInputTimersActionsReplacementThenDrawing) {
    std::vector<std::string> log;
    auto scene = Scene::create();
    scene->addChild(createNode<DrawLogNode>(&log, "old"));
    director().runWithScene(scene);
    auto next = Scene::create();
    next->addChild(createNode<DrawLogNode>(&log, "new"));

    scene->runAction(RepeatForever::create(CallFunc::create([&] { log.push_back("action"); })));
    scene->schedule(
        [&](float) {
            log.push_back("timer");
            // The counter already reads 2 while the second frame's timers run. The swap waits
            // until that frame's actions are done but comes before drawing, so the old scene's
            // action still runs and the new scene is the one drawn.
            if (director().getTotalFrames() == 2) director().replaceScene(next);
        },
        "t");
    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) { return log.push_back("touch"), true; };
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene.get());
    // Queued between frames, delivered first in the next one.
    director().getEventDispatcher().queue(TouchBegan{0, {10, 10}});
    // queue() only stores the touch; no listener runs until the next step.
    EXPECT_TRUE(log.empty());
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"touch", "timer", "action", "draw old"}));
    log.clear();
    step();
    // No touch this time: the queued one was used up by the first frame.
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "action", "draw new"}));
}

TEST_F(DirectorTest, FramesWithoutDrawingStillRunTheGameAndDrawOnRequest) {
    std::vector<std::string> log;
    auto scene = Scene::create();
    scene->addChild(createNode<DrawLogNode>(&log, "scene"));
    scene->schedule([&](float) { log.push_back("timer"); }, "t");
    director().runWithScene(scene);
    director().setDrawsEveryFrame(false);
    step(3);
    // An exact match, so a single stray draw among the three frames would fail.
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "timer", "timer"}));
    director().drawFrame();
    EXPECT_EQ(log.back(), "draw scene");
    director().setDrawsEveryFrame(true);
    log.clear();
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "draw scene"}));
}

TEST_F(DirectorTest, GarbageFromTheHostIsIgnored) {
    director().runWithScene(Scene::create());
    // Both calls are refused whole, leaving the earlier 1080 x 1920 in force for the frame and the
    // visible size.
    director().setFrameSize({0, -5});
    director().setDesignResolutionSize(0, 1136, ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(director().getFrameSize(), Size(1080, 1920));
    EXPECT_EQ(director().getVisibleSize(), Size(1080, 1920));
    // The negative and NaN steps add nothing to game time, leaving just the one valid sixtieth. A
    // NaN let into the total would spoil every later sum.
    for (double dt : {-1.0, std::nan(""), 1.0 / 60})
        director().stepFrame(dt);
    EXPECT_NEAR(director().getTotalTime(), 1.0 / 60, 1e-12);
    director().setAnimationInterval(0);
    EXPECT_DOUBLE_EQ(director().getAnimationInterval(), 1.0 / 60);
}

TEST_F(DirectorTest, GameTimeStampsTheTrace) {
    director().runWithScene(Scene::create());
    advance(2.5);
    // Called for the trace record it leaves, whose time must be game time: 2.5 seconds, or 150
    // frames at 60 a second.
    director().pause();
    EXPECT_NEAR(director().getTotalTime(), 2.5, 1e-9);
    ASSERT_NE(lastTrace("director"), nullptr);
    EXPECT_NEAR(lastTrace("director")->t, 2.5, 1e-9);
    EXPECT_EQ(director().getTotalFrames(), 150u);
}

TEST_F(DirectorTest, StoppedAnimationFreezesTheFrameLoop) {
    auto scene = Scene::create();
    director().runWithScene(scene);
    int fired = 0;
    scene->schedule([&](float) { ++fired; }, "tick");
    director().stopAnimation();
    // Time passes for the host, but neither timers nor the frame counter move while stopped.
    advance(1);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(director().getTotalFrames(), 0u);
    director().startAnimation();
    advance(1);
    // A timer scheduled without an interval fires once a frame, and the stopped second is not made
    // up afterwards.
    EXPECT_EQ(fired, 60);
    std::vector<std::string> events;
    for (const auto& r : traceOf("director"))
        events.push_back(r.get("event"));
    EXPECT_EQ(events, (std::vector<std::string>{"stop", "start"}));
}

TEST_F(DirectorTest, PausedDirectorStillDeliversInput) {
    auto scene = Scene::create();
    director().runWithScene(scene);
    int touches = 0;
    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) { return ++touches, true; };
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene.get());
    director().pause();
    // Pausing must not cut off touches, or a game could not be resumed by a tap.
    tap({10, 10});
    EXPECT_EQ(touches, 1);
}

TEST_F(DirectorTest, EndExitsTheSceneAndStopsTheLoop) {
    auto scene = Scene::create();
    director().runWithScene(scene);
    director().end();
    EXPECT_TRUE(director().isEnded());
    // isEnded() turns true at once, while the scene's exit is checked after one more step. The
    // local handle keeps the scene alive so it can still be asked whether it runs.
    step();
    EXPECT_EQ(runningScene(), nullptr);
    EXPECT_FALSE(scene->isRunning());
    ASSERT_NE(lastTrace("director"), nullptr);
    EXPECT_EQ(lastTrace("director")->get("event"), "end");
}

TEST_F(DirectorTest, ReplacedSceneLeavesNoObjectBehind) {
    director().runWithScene(Scene::create());
    step();
    // Counted with one empty scene running, the same state the test ends in, so the two counts can
    // be compared directly.
    std::int64_t baseline = Ref::liveCount();
    {
        auto scene = Scene::create();
        auto layer = Layer::create();
        scene->addChild(layer);
        // Captured by reference in listeners that stay registered until the step after this block,
        // so no tap may be sent between the two.
        int taps = 0;
        for (int i = 0; i < 20; ++i) {
            auto node = Node::create();
            node->setContentSize({30, 30});
            node->setPosition(40.0f * i, 100);
            layer->addChild(node, i % 3);
            // The callbacks take a raw pointer because a strong handle, held by the node's own
            // actions and timers, could keep the node alive after its scene is gone.
            Node* raw = node.get();
            node->runAction(RepeatForever::create(Sequence::create(
                MoveBy::create(0.3f, {0, 20}), EaseBackOut::create(MoveBy::create(0.2f, {0, -20})),
                CallFunc::create([raw] { raw->setRotation(raw->getRotation() + 1); }))));
            // The cast wraps 0 round to 255, so the fade can go on for as long as the test runs.
            node->schedule(
                [raw](float) { raw->setOpacity(static_cast<std::uint8_t>(raw->getOpacity() - 1)); }, 0.1f,
                "fade");
            node->scheduleOnce([raw](float) { raw->runAction(Blink::create(1, 3)); }, 2, "blink");
            auto listener = EventListenerTouchOneByOne::create();
            listener->onTouchBegan = [raw, &taps](Touch* t, Event*) {
                if (!raw->containsPoint(raw->getParent()->convertTouchToNodeSpace(t))) return false;
                ++taps;
                raw->runAction(Sequence::create(ScaleTo::create(0.1f, 1.2f), ScaleTo::create(0.1f, 1.0f)));
                return true;
            };
            director().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, raw);
        }
        director().replaceScene(scene);
        step();
        // Ten taps at x = 15, 55 and so on up to 375, each 15 units right of and above a node's
        // position. The 58 steps after each add up to over nine seconds at 60 frames a second, so
        // the two-second blink fires too.
        for (int frame = 0; frame < 600; frame += 60) {
            tap({40.0f * static_cast<float>(frame / 60) + 15, 115});
            step(58);
        }
        EXPECT_GT(taps, 0);
        director().replaceScene(Scene::create());
    }
    // Carries out the last replacement, after the block has dropped the test's own handles.
    // Anything still alive now is held by the engine.
    step();
    EXPECT_EQ(Ref::liveCount(), baseline);
    EXPECT_EQ(director().getActionManager().getNumberOfRunningActions(), 0u);
    EXPECT_EQ(director().getScheduler().entryCount(), 0u);
    EXPECT_EQ(director().getEventDispatcher().listenerCount(), 0u);
}

TEST_F(DirectorTest, ResetDropsEverything) {
    auto scene = Scene::create();
    director().runWithScene(scene);
    scene->runAction(RepeatForever::create(DelayTime::create(1)));
    scene->schedule([](float) {}, "x");
    Director::reset();
    EXPECT_EQ(Director::instance().getRunningScene(), nullptr);
    EXPECT_FALSE(scene->isRunning());
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);
    // The one reference left is the test's own handle, so the reset has let go of the scene
    // everywhere, its endless action and its timer included.
    EXPECT_EQ(scene->referenceCount(), 1u);
}

} // namespace
} // namespace engine
