/*
 * Tests timed actions by running them on nodes in a live scene and stepping the director frame by
 * frame. At 60 frames a second a duration becomes a frame count, so tests can say on which frame a
 * callback falls or where a node stands halfway. The first tests cover composition and repeats,
 * the next easing and property changes, and the last what happens when actions remove nodes, stop
 * themselves, start others or are paused. The fixture's scene, node and director are shared by the
 * tests that use it.
 */
#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/SceneTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// A node that logs the animation frames it is asked to show.
class FrameLogNode : public Node {
public:
    void showAnimationFrame(const std::string& file) override { frames.push_back(file); }
    std::vector<std::string> frames;
};

class ActionTest : public test::SceneTest {
protected:
    // The base set-up comes first because the director is used right after it. The node is put
    // into the running scene so that its actions are stepped.
    void SetUp() override {
        SceneTest::SetUp();
        scene_ = Scene::create();
        director().runWithScene(scene_);
        node_ = Node::create();
        scene_->addChild(node_);
    }

    // Tests compare these numbers as absolute values, counted from the start of the test. A step
    // added to the set-up would shift each expected frame.
    std::uint64_t frame() { return director().getTotalFrames(); }

    RefPtr<Scene> scene_;
    RefPtr<Node> node_;
};

TEST_F(ActionTest, SequenceOfDelaysAndCallbacksLandsOnItsFrames) {
    std::vector<std::uint64_t> frames;
    // The callback reads the frame number when it fires, not when the action is built, so the list
    // holds the frames on which the sequence really got there.
    auto mark = [&] { return CallFunc::create([&] { frames.push_back(frame()); }); };
    node_->runAction(Sequence::create(DelayTime::create(0.5f), mark(), DelayTime::create(0.25f), mark(),
                                      mark(), DelayTime::create(1.0f / 3), mark(), DelayTime::create(10.0f),
                                      mark()));
    advance(12);
    // Started before frame 1: due at 0.5 s, 0.75 s (twice), 1.0833 s, 11.0833 s.
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{30, 45, 45, 65, 665}));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0);
}

TEST_F(ActionTest, SpawnLastsAsLongAsItsLongestChild) {
    node_->runAction(Spawn::create(MoveBy::create(1.0f, {120, 0}), ScaleTo::create(0.5f, 2.0f)));
    advance(0.5);
    EXPECT_FLOAT_EQ(node_->getScale(), 2.0f);
    EXPECT_NEAR(node_->getPositionX(), 60, 1e-3);
    // A second is 60 frames, so 30 + 29 leaves one to go. The spawn still counts as one running
    // action, though its scale child ended at frame 30, and the next step ends it.
    step(29);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1);
    step(1);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0);
    EXPECT_EQ(node_->getPosition(), Vec2(120, 0));
}

TEST_F(ActionTest, RepeatRunsItsChildTheGivenTimes) {
    std::vector<std::uint64_t> frames;
    node_->runAction(Repeat::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { frames.push_back(frame()); })), 4));
    // Each round takes 15 frames, so the fourth ends on frame 60, well inside the two seconds. The
    // rest of the time shows that no fifth round follows.
    advance(2);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{15, 30, 45, 60}));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0);

    // An instant child repeats all at once.
    int calls = 0;
    node_->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 3));
    step();
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionTest, RepeatForeverCarriesTheRemainder) {
    int calls = 0;
    node_->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { ++calls; }))));
    // One round is 12 frames, so 60 s holds 300. If the time left over at the end of a round were
    // dropped, rounding could stretch rounds to 13 frames and the count would fall short.
    advance(60);
    EXPECT_EQ(calls, 300);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1);

    // The hop hint: a delay and a jump in place, forever; it always lands back.
    node_->stopAllActions();
    node_->setPosition(50, 50);
    node_->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.5f), JumpBy::create(1.0f, {0, 0}, 10, 2))));
    // The cycle lasts 1.5 s. At 0.75 s the jump is a quarter done, which is the middle of the
    // first of its two hops, so the node is in the air. At 1.5 s it must be back exactly, or the
    // error would grow with each cycle.
    advance(0.75);
    EXPECT_GT(node_->getPositionY(), 50);
    advance(0.75);
    EXPECT_EQ(node_->getPosition(), Vec2(50, 50));
}

TEST(Ease, CurvesStartAtZeroAndEndAtOne) {
    // The quarter points are worked out by hand from each curve's formula
    // (overshoot s = 1.70158, in-out overshoot 1.525 s, elastic period 0.3):
    // at 0, 0.5 and 1 every curve symmetric about its middle agrees, so only
    // the quarters tell a wrong overshoot or period apart.
    struct Case {
        const char* name;
        float (*f)(float);
        float quarter, mid, threeQuarters; // values at t = 0.25, 0.5, 0.75
    };
    // Two values traced: backIn(0.25) = 0.0625 * (2.70158 * 0.25 - 1.70158) = -0.0641366. The
    // in-out curve at 0.25 is half the in curve at 0.5, but with the larger overshoot: 0.5 * 0.25
    // * (3.59491 * 0.5 - 2.59491) = -0.0996818, where the plain overshoot would give -0.0438488.
    const Case cases[] = {
        {"backIn", ease::backIn, -0.0641366f, -0.0876975f, 0.1825903f},
        {"backOut", ease::backOut, 0.8174097f, 1.0876975f, 1.0641366f},
        {"backInOut", ease::backInOut, -0.0996818f, 0.5f, 1.0996818f},
        {"elasticIn", [](float t) { return ease::elasticIn(t, 0.3f); }, -0.0055243f, -0.015625f, 0.0883883f},
        {"elasticOut", [](float t) { return ease::elasticOut(t, 0.3f); }, 0.9116117f, 1.015625f, 1.0055243f},
        {"elasticInOut", [](float t) { return ease::elasticInOut(t, 0.3f); }, -0.0078125f, 0.5f, 1.0078125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ends are compared exactly, without a tolerance, because an eased action must land on
        // its target value and not beside it.
        EXPECT_EQ(c.f(0), 0.0f);
        EXPECT_EQ(c.f(1), 1.0f);
        EXPECT_NEAR(c.f(0.25f), c.quarter, 1e-5);
        EXPECT_NEAR(c.f(0.5f), c.mid, 1e-4);
        EXPECT_NEAR(c.f(0.75f), c.threeQuarters, 1e-5);
    }
    // Back eases overshoot on their side; out is in mirrored.
    EXPECT_LT(ease::backIn(0.3f), 0.0f);
    EXPECT_GT(ease::backOut(0.7f), 1.0f);
    EXPECT_NEAR(ease::backOut(0.3f), 1 - ease::backIn(0.7f), 1e-6);
}

TEST_F(ActionTest, EasedActionsLandExactlyOnTheirEnd) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. It lets
        // one loop wrap different actions in each kind of ease.
        RefPtr<FiniteTimeAction> (*make)(RefPtr<FiniteTimeAction>);
    };
    const Case cases[] = {
        {"EaseBackIn",
         [](RefPtr<FiniteTimeAction> a) -> RefPtr<FiniteTimeAction> { return EaseBackIn::create(a); }},
        {"EaseBackOut",
         [](RefPtr<FiniteTimeAction> a) -> RefPtr<FiniteTimeAction> { return EaseBackOut::create(a); }},
        {"EaseBackInOut",
         [](RefPtr<FiniteTimeAction> a) -> RefPtr<FiniteTimeAction> { return EaseBackInOut::create(a); }},
        {"EaseElasticIn",
         [](RefPtr<FiniteTimeAction> a) -> RefPtr<FiniteTimeAction> {
             return EaseElasticIn::create(a, 0.4f);
         }},
        {"EaseElasticOut",
         [](RefPtr<FiniteTimeAction> a) -> RefPtr<FiniteTimeAction> { return EaseElasticOut::create(a); }},
        {"EaseElasticInOut",
         [](RefPtr<FiniteTimeAction> a) -> RefPtr<FiniteTimeAction> { return EaseElasticInOut::create(a); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node_->setPosition(10, 10);
        node_->setScale(1);
        node_->runAction(c.make(MoveTo::create(0.5f, {300, 700})));
        // These curves leave the range 0 to 1 or turn back, so the eased sequence may be sent back
        // over the border between its two children. It must still finish at the second child's end
        // value, 0.5.
        node_->runAction(
            c.make(Sequence::create(ScaleTo::create(0.25f, 2.0f), ScaleTo::create(0.25f, 0.5f))));
        advance(0.5);
        EXPECT_EQ(node_->getNumberOfRunningActions(), 0);
        EXPECT_EQ(node_->getPosition(), Vec2(300, 700));
        EXPECT_EQ(node_->getScale(), 0.5f);
    }
}

// RotateTo turns the short way within a revolution but still spins toward a
// target beyond a full turn: a ring repeating "rotate to 720" makes one full
// turn per cycle instead of standing still.
TEST_F(ActionTest, RotateToBeyondAFullTurnSpinsOneRevolution) {
    struct Case {
        float from, to, halfway, end;
    };
    // The start angle is first brought within half a turn, then a difference above 180 degrees
    // loses one full turn. So 0 to 720 becomes 360, which is 180 at the middle, and 350 to 20 runs
    // from -10 by 30, which is 5 at the middle.
    const Case cases[] = {
        {0, 720, 180, 360},                      // a full turn
        {720, 720, 180, 360},                    // the next cycle of a repeat: 720 reads as 0
        {0, -720, -180, -360}, {350, 20, 5, 20}, // within a turn: the short way
        {0, 90, 45, 90},
    };
    for (const Case& c : cases) {
        node_->stopAllActions();
        node_->setRotation(c.from);
        node_->runAction(RotateTo::create(1.0f, c.to));
        advance(0.5);
        EXPECT_NEAR(node_->getRotation(), c.halfway, 1e-3) << c.from << " -> " << c.to;
        advance(0.5);
        EXPECT_NEAR(node_->getRotation(), c.end, 1e-3) << c.from << " -> " << c.to;
    }
}

TEST_F(ActionTest, PropertyActionsReachTheirEndValues) {
    node_->setPosition(100, 100);
    node_->setRotation(350);
    node_->setOpacity(255);
    node_->setColor(Color3B::WHITE);
    // Five actions run together, each on a different property, so none may disturb another. The
    // two sequences change over at 0.5 s, which is why opacity is 0 at the first check.
    node_->runAction(JumpTo::create(1.0f, {200, 100}, 50, 3));
    node_->runAction(RotateTo::create(1.0f, 20)); // the short way: +30 degrees
    node_->runAction(Sequence::create(FadeOut::create(0.5f), FadeTo::create(0.5f, 128)));
    node_->runAction(Sequence::create(TintTo::create(0.5f, 10, 20, 30), TintBy::create(0.5f, 100, -50, 300)));
    node_->runAction(ScaleBy::create(1.0f, 2, 3));
    advance(0.5);
    EXPECT_EQ(node_->getOpacity(), 0);
    EXPECT_NEAR(node_->getRotation(), -10 + 15, 1e-3) << "350 is -10, half way to 20";
    advance(0.5);
    EXPECT_EQ(node_->getPosition(), Vec2(200, 100));
    EXPECT_NEAR(node_->getRotation(), 20, 1e-4);
    EXPECT_EQ(node_->getOpacity(), 128);
    // The tint adds to the colour the first tint left: 10 + 100 = 110, 20 - 50 is below zero and
    // gives 0, and 30 + 300 is above the limit and gives 255.
    EXPECT_EQ(node_->getColor(), (Color3B{110, 0, 255})) << "TintBy clamps to 0..255";
    EXPECT_EQ(node_->getScaleX(), 2);
    EXPECT_EQ(node_->getScaleY(), 3);
}

TEST_F(ActionTest, ConcurrentMovesAddUp) {
    // Each move has to add its own progress to where the node is now. If each wrote its start plus
    // progress, the longer move would set y back to 0 after the shorter one had ended.
    node_->runAction(MoveBy::create(1.0f, {100, 0}));
    node_->runAction(MoveBy::create(0.5f, {0, 40}));
    advance(1);
    EXPECT_NEAR(node_->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(node_->getPositionY(), 40, 1e-3);
}

TEST_F(ActionTest, BlinkTogglesAndRestoresVisibility) {
    int hiddenFrames = 0;
    node_->runAction(Blink::create(1.0f, 2));
    // Stops one frame before the end of the blink, since the last step restores visibility. Two
    // blinks hide the node for about half the time, and the margin of 2 allows for frames on a
    // border.
    for (int i = 0; i < 59; ++i) {
        step();
        hiddenFrames += !node_->isVisible();
    }
    EXPECT_NEAR(hiddenFrames, 30, 2);
    step();
    EXPECT_TRUE(node_->isVisible());

    node_->runAction(Sequence::create(Hide::create(), DelayTime::create(0.1f), Show::create(),
                                      Place::create({7, 8}), ToggleVisibility::create()));
    step();
    EXPECT_FALSE(node_->isVisible());
    // After the delay the rest of the sequence runs at once: shown, placed, then toggled to
    // hidden. The node is invisible both before and after, so its new position is what proves that
    // these steps ran.
    advance(0.1);
    EXPECT_FALSE(node_->isVisible());
    EXPECT_EQ(node_->getPosition(), Vec2(7, 8));
}

TEST_F(ActionTest, AnimateShowsEachFrameInTurn) {
    RefPtr<FrameLogNode> sprite(new FrameLogNode(), adoptRef);
    scene_->addChild(sprite);
    auto animation = Animation::create({"a.png", "b.png", "c.png"}, 0.1f, 2);
    sprite->runAction(Animate::create(animation));
    // Two loops of three frames at 0.1 s last 0.6 s. The sixth image appears at 0.5 s, so all are
    // logged by 0.55 s while the action still runs.
    advance(0.55);
    EXPECT_EQ(sprite->frames,
              (std::vector<std::string>{"a.png", "b.png", "c.png", "a.png", "b.png", "c.png"}));
    step(5);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);
    // Still six after the end: an image is requested when it changes, not on each step, and
    // finishing does not request another.
    EXPECT_EQ(sprite->frames.size(), 6u);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

TEST_F(ActionTest, ANodeRemovedByItsOwnActionLivesUntilTheStepEnds) {
    // Counted before the nodes are made, so any node or action that stays alive after the removal
    // shows as a difference.
    std::int64_t before = Ref::liveCount();
    {
        auto doomed = Node::create();
        scene_->addChild(doomed);
        Node* raw = doomed.get();
        // The callback captures a raw pointer on purpose for this check: a counted one would
        // itself keep the node alive and could hide a missing hold in the engine.
        doomed->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([raw] {
                                               raw->removeFromParent();
                                               // Still alive: the running action holds it.
                                               raw->setPosition(1, 1);
                                               EXPECT_EQ(raw->getParent(), nullptr);
                                           })));
        auto other = Node::create();
        scene_->addChild(other);
        other->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create()));
    }
    advance(0.1);
    EXPECT_EQ(scene_->getChildrenCount(), 1u) << "only the fixture's node is left";
    EXPECT_EQ(Ref::liveCount(), before) << "both nodes and their actions are gone";
}

TEST_F(ActionTest, ActionsStoppedFromTheirOwnCallbacks) {
    int after = 0;
    RefPtr<Sequence> seq;
    // The callback refers to the variable, not to a counted copy, so it finds the sequence once it
    // runs and creates no ownership cycle. The second callback is due in the same step and must
    // not run, as the sequence has been stopped.
    seq = Sequence::create(CallFunc::create([&] { node_->stopAction(seq.get()); }),
                           CallFunc::create([&] { ++after; }));
    node_->runAction(seq);
    // RepeatForever whose child stops every action of the node, its own included.
    int loops = 0;
    node_->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                                                if (++loops == 3) node_->stopAllActions();
                                                            }))));
    // One second has room for about ten rounds of 0.1 s, so a count of exactly 3 shows that the
    // repeat did not start again after its child stopped it.
    advance(1);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(loops, 3);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0);
    seq.reset();
}

TEST_F(ActionTest, ActionsStartedDuringAStepWaitForTheNextFrame) {
    std::vector<std::uint64_t> frames;
    node_->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] {
                                          // Started mid-step: its first step is the next frame's.
                                          node_->runAction(Sequence::create(
                                              DelayTime::create(0.5f),
                                              CallFunc::create([&] { frames.push_back(frame()); })));
                                          auto tagged = DelayTime::create(5);
                                          tagged->setTag(7);
                                          node_->runAction(tagged);
                                      })));
    // The outer callback fires on frame 30 and the inner delay takes 30 frames from frame 31,
    // ending on 60. If the new action were stepped in the frame that started it, it would end on
    // 59. The tagged delay lasts 5 s and so is still there to be found by its tag.
    advance(1.5);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{60}));
    ASSERT_NE(node_->getActionByTag(7), nullptr);
    node_->stopActionByTag(7);
    EXPECT_EQ(node_->getActionByTag(7), nullptr);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0);
}

TEST_F(ActionTest, PausedNodesAndDirectorHoldActions) {
    node_->runAction(MoveBy::create(1.0f, {60, 0}));
    // The move covers one unit per frame, so x is 30 here. A pause of the node and then one of the
    // director must each hold it there for a whole second, and the remaining half second then
    // brings it exactly to 60.
    advance(0.5);
    node_->pause();
    advance(1);
    EXPECT_NEAR(node_->getPositionX(), 30, 1e-3);
    node_->resume();
    director().pause();
    advance(1);
    EXPECT_NEAR(node_->getPositionX(), 30, 1e-3);
    director().resume();
    advance(0.5);
    EXPECT_EQ(node_->getPosition(), Vec2(60, 0));
}

} // namespace
} // namespace engine
