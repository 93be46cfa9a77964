/*
 * Checks a node's geometry, its place in the tree and its life inside a running scene. The
 * geometry tests need no scene: they set properties on loose nodes and compare boxes and points
 * worked out by hand. The tree tests look at child order, removal and ownership, with the count of
 * live objects showing whether children die with their parent. The remaining tests use the
 * director to see when nodes enter and exit and when their callbacks run, which depends on frames
 * being stepped.
 */
#include "engine/scene/Node.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "tests/support/SceneTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using test::SceneTest;

// Compares within 1e-3 because rotated boxes pick up float rounding. The trace adds the row's name
// to a failure, which would otherwise point only at this helper.
void expectRect(const Rect& actual, const Rect& expected, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3);
}

TEST(NodeGeometry, BoundingBoxFollowsAnchorScaleAndRotation) {
    struct Case {
        const char* name;
        Size content;
        Vec2 anchor;
        Vec2 position;
        float scaleX, scaleY, rotation;
        bool ignoreAnchor;
        Rect expected;
    };
    // The diagonal of the 100 x 100 square, about 141.4. Turned by 45 degrees about its centre,
    // the square needs a box of that width and height, from -70.7 to 70.7 on both axes.
    const float d = 100 * std::sqrt(2.0f);
    // Scaling comes before turning: 100 x 50 with an x scale of 2 is 200 x 50, and a clockwise
    // quarter turn makes that 50 wide and 200 tall below the origin, {0, -200, 50, 200}. In the
    // last row the ignored anchor leaves the unscaled corner at (0, 0), yet scaling by 2 still
    // spreads from the middle (50, 25), giving -50 to 150 in x and -25 to 75 in y.
    const Case cases[] = {
        {"bottom-left anchor", {100, 50}, {0, 0}, {10, 20}, 1, 1, 0, false, {10, 20, 100, 50}},
        {"centred anchor", {100, 50}, {0.5f, 0.5f}, {100, 100}, 1, 1, 0, false, {50, 75, 100, 50}},
        {"per-axis scale about the anchor",
         {100, 50},
         {0.5f, 0.5f},
         {0, 0},
         2,
         0.5f,
         0,
         false,
         {-100, -12.5f, 200, 25}},
        {"negative scale flips in place", {100, 50}, {0, 0}, {0, 0}, -1, 1, 0, false, {-100, 0, 100, 50}},
        // Clockwise: the content's +x axis turns to -y.
        {"quarter turn clockwise", {100, 50}, {0, 0}, {10, 20}, 1, 1, 90, false, {10, -80, 50, 100}},
        {"half turn about the top-right anchor",
         {100, 50},
         {1, 1},
         {0, 0},
         1,
         1,
         180,
         false,
         {0, 0, 100, 50}},
        {"eighth turn grows the box",
         {100, 100},
         {0.5f, 0.5f},
         {0, 0},
         1,
         1,
         45,
         false,
         {-d / 2, -d / 2, d, d}},
        {"scale then rotate", {100, 50}, {0, 0}, {0, 0}, 2, 1, 90, false, {0, -200, 50, 200}},
        {"ignored anchor places the origin",
         {100, 50},
         {0.5f, 0.5f},
         {10, 10},
         1,
         1,
         0,
         true,
         {10, 10, 100, 50}},
        {"ignored anchor still pivots", {100, 50}, {0.5f, 0.5f}, {0, 0}, 2, 2, 0, true, {-50, -25, 200, 100}},
    };
    for (const Case& c : cases) {
        // A new node for each row, so that no property carries over from the row before.
        auto node = Node::create();
        node->setContentSize(c.content);
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectRect(node->getBoundingBox(), c.expected, c.name);
    }
}

TEST(NodeGeometry, CachedTransformFollowsEveryChange) {
    auto node = Node::create();
    node->setContentSize({10, 10});
    // Reading the box makes the node work out its transform. Each later read would give a stale
    // box if the setter before it failed to drop the cached result.
    EXPECT_EQ(node->getBoundingBox(), Rect(0, 0, 10, 10));
    node->setPosition(5, 5);
    EXPECT_EQ(node->getBoundingBox(), Rect(5, 5, 10, 10));
    node->setScale(2);
    EXPECT_EQ(node->getBoundingBox(), Rect(5, 5, 20, 20));
    node->setAnchorPoint({1, 1});
    // With the anchor at the top right, the content, 20 x 20 after scaling, lies below and to the
    // left of (5, 5), hence 5 - 20 = -15.
    EXPECT_EQ(node->getBoundingBox(), Rect(-15, -15, 20, 20));
    node->setContentSize({5, 5});
    // The anchor is a fraction of the content size, so a resize moves the box as well: 5 scaled by
    // 2 is 10, and 5 - 10 = -5.
    EXPECT_EQ(node->getBoundingBox(), Rect(-5, -5, 10, 10));
}

TEST(NodeGeometry, ContainmentAndOverlapIncludeEdges) {
    auto a = Node::create();
    a->setContentSize({10, 10});
    auto b = Node::create();
    b->setContentSize({10, 10});
    EXPECT_TRUE(a->containsPoint({10, 10}));
    EXPECT_FALSE(a->containsPoint({10.01f, 5}));
    // The two boxes now share just the edge x = 10, which counts as an overlap; at 10.5 there is a
    // gap of half a point.
    b->setPosition(10, 0);
    EXPECT_TRUE(a->intersects(*b));
    b->setPosition(10.5f, 0);
    EXPECT_FALSE(a->intersects(*b));
}

TEST(NodeGeometry, SpaceConversionsThroughNestedTransforms) {
    auto parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    auto child = Node::create();
    child->setContentSize({20, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 0);
    child->setRotation(90);
    parent->addChild(child);

    // The parent maps p to 100 + 2p, so the way back is (120 - 100) / 2 = 10 and (140 - 100) / 2 =
    // 20.
    EXPECT_EQ(parent->convertToNodeSpace({120, 140}), Vec2(10, 20));
    EXPECT_EQ(parent->convertToWorldSpace({10, 20}), Vec2(120, 140));
    // The child's anchor sits at its position in the parent: world (120, 100).
    Vec2 anchorWorld = child->convertToWorldSpaceAR({0, 0});
    // The child sits at (10, 0) in the parent, which gives 100 + 2 * 10 = 120 and 100 + 2 * 0 =
    // 100. The AR calls measure from the anchor, so the child's size drops out of the sum.
    EXPECT_NEAR(anchorWorld.x, 120, 1e-4);
    EXPECT_NEAR(anchorWorld.y, 100, 1e-4);
    // The child's +x (rotated clockwise) points down in the world, scaled by 2.
    Vec2 right = child->convertToWorldSpaceAR({5, 0});
    // 5 along the child's x axis is 5 down in the parent and 10 down in the world: 100 - 10 = 90.
    EXPECT_NEAR(right.x, 120, 1e-4);
    EXPECT_NEAR(right.y, 90, 1e-4);
    // Going into the child's space and back must give the same point, also for points that lie far
    // from the child.
    for (Vec2 p : {Vec2(0, 0), Vec2(37, -12), Vec2(500, 900)}) {
        Vec2 back = child->convertToWorldSpace(child->convertToNodeSpace(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
}

TEST(NodeTree, ChildrenOrderedByZThenInsertion) {
    auto parent = Node::create();
    auto a = Node::create(), b = Node::create(), c = Node::create(), d = Node::create();
    parent->addChild(a, 1, 1);
    parent->addChild(b, 0, 2);
    parent->addChild(c, 1, 3);
    parent->addChild(d, -1, 4);
    auto tags = [&] {
        std::vector<int> out;
        for (const auto& n : parent->getChildren())
            out.push_back(n->getTag());
        return out;
    };
    // By z the tags are 4 (-1), 2 (0), then 1 and 3, which share z 1 and stay in the order they
    // were added.
    EXPECT_EQ(tags(), (std::vector<int>{4, 2, 1, 3}));
    // Re-setting the same z moves the node behind its equals.
    a->setLocalZOrder(1);
    EXPECT_EQ(tags(), (std::vector<int>{4, 2, 3, 1}));
    EXPECT_EQ(parent->getChildByTag(3), c.get());
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    parent->removeChildByTag(2);
    EXPECT_EQ(tags(), (std::vector<int>{4, 3, 1}));
    // The local reference keeps b alive after its removal, so its cleared parent can be checked.
    EXPECT_EQ(b->getParent(), nullptr);
    c->removeFromParent();
    EXPECT_EQ(tags(), (std::vector<int>{4, 1}));
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST(NodeTree, ChildrenDieWithTheirParent) {
    // Taken as a baseline, since other counted objects may already exist.
    std::int64_t before = Ref::liveCount();
    {
        auto parent = Node::create();
        for (int i = 0; i < 5; ++i) {
            auto child = Node::create();
            child->addChild(Node::create());
            parent->addChild(child);
        }
        // One parent and five children with one grandchild each: 1 + 5 * 2 = 11. The local child
        // reference ends with each pass, so only the parent keeps the branches alive now.
        EXPECT_EQ(Ref::liveCount(), before + 11);
    }
    EXPECT_EQ(Ref::liveCount(), before);
}

// Records the calls that a node receives from the tree.
class ProbeNode : public Node {
public:
    // The log is held as a plain pointer and must outlive the node. It is set before the node can
    // join a tree, because onEnter and onExit write to it without a null check.
    static RefPtr<ProbeNode> create(std::vector<std::string>* log, std::string name) {
        auto n = createNode<ProbeNode>();
        n->log_ = log;
        n->setName(std::move(name));
        return n;
    }
    // Logs before calling the base method, which passes the call on to the children; a parent's
    // line therefore comes before those of its children.
    void onEnter() override {
        log_->push_back("enter " + getName());
        Node::onEnter();
    }
    // Keeps the same order on the way out: the parent's line first, then the children's from the
    // base call.
    void onExit() override {
        log_->push_back("exit " + getName());
        Node::onExit();
    }

private:
    std::vector<std::string>* log_ = nullptr;
};

class NodeLifeTest : public SceneTest {};

TEST_F(NodeLifeTest, EnterAndExitFollowTheRunningScene) {
    std::vector<std::string> log;
    auto scene = Scene::create();
    auto a = ProbeNode::create(&log, "a");
    a->addChild(ProbeNode::create(&log, "a1"));
    scene->addChild(a);
    EXPECT_TRUE(log.empty());
    // The first scene is entered inside this call, without a step. Until then the nodes were
    // silent although they were already linked together.
    director().runWithScene(scene);
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "enter a1"}));
    EXPECT_TRUE(a->isRunning());

    // A node added to a running tree enters at once; removed, it exits.
    auto b = ProbeNode::create(&log, "b");
    a->addChild(b);
    EXPECT_EQ(log.back(), "enter b");
    b->removeFromParent();
    EXPECT_EQ(log.back(), "exit b");
    EXPECT_FALSE(b->isRunning());

    log.clear();
    director().replaceScene(Scene::create());
    EXPECT_TRUE(log.empty()) << "replacement waits for the frame boundary";
    // The step completes the switch, and only then does the old tree exit. The local reference
    // lets a be asked about its state afterwards.
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"exit a", "exit a1"}));
    EXPECT_FALSE(a->isRunning());
}

TEST_F(NodeLifeTest, LayerAndSceneSpanTheDesignArea) {
    setDesign(640, 1136, ResolutionPolicy::FIXED_WIDTH);
    auto scene = Scene::create();
    auto layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), director().getVisibleSize());
    EXPECT_EQ(scene->getContentSize(), director().getWinSize());
    // Placed by their origin, scaled about their centre.
    scene->setScale(0.5f);
    Rect box = scene->getBoundingBox();
    Size win = director().getWinSize();
    EXPECT_NEAR(box.getMidX(), win.width / 2, 1e-3);
    EXPECT_NEAR(box.getMidY(), win.height / 2, 1e-3);
    EXPECT_NEAR(box.size.width, win.width / 2, 1e-3);
}

TEST_F(NodeLifeTest, MemberCallbacksWaitForTheNodeToRun) {
    auto scene = Scene::create();
    director().runWithScene(scene);
    auto node = Node::create();
    int calls = 0;
    // Without an interval the callback is due in every frame, so the count equals the number of
    // frames in which the node ran.
    node->schedule([&](float) { ++calls; }, "tick");
    step(3);
    EXPECT_EQ(calls, 0) << "a node outside the running scene is paused";
    scene->addChild(node);
    step(3);
    EXPECT_EQ(calls, 3);
    // With cleanup off the callback is only paused and goes on once the node is added again, which
    // takes the count from 3 to 4 below.
    node->removeFromParentAndCleanup(false);
    step(3);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(node->isScheduled("tick")) << "removal without cleanup keeps the callback";
    scene->addChild(node);
    step(1);
    EXPECT_EQ(calls, 4);
    // Removal without an argument does clean up, so this time the callback is gone.
    node->removeFromParent();
    EXPECT_FALSE(node->isScheduled("tick"));
}

} // namespace
} // namespace engine
