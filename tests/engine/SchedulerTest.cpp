/*
 * Steps a scheduler in frames of a sixtieth of a second and checks in which frames its callbacks
 * run. Most tests use a bare scheduler with plain ints as targets: only the address of the int
 * matters, as the key that identifies an entry together with its name. They cover timers, updates
 * run in each frame, and changes made to the schedule from inside a callback. The last two tests
 * go through nodes and the director, where pausing and unscheduling are done one level up.
 */
#include "engine/scene/Scheduler.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/SceneTest.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A quarter of a second is 15 of these frames and half a second is 30; the expected counts below
// rest on that.
constexpr double kFrame = 1.0 / 60.0;

TEST(Scheduler, TimerDoesNotDriftOverAMinute) {
    Scheduler s;
    int fired = 0;
    int target = 0;
    s.schedule([&](float) { ++fired; }, &target, 0.6f, Scheduler::kRepeatForever, 0, false, "tick");
    // 3600 frames are 60 s, and 60 / 0.6 = 100 firings, 36 frames apart. A timer that came one
    // frame late each time would need 37 frames and reach only 97.
    for (int i = 0; i < 3600; ++i)
        s.update(kFrame);
    EXPECT_EQ(fired, 100);
}

TEST(Scheduler, FiringFramesForIntervalsDelaysAndRepeats) {
    struct Case {
        const char* name;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<int> frames; // 1-based frames in which the timer fires
    };
    // The repeat value counts the firings after the first, so 2 gives three. A delay takes the
    // place of the first interval: 1.0 s is frame 60, then one firing every 30 frames. With 0.005
    // s, the first frame of 16.7 ms covers three intervals and leaves 1.7 ms over; two frames
    // cover 33.3 ms, or six intervals, where a repeat of 5 ends the timer.
    const Case cases[] = {
        {"every half second", 0.5f, 2, 0, {30, 60, 90}},
        {"first after a delay, then by interval", 0.5f, 2, 1.0f, {60, 90, 120}},
        {"once after a delay", 0.25f, 0, 0.25f, {15}},
        {"every frame, three times", 0, 2, 0, {1, 2, 3}},
        {"every frame after a delay", 0, 1, 0.1f, {6, 7}},
        // A frame longer than the interval fires as often as the time covers.
        {"interval below a frame", 0.005f, 5, 0, {1, 1, 1, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler s;
        std::vector<int> frames;
        int frame = 0, target = 0;
        s.schedule([&](float) { frames.push_back(frame); }, &target, c.interval, c.repeat, c.delay, false,
                   "t");
        // The callback reads this variable by reference to learn its frame. 200 frames go well
        // past the last expected firing at 120, so a timer that ran on would show.
        for (frame = 1; frame <= 200; ++frame)
            s.update(kFrame);
        EXPECT_EQ(frames, c.frames);
        EXPECT_FALSE(s.isScheduled("t", &target)) << "finished timers are removed";
    }
}

TEST(Scheduler, UpdatesRunByPriorityBeforeTimers) {
    Scheduler s;
    std::string order;
    int a = 0, b = 0, c = 0;
    s.schedule([&](float) { order += 't'; }, &a, 0, Scheduler::kRepeatForever, 0, false, "timer");
    s.scheduleUpdate(&a, 5, false, [&](float) { order += 'a'; });
    s.scheduleUpdate(&b, -1, false, [&](float) { order += 'b'; });
    s.scheduleUpdate(&c, 5, false, [&](float) { order += 'c'; });
    s.update(kFrame);
    // The smallest priority runs first and equal ones in the order they were added. The timer
    // comes last although it was scheduled before them.
    EXPECT_EQ(order, "bact");
}

TEST(Scheduler, CallbacksMayChangeTheScheduleMidStep) {
    Scheduler s;
    int a = 0, b = 0, c = 0;
    std::vector<std::string> log;
    // a removes b (due later in the same frame) and adds c; c first runs in
    // the next frame; b never runs again.
    s.schedule(
        [&](float) {
            log.push_back("a");
            s.unschedule("b", &b);
            s.schedule([&](float) { log.push_back("c"); }, &c, 0, Scheduler::kRepeatForever, 0, false, "c");
            // The priority of -10 does not bring it into the current frame; it decides only that
            // cu runs before the timer c in the next one.
            s.scheduleUpdate(&c, -10, false, [&](float) { log.push_back("cu"); });
            s.unschedule("a", &a);
        },
        &a, 0, Scheduler::kRepeatForever, 0, false, "a");
    s.schedule([&](float) { log.push_back("b"); }, &b, 0, Scheduler::kRepeatForever, 0, false, "b");
    s.update(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    s.update(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "cu", "c"}));
    // a and b are gone, which leaves the timer and the update of c.
    EXPECT_EQ(s.entryCount(), 2u);
}

TEST(Scheduler, RescheduleFromOwnCallbackAndUnscheduleAll) {
    Scheduler s;
    int target = 0, fired = 0;
    // The callback replaces its own entry while it runs; the replacement
    // keeps the time gathered so far.
    std::function<void(float)> cb = [&](float) {
        ++fired;
        s.schedule(cb, &target, 0.1f, Scheduler::kRepeatForever, 0, false, "self");
    };
    s.schedule(cb, &target, 0.1f, Scheduler::kRepeatForever, 0, false, "self");
    for (int i = 0; i < 60; ++i)
        s.update(kFrame);
    EXPECT_EQ(fired, 10);
    // Removes all entries, its own included, while it is still running.
    s.schedule([&](float) { s.unscheduleAll(); }, &target, 0, Scheduler::kRepeatForever, 0, false, "kill");
    s.update(kFrame);
    EXPECT_EQ(s.entryCount(), 0u);
}

TEST(Scheduler, PausedTargetsKeepTheirTime) {
    Scheduler s;
    int target = 0, fired = 0;
    s.schedule([&](float) { ++fired; }, &target, 0.5f, Scheduler::kRepeatForever, 0, false, "t");
    for (int i = 0; i < 20; ++i)
        s.update(kFrame);
    s.pauseTarget(&target);
    EXPECT_TRUE(s.isTargetPaused(&target));
    // If paused time counted, these 100 frames would cover three intervals of 30 frames.
    for (int i = 0; i < 100; ++i)
        s.update(kFrame);
    EXPECT_EQ(fired, 0);
    s.resumeTarget(&target);
    for (int i = 0; i < 10; ++i)
        s.update(kFrame);
    EXPECT_EQ(fired, 1) << "fires after 20 + 10 running frames";
}

class NodeScheduleTest : public test::SceneTest {};

TEST_F(NodeScheduleTest, OnceUpdateAndUnschedule) {
    auto scene = Scene::create();
    director().runWithScene(scene);

    struct Counter : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    RefPtr<Counter> node(new Counter(), adoptRef);
    scene->addChild(node);
    node->scheduleUpdate();
    int once = 0, every = 0;
    node->scheduleOnce([&](float) { ++once; }, 0.5f, "once");
    node->schedule([&](float) { ++every; }, 0.25f, "every");
    advance(1.0);
    // One second is 60 frames: 60 updates, one firing at 0.5 s, and 60 / 15 = 4 firings at 0.25 s.
    EXPECT_EQ(node->updates, 60);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(every, 4);
    node->unschedule("every");
    node->unscheduleUpdate();
    advance(1.0);
    EXPECT_EQ(node->updates, 60);
    EXPECT_EQ(every, 4);
}

TEST_F(NodeScheduleTest, DirectorPauseStopsTimersUntilResumed) {
    auto scene = Scene::create();
    director().runWithScene(scene);
    int fired = 0;
    scene->schedule([&](float) { ++fired; }, 0.5f, "t");
    advance(0.25);
    director().pause();
    // Ten seconds would bring 20 firings if time went on. The quarter seconds before the pause and
    // after the resume add up to the one interval that fires.
    advance(10);
    EXPECT_EQ(fired, 0);
    director().resume();
    advance(0.25);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(countTrace("director"), 2u);
    EXPECT_NE(findTrace("director", "event", "pause"), nullptr);
    EXPECT_NE(findTrace("director", "event", "resume"), nullptr);
}

} // namespace
} // namespace engine
