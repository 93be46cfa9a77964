// Buttons, scroll views and progress bars driven through the scene harness
// (null renderer, touches in engine coordinates).
#include "tests/support/SceneTest.h"

#include "engine/actions/Actions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/nodes/Button.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/ScrollView.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace engine::test {
namespace {

// Widget tests that each start from an emptied texture cache holding three 100 by 50 pictures
// under fixed keys and one running scene. A test adds nodes to that scene, sends touches or
// advances time, then compares the recorded events, offsets, looks or frame counts with what it
// expects. Listeners write into locals of the test by reference, so the checks read them directly
// after the touches. Cases that differ only in numbers sit in local tables and share one node,
// which is reset or must be back at rest between cases. The progress bar test uses no scene and
// reads the computed rectangle directly.
Image blank(int w, int h) {
    Image image;
    image.width = w;
    image.height = h;
    // Four bytes a pixel, all 255, so a 100 by 50 picture takes 20000 bytes. The cast comes first
    // so that the whole product is computed in size_t rather than in int.
    image.pixels.assign(static_cast<std::size_t>(w) * h * 4, 255);
    return image;
}

class WidgetTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        TextureCache& cache = TextureCache::instance();
        // Emptied first, so that a picture left under the same key by earlier code cannot stand in
        // for the ones added here.
        cache.removeAllTextures();
        // Pictures by key: the cache answers them like files.
        cache.addImage(blank(100, 50), "Normal.png");
        cache.addImage(blank(100, 50), "Pressed.png");
        cache.addImage(blank(100, 50), "Disabled.png");
        scene_ = Scene::create();
        director().runWithScene(scene_);
        step();
    }
    void TearDown() override {
        // The fixture's own reference goes before the base class tears down; a member would
        // otherwise hold the scene until the fixture is destroyed, after the cache has been
        // cleared.
        scene_.reset();
        SceneTest::TearDown();
        TextureCache::instance().removeAllTextures();
    }
    RefPtr<Scene> scene_;
};

using Type = Button::TouchEventType;

TEST_F(WidgetTest, ButtonReportsEachPhaseAndLooksPressedOnlyWhileTheFingerIsOnIt) {
    RefPtr<Button> button = Button::create("Normal.png", "Pressed.png", "Disabled.png");
    ASSERT_EQ(button->getContentSize(), Size(100, 50));
    button->setPosition(200, 300); // covers (150, 275)-(250, 325)
    scene_->addChild(button);
    std::vector<Type> events;
    button->addTouchEventListener([&](Button*, Type t) { events.push_back(t); });

    // An empty expected list means the button must not react to the touch at all.
    struct Case {
        const char* name;
        Vec2 down;
        std::vector<Vec2> moves;
        Vec2 up;
        std::vector<Type> expected;
    };
    // The place of the lift decides the last event. In "slide off and back" the finger goes down
    // inside at (160, 280), leaves to (400, 300) and returns to (240, 320), still within 250 by
    // 325, so the press ends normally. Lifting at (400, 300) cancels instead. Moves are reported
    // outside the button too, as long as the touch began on it.
    const std::vector<Case> cases = {
        {"tap", {200, 300}, {}, {200, 300}, {Type::BEGAN, Type::ENDED}},
        {"slide off and lift",
         {200, 300},
         {{400, 300}},
         {400, 300},
         {Type::BEGAN, Type::MOVED, Type::CANCELED}},
        {"slide off and back",
         {160, 280},
         {{400, 300}, {240, 320}},
         {240, 320},
         {Type::BEGAN, Type::MOVED, Type::MOVED, Type::ENDED}},
        {"down beside it", {260, 300}, {{200, 300}}, {200, 300}, {}},
    };
    for (const Case& c : cases) {
        events.clear();
        touchDown(c.down);
        // Checked before any move, while the finger is still where it went down. The case that
        // starts beside the button is skipped, since it never presses.
        if (!c.expected.empty()) {
            EXPECT_TRUE(button->isHighlighted()) << c.name;
            EXPECT_TRUE(button->getPressedSprite()->isVisible()) << c.name;
        }
        for (const Vec2& m : c.moves)
            touchMove(m);
        touchUp(c.up);
        EXPECT_EQ(events, c.expected) << c.name;
        EXPECT_FALSE(button->isHighlighted()) << c.name;
        EXPECT_TRUE(button->getNormalSprite()->isVisible()) << c.name;
    }

    // A touch cancelled by the system cancels the press.
    events.clear();
    touchDown({200, 300});
    // The point is on the button, where a lift would give ENDED, so the outcome here depends on
    // the kind of event and not on the place.
    touchCancel({200, 300});
    EXPECT_EQ(events, (std::vector{Type::BEGAN, Type::CANCELED}));
}

TEST_F(WidgetTest, ButtonTakesItsTouchesFromListenersBelowAndIgnoresThemWhenDisabledOrHidden) {
    RefPtr<Button> button = Button::create("Normal.png", "", "Disabled.png");
    button->setPosition(200, 300);
    int pressed = 0, heardBelow = 0;
    // Adds one only for BEGAN, so a whole tap counts once.
    button->addTouchEventListener([&](Button*, Type t) { pressed += t == Type::BEGAN; });
    RefPtr<Layer> layer = Layer::create();
    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        ++heardBelow;
        return true;
    };
    // The listener takes its priority from the layer's place in the scene graph. The button is the
    // layer's child and so lies above it, which means the button is asked first and the layer
    // hears only what the button leaves.
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, layer.get());
    layer->addChild(button);
    scene_->addChild(layer);

    tap({200, 300});
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(heardBelow, 0);
    tap({600, 600});
    EXPECT_EQ(heardBelow, 1);

    button->setEnabled(false);
    EXPECT_TRUE(button->getDisabledSprite()->isVisible());
    EXPECT_FALSE(button->getNormalSprite()->isVisible());
    // The same spot as the first tap, but now the touch falls through to the layer: heardBelow
    // goes from 1 to 2 while pressed stays at 1.
    tap({200, 300});
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(heardBelow, 2);

    button->setEnabled(true);
    layer->setVisible(false);
    tap({200, 300});
    EXPECT_EQ(pressed, 1);

    // Disabling mid-press cancels it; no pressed picture means the normal one shows.
    layer->setVisible(true);
    std::vector<Type> events;
    button->addTouchEventListener([&](Button*, Type t) { events.push_back(t); });
    touchDown({200, 300});
    EXPECT_TRUE(button->getNormalSprite()->isVisible());
    button->setEnabled(false);
    // The list is compared only after the lift, so the lift must not add an ENDED behind the
    // CANCELED.
    touchUp({200, 300});
    EXPECT_EQ(events, (std::vector{Type::BEGAN, Type::CANCELED}));
}

TEST_F(WidgetTest, ButtonTakenOutOfTheSceneMidPressTakesTouchesWhenBack) {
    RefPtr<Layer> panel = Layer::create();
    RefPtr<Button> button = Button::create("Normal.png", "Pressed.png", "Disabled.png");
    button->setPosition(200, 300);
    panel->addChild(button);
    scene_->addChild(panel);
    std::vector<Type> events;
    button->addTouchEventListener([&](Button*, Type t) { events.push_back(t); });

    touchDown({200, 300});
    // The parent is removed, not the button, so the button has to drop its press when an ancestor
    // leaves the scene. The local RefPtr keeps the panel and its child alive until they are added
    // again.
    panel->removeFromParent(); // the end of this touch never reaches the button
    touchUp({200, 300});
    EXPECT_FALSE(button->getPressedSprite()->isVisible());
    scene_->addChild(panel);
    tap({200, 300});
    // The first BEGAN belongs to the press that was cut short, and it gets no CANCELED. The other
    // two come from the tap, which shows that the old touch no longer blocks a new one.
    EXPECT_EQ(events, (std::vector{Type::BEGAN, Type::BEGAN, Type::ENDED}));
}

TEST_F(WidgetTest, MissingButtonPicturesGiveAnEmptyButtonThatTakesNoTouch) {
    RefPtr<Button> button = Button::create("NoSuchButton.png");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getContentSize(), Size());
    int calls = 0;
    button->addTouchEventListener([&](Button*, Type) { ++calls; });
    button->setPosition(200, 300);
    scene_->addChild(button);
    tap({200, 300});
    EXPECT_EQ(calls, 0);
    // One report for the one name given; the pictures left out of the call are not counted as
    // missing.
    EXPECT_EQ(countTrace("asset.missing"), 1u);
}

// A popup shrunk to nothing (scale 0 on an ancestor, as closed popups are)
// must not leave its buttons catching taps anywhere, the origin included.
TEST_F(WidgetTest, ButtonUnderAParentScaledToNothingTakesNoTouch) {
    RefPtr<Node> popup = Node::create();
    popup->setScale(0);
    popup->setPosition(0, 0);
    scene_->addChild(popup);
    RefPtr<Button> button = Button::create("Normal.png");
    button->setPosition(0, 0); // would cover (-50, -25)-(50, 25) at scale 1
    popup->addChild(button);
    int calls = 0;
    button->addTouchEventListener([&](Button*, Type) { ++calls; });
    // A scale of 0 has no inverse, so a touch cannot be mapped back into the button's space. All
    // three points lie inside the rectangle the button would cover at full size, so a fallback to
    // an unscaled mapping would show up as calls.
    for (Vec2 at : {Vec2{0, 0}, Vec2{10, 10}, Vec2{40, 20}})
        tap(at);
    EXPECT_EQ(calls, 0);
    popup->setScale(1);
    tap({10, 10});
    EXPECT_EQ(calls, 2); // began and ended once it is full size again
}

TEST_F(WidgetTest, FadingAButtonFadesEveryPicture) {
    RefPtr<Button> button = Button::create("Normal.png", "Pressed.png", "Disabled.png");
    scene_->addChild(button);
    button->runAction(FadeTo::create(0.5f, 51));
    // Runs past the half second of the fade, so the exact end value can be compared.
    advance(1);
    for (Sprite* look : {button->getNormalSprite(), button->getPressedSprite(), button->getDisabledSprite()})
        EXPECT_EQ(look->getOpacity(), 51);
    button->setColor({10, 20, 30});
    EXPECT_EQ(button->getPressedSprite()->getColor(), (Color3B{10, 20, 30}));
}

// The item is a plain pointer: the view's container owns it, so it is valid only while the view
// lives and keeps it.
struct ScrollFixture {
    RefPtr<ScrollView> view;
    Node* item = nullptr;
};

// Content 1400 high in a view 400 high lets the vertical offset run from 400 - 1400 = -1000, where
// the top of the content meets the top of the view, up to 0, where the bottoms meet. The widths
// are equal, so there is no horizontal range.
ScrollFixture makeScroll(Scene& scene) {
    ScrollFixture f;
    f.view = ScrollView::create({300, 400});
    f.view->setDirection(ScrollView::Direction::VERTICAL);
    f.view->setContentSize({300, 1400});
    f.view->setPosition(100, 100); // the view covers (100, 100)-(400, 500)
    RefPtr<LayerColor> item = LayerColor::create({255, 0, 0, 255}, 50, 50);
    f.view->addChild(item);
    f.item = item.get();
    scene.addChild(f.view);
    return f;
}

TEST_F(WidgetTest, ScrollViewOffsetsAtOnceAndOverADuration) {
    ScrollFixture f = makeScroll(*scene_);
    // Children added to the view land in its container, which is why moving the container scrolls
    // them.
    EXPECT_EQ(f.item->getParent(), f.view->getContainer());
    EXPECT_EQ(f.view->getContainer()->getContentSize(), Size(300, 1400));
    EXPECT_EQ(f.view->minContainerOffset(), Vec2(0, -1000));

    f.view->setContentOffset({0, -1000}); // the top end
    EXPECT_EQ(f.view->getContentOffset(), Vec2(0, -1000));
    // The item at the container's origin is now far below the view.
    EXPECT_FLOAT_EQ(f.item->convertToWorldSpace({0, 0}).y, 100 - 1000);

    f.view->setContentOffsetInDuration({0, 0}, 1.0f);
    advance(0.5);
    // Half of the way from -1000 to 0, with some room because time advances in frames. The next
    // advance brings the total to 1.1 seconds, past the end.
    EXPECT_NEAR(f.view->getContentOffset().y, -500, 20);
    advance(0.6);
    EXPECT_EQ(f.view->getContentOffset(), Vec2(0, 0));

    // Code may set offsets beyond the ends.
    f.view->setContentOffset({0, -1800});
    EXPECT_EQ(f.view->getContentOffset(), Vec2(0, -1800));
}

TEST_F(WidgetTest, ScrollViewDragsAlongItsDirectionBetweenTheEndsOnlyWhenTouchIsOn) {
    ScrollFixture f = makeScroll(*scene_);
    f.view->setContentOffset({0, -500});
    struct Case {
        const char* name;
        bool touchOn;
        Vec2 from, to;
        Vec2 offset;
    };
    // Each drag starts from -500 and adds its vertical travel. From 200 to 350 is +150, giving
    // -350, and the 60 sideways are ignored. From 450 to -900 is -1350, which would give -1850 and
    // stops at -1000. From 120 to 3000 would give 2380 and stops at 0. The outside touch starts at
    // x 50, left of the view's edge at 100.
    const std::vector<Case> cases = {
        {"drag up moves the content up", true, {200, 200}, {260, 350}, {0, -350}},
        {"drag far down stops at the top end", true, {200, 450}, {200, -900}, {0, -1000}},
        {"drag far up stops at the origin", true, {200, 120}, {200, 3000}, {0, 0}},
        {"a touch outside the view does nothing", true, {50, 200}, {50, 400}, {0, -500}},
        {"touch scrolling off", false, {200, 200}, {200, 400}, {0, -500}},
    };
    for (const Case& c : cases) {
        f.view->setContentOffset({0, -500});
        f.view->setTouchEnabled(c.touchOn);
        touchDown(c.from);
        // Going through the halfway point makes the offset add up over two moves: in the first
        // case -500 becomes -425, then -350.
        touchMove((c.from + c.to) * 0.5f);
        touchMove(c.to);
        touchUp(c.to);
        EXPECT_EQ(f.view->getContentOffset(), c.offset) << c.name;
    }
    // The last case left touch off. A tap without a move must read as not moved, even after the
    // drags above.
    f.view->setTouchEnabled(true);
    tap({200, 200});
    EXPECT_FALSE(f.view->isTouchMoved());
}

TEST_F(WidgetTest, ScrollViewTakenOutOfTheSceneMidDragScrollsWhenBack) {
    ScrollFixture f = makeScroll(*scene_);
    f.view->setContentOffset({0, -500});
    touchDown({200, 200});
    f.view->removeFromParent(); // the end of this drag never reaches the view
    touchUp({200, 200});
    scene_->addChild(f.view);
    touchDown({200, 200});
    touchMove({200, 300});
    touchUp({200, 300});
    // Only the second drag moves, by 100, so -500 becomes -400. A leftover from the first touch
    // must neither block it nor add to it.
    EXPECT_EQ(f.view->getContentOffset(), Vec2(0, -400));
}

TEST_F(WidgetTest, ScrollViewClipsDrawingToTheView) {
    ScrollFixture f = makeScroll(*scene_);
    step();
    // The mask quad and the item: two quads, framed by stencil operations.
    EXPECT_EQ(director().renderer().lastFrameStats().quads, 2);
    f.view->setClippingToBounds(false);
    // A new frame is needed because the counts describe the last one drawn. Without clipping the
    // mask quad is gone and only the item remains.
    step();
    EXPECT_EQ(director().renderer().lastFrameStats().quads, 1);
}

TEST(ProgressTimerTest, ShownPartFollowsMidpointRateAndPercentage) {
    struct Case {
        Vec2 midpoint, rate;
        float percentage;
        Rect shown;
    };
    // The rectangle is in fractions of the picture, not pixels. An axis with rate 1 shrinks to the
    // percentage, one with rate 0 stays full, and the midpoint is the spot it shrinks towards:
    // start = midpoint * (1 - length). At 25 percent with midpoint 1 that is 1 * 0.75 = 0.75, and
    // at 50 percent with midpoint 0.5 it is 0.25. Percentages of 150 and -5 act as 100 and 0.
    const std::vector<Case> cases = {
        {{0, 0.5f}, {1, 0}, 0, {0, 0, 0, 1}},
        {{0, 0.5f}, {1, 0}, 25, {0, 0, 0.25f, 1}},
        {{0, 0.5f}, {1, 0}, 100, {0, 0, 1, 1}},
        {{1, 0.5f}, {1, 0}, 25, {0.75f, 0, 0.25f, 1}},
        {{0.5f, 0.5f}, {1, 0}, 50, {0.25f, 0, 0.5f, 1}},
        {{0.5f, 0}, {0, 1}, 40, {0, 0, 1, 0.4f}},
        {{0, 0.5f}, {1, 0}, 150, {0, 0, 1, 1}},
        {{0, 0.5f}, {1, 0}, -5, {0, 0, 0, 1}},
    };
    RefPtr<Texture2D> texture = Texture2D::createWithImage(blank(40, 10));
    // The sprite's temporary RefPtr lasts only to the end of this statement, so the bar must hold
    // its own reference to use the sprite later.
    RefPtr<ProgressTimer> bar = ProgressTimer::create(Sprite::createWithTexture(texture.get()).get());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->getContentSize(), Size(40, 10));
    for (const Case& c : cases) {
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percentage);
        const Rect r = bar->shownPart();
        EXPECT_NEAR(r.getMinX(), c.shown.getMinX(), 1e-5) << c.percentage;
        EXPECT_NEAR(r.getMinY(), c.shown.getMinY(), 1e-5) << c.percentage;
        EXPECT_NEAR(r.size.width, c.shown.size.width, 1e-5) << c.percentage;
        EXPECT_NEAR(r.size.height, c.shown.size.height, 1e-5) << c.percentage;
    }
    EXPECT_FALSE(ProgressTimer::create(nullptr));
}

} // namespace
} // namespace engine::test
