/*
 * Drives touches and the back key through a running scene and checks which listeners hear them, in
 * which order and after which changes. The fixture puts one layer in a scene; tests hang listeners
 * on nodes of that tree, send input with the helpers of the base test, and compare the strings the
 * listeners wrote to a log. Since an entry names both listener and phase, one comparison covers
 * order as well as absence. Several tests change the dispatcher, the scene or the listeners from
 * inside a handler, which must take effect without upsetting the dispatch in progress.
 */
#include "engine/input/EventDispatcher.h"
#include "engine/input/Event.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "tests/support/SceneTest.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Runs the scene before the test body starts, since listeners of nodes outside the running tree
// hear nothing. The listeners built here do no hit test and their nodes are given no size, so a
// touch at any point is offered to them by order alone.
class EventDispatcherTest : public test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        setDesign(640, 1136, ResolutionPolicy::EXACT_FIT);
        scene_ = Scene::create();
        layer_ = Layer::create();
        scene_->addChild(layer_);
        director().runWithScene(scene_);
    }

    EventDispatcher& events() { return director().getEventDispatcher(); }

    // A node with a listener that logs "<name>:<phase>" and claims when asked.
    Node* addListenerNode(Node* parent, const std::string& name, int z, bool claims, bool swallows = false) {
        auto node = Node::create();
        node->setName(name);
        parent->addChild(node, z);
        auto listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallows);
        // The name and the answer are copied into the handler because it runs long after this call
        // has returned. Answering false means that the listener gets no later phase of that touch.
        listener->onTouchBegan = [this, name, claims](Touch*, Event*) {
            log_.push_back(name + ":began");
            return claims;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { log_.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { log_.push_back(name + ":ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { log_.push_back(name + ":cancelled"); };
        events().addEventListenerWithSceneGraphPriority(listener, node.get());
        // The parent holds the node, so the plain pointer stays good for as long as the node is in
        // the tree.
        return node.get();
    }

    // A test that wants the scene to die when it is replaced must first drop these two references.
    RefPtr<Scene> scene_;
    RefPtr<Layer> layer_;
    std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(EventDispatcherTest, TopmostNodeHearsFirstAndOnlyClaimersFollow) {
    addListenerNode(layer_.get(), "low", 0, true);
    Node* high = addListenerNode(layer_.get(), "high", 2, false);
    addListenerNode(layer_.get(), "mid", 1, true);
    // A child is drawn over its parent, and z < 0 under it.
    addListenerNode(high, "overHigh", 0, false);
    addListenerNode(high, "underHigh", -1, false);

    touchDown({100, 100});
    // The order is the drawing order read backwards. From back to front the nodes are low (0), mid
    // (1), then the subtree of high (2) as underHigh, high, overHigh. The whole subtree therefore
    // hears the touch before mid does, even underHigh with its own z of -1.
    EXPECT_EQ(log_, (Log{"overHigh:began", "high:began", "underHigh:began", "mid:began", "low:began"}));
    log_.clear();
    touchMove({110, 100});
    touchUp({110, 100});
    // low and mid both claimed without swallowing, so both follow the touch; the three that
    // answered false get neither the move nor the end.
    EXPECT_EQ(log_, (Log{"mid:moved", "low:moved", "mid:ended", "low:ended"}));
}

TEST_F(EventDispatcherTest, SwallowingClaimerKeepsTheTouch) {
    addListenerNode(layer_.get(), "below", 0, true);
    // A popup layer above everything claims and swallows every touch.
    auto popup = Layer::create();
    layer_->addChild(popup, 10);
    addListenerNode(popup.get(), "popup", 0, true, true);
    // Not claiming: the swallow flag alone keeps nothing.
    addListenerNode(popup.get(), "hint", 1, false, true);

    tap({10, 10});
    // hint is offered the touch first because of its higher z and declines. The touch goes on to
    // popup, which claims and swallows it, so below never hears of it.
    EXPECT_EQ(log_, (Log{"hint:began", "popup:began", "popup:ended"}));

    // Global z-order outranks the tree.
    log_.clear();
    Node* global = addListenerNode(layer_.get(), "global", -5, false);
    // Set after the listener was registered, so the dispatcher has to pick up the new order. By
    // its local z of -5 this node would come after the swallowing popup and hear nothing.
    global->setGlobalZOrder(1);
    tap({10, 10});
    EXPECT_EQ(log_, (Log{"global:began", "hint:began", "popup:began", "popup:ended"}));
}

TEST_F(EventDispatcherTest, DisabledDispatchDropsTouchesAndKeys) {
    addListenerNode(layer_.get(), "a", 0, true);
    int keys = 0;
    auto keyboard = EventListenerKeyboard::create();
    // The comparison adds 1 for the back key and 0 for any other key.
    keyboard->onKeyReleased = [&](KeyCode key, Event*) { keys += key == KeyCode::BACK; };
    events().addEventListenerWithSceneGraphPriority(keyboard, layer_.get());

    events().setEnabled(false);
    tap({10, 10});
    pressBack();
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(events().queuedCount(), 0u) << "dropped, not kept for later";

    events().setEnabled(true);
    // Had the first tap and key been kept, the log below would hold four entries instead of two,
    // and the key count would be 2.
    tap({10, 10});
    pressBack();
    EXPECT_EQ(log_, (Log{"a:began", "a:ended"}));
    EXPECT_EQ(keys, 1);
}

TEST_F(EventDispatcherTest, HandlerDisablingDispatchStopsTheRestOfTheFrame) {
    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch*, Event*) {
        log_.push_back("first");
        // Takes effect within the running dispatch. The child at z -1 is drawn under the layer and
        // so comes after this listener; it would hear the touch otherwise, since claiming alone
        // does not keep a touch from the others.
        events().setEnabled(false);
        return true;
    };
    events().addEventListenerWithSceneGraphPriority(listener, layer_.get());
    addListenerNode(layer_.get(), "under", -1, true);
    touchDown({5, 5});
    EXPECT_EQ(log_, (Log{"first"}));
}

TEST_F(EventDispatcherTest, ReplacingTheSceneFromATouchHandlerWaitsForTheFrameEnd) {
    auto next = Scene::create();
    next->setName("NextScene");
    Scene* seenInHandler = nullptr;
    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        director().replaceScene(next);
        seenInHandler = director().getRunningScene();
        return true;
    };
    listener->onTouchEnded = [&](Touch*, Event*) { log_.push_back("ended on the old scene"); };
    events().addEventListenerWithSceneGraphPriority(listener, layer_.get());
    addListenerNode(layer_.get(), "sibling", -1, false);

    Scene* old = scene_.get();
    // With the fixture's references gone, the switch can destroy the old tree and its listeners
    // with it, which the count of 0 at the end depends on. From then on the old pointer is good
    // for comparing only.
    scene_.reset();
    layer_.reset();
    touchDown({50, 50});
    EXPECT_EQ(seenInHandler, old);
    EXPECT_EQ(log_, (Log{"sibling:began"})) << "the rest of the dispatch still ran on the old scene";
    EXPECT_EQ(runningScene(), next.get());
    ASSERT_NE(lastTrace("scene"), nullptr);
    EXPECT_EQ(lastTrace("scene")->get("name"), "NextScene");
    // The old listener had claimed this touch, so it would be the one to hear the end if it were
    // still registered.
    touchUp({50, 50});
    EXPECT_EQ(log_.size(), 1u) << "the old scene's listeners died with it";
    EXPECT_EQ(events().listenerCount(), 0u);
}

TEST_F(EventDispatcherTest, HandlersMayAddAndRemoveListeners) {
    addListenerNode(layer_.get(), "late", -1, true);
    Node* victim = addListenerNode(layer_.get(), "victim", 1, true);
    auto added = EventListenerTouchOneByOne::create();
    added->onTouchBegan = [this](Touch*, Event*) {
        log_.push_back("added:began");
        return false;
    };
    auto first = EventListenerTouchOneByOne::create();
    first->onTouchBegan = [&, victim](Touch*, Event*) {
        log_.push_back("first:began");
        // Takes away the listener, not the node. victim is next in line for the current touch, so
        // its removal has to count within the running dispatch.
        events().removeEventListenersForTarget(victim);
        // The guard is needed because this handler runs again on the later tap, when the listener
        // is already registered.
        if (!added->isRegistered()) events().addEventListenerWithFixedPriority(added, -1);
        return false;
    };
    auto top = Node::create();
    layer_->addChild(top, 2);
    events().addEventListenerWithSceneGraphPriority(first, top.get());

    touchDown({1, 1});
    EXPECT_EQ(log_, (Log{"first:began", "late:began"})) << "removed and added listeners skip this touch";
    log_.clear();
    touchUp({1, 1});
    tap({1, 1});
    // late claimed the first touch and so gets its end. In the new tap the added listener comes
    // first, because a negative fixed priority runs ahead of the listeners ordered by the tree.
    EXPECT_EQ(log_, (Log{"late:ended", "added:began", "first:began", "late:began", "late:ended"}));
}

TEST_F(EventDispatcherTest, ListenersOfNodesOutsideTheSceneHearNothing) {
    auto loose = Node::create();
    auto listener = EventListenerTouchOneByOne::create();
    int began = 0;
    listener->onTouchBegan = [&](Touch*, Event*) { return ++began, true; };
    events().addEventListenerWithSceneGraphPriority(listener, loose.get());
    tap({1, 1});
    EXPECT_EQ(began, 0);
    // The listener was registered while its node had no parent; joining the running tree is enough
    // to make it heard.
    layer_->addChild(loose);
    tap({1, 1});
    EXPECT_EQ(began, 1);
    loose->pause();
    tap({1, 1});
    EXPECT_EQ(began, 1);
    loose->resume();
    // The pause has just been lifted, so it is the listener's own switch that keeps the next tap
    // out.
    listener->setEnabled(false);
    tap({1, 1});
    EXPECT_EQ(began, 1);
    loose->removeFromParent();
    // This local reference is the last one to the node, so dropping it after the removal destroys
    // the node.
    loose.reset();
    EXPECT_EQ(events().listenerCount(), 0u) << "removed when its node died";
}

TEST_F(EventDispatcherTest, TouchCarriesEngineCoordinatesThroughItsLife) {
    std::vector<Vec2> seen;
    int id = -1;
    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event* e) {
        id = t->getID();
        EXPECT_EQ(e->getCurrentTarget(), layer_.get());
        seen.push_back(t->getLocation());
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) {
        seen.push_back(t->getPreviousLocation());
        seen.push_back(t->getLocation());
    };
    listener->onTouchEnded = [&](Touch* t, Event*) { seen.push_back(t->getStartLocation()); };
    events().addEventListenerWithSceneGraphPriority(listener, layer_.get());
    // Touch id 3 moves in two steps of 100 points, from (100, 200) over (200, 200) to (300, 200).
    // That gives one entry for the start, two for each move and one for the end, six in all.
    drag({{100, 200}, {300, 200}}, 0.5, 2, 3);
    EXPECT_EQ(id, 3);
    // Ends the test on a wrong count, because the loop below uses the positions in seen to index
    // expected.
    ASSERT_EQ(seen.size(), 6u);
    const Vec2 expected[] = {{100, 200}, {100, 200}, {200, 200}, {200, 200}, {300, 200}, {100, 200}};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_NEAR(seen[i].x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(seen[i].y, expected[i].y, 1e-3) << i;
    }
    EXPECT_EQ(events().activeTouchCount(), 0u);
}

TEST_F(EventDispatcherTest, TouchBeganAgainWithoutAnEndCancelsTheFirstTouch) {
    // A host that loses a touch's end and starts the same id again must not
    // leave the first touch's claimers waiting for an end that never comes.
    addListenerNode(layer_.get(), "claimer", 0, true);
    touchDown({100, 100});
    touchDown({200, 200});
    // The cancel comes before the new start, so a claimer can drop what it holds for the old touch
    // first. The repeated id causes it, not the position.
    EXPECT_EQ(log_, (Log{"claimer:began", "claimer:cancelled", "claimer:began"}));
    EXPECT_EQ(events().activeTouchCount(), 1u);
    log_.clear();
    touchUp({200, 200});
    EXPECT_EQ(log_, (Log{"claimer:ended"}));
    EXPECT_EQ(events().activeTouchCount(), 0u);
}

TEST_F(EventDispatcherTest, KeyListenersHearTheBackKeyInOrder) {
    std::vector<std::string> heard;
    auto makeKeys = [&](const std::string& name, bool stop) {
        auto keys = EventListenerKeyboard::create();
        // name and stop are copied because they belong to a call that has ended by the time a key
        // arrives; heard lives on in the test body.
        keys->onKeyReleased = [&heard, name, stop](KeyCode key, Event* e) {
            if (key == KeyCode::BACK) heard.push_back(name);
            if (stop) e->stopPropagation();
        };
        return keys;
    };
    auto top = Node::create();
    layer_->addChild(top, 5);
    events().addEventListenerWithSceneGraphPriority(makeKeys("layer", false), layer_.get());
    events().addEventListenerWithSceneGraphPriority(makeKeys("top", false), top.get());
    events().addEventListenerWithFixedPriority(makeKeys("fixedAfter", false), 1);
    events().addEventListenerWithFixedPriority(makeKeys("fixedFirst", false), -1);
    pressBack();
    // Negative fixed priorities come first, then the tree from front to back, then positive ones.
    // top is a child of the layer at z 5 and so lies in front of it. The order of registration,
    // which starts with layer, plays no part.
    EXPECT_EQ(heard, (std::vector<std::string>{"fixedFirst", "top", "layer", "fixedAfter"}));
    heard.clear();
    // At -2 it runs ahead of fixedFirst, and stopping the event there keeps it from the other four
    // listeners.
    events().addEventListenerWithFixedPriority(makeKeys("stopper", true), -2);
    pressBack();
    EXPECT_EQ(heard, (std::vector<std::string>{"stopper"}));
}

} // namespace
} // namespace engine
