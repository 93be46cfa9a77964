/*
 * Drives a live NailView with simulated touches and checks what the player gets: which item is
 * worn, when a stroke paints, when Done appears and what a reward unlocks. A test calls
 * openNails() before it uses nails(), which dereferences the pointer stored there. Strokes are
 * mostly given in game-layer units and turned into world coordinates by fromGame(), so they land
 * on the same part of the hand in windows of different size. The pixel test also needs useGl()
 * before openNails(), and compares the framebuffer with the alpha of the stencil pictures that
 * Stencil reads.
 */
#include "makeover/NailView.h"
#include "tests/makeover/ItemSceneTest.h"
#include "tests/support/GlDirector.h"

#include "app/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "bridge/NativeCallbacks.h"
#include "frame/SettingPanel.h"
#include "screens/ScreenLayout.h"

#include "engine/nodes/ClippingNode.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Image.h"
#include "engine/store/UserDefault.h"

#include <memory>
#include <optional>

namespace salon::test {
namespace {

using engine::Vec2;

// Category numbers as the strip counts them, from 1 to 7; categories 4 and 6 have no constant here
// and appear as plain numbers.
constexpr int kNailSet = 1, kColour = 2, kTexture = 3, kRing = 5, kTattoo = 7;

class NailViewTest : public ItemSceneTest {
protected:
    // The GL director is released while the fixture is still whole. Left to the member's
    // destructor, it would go only after the base TearDown had run.
    void TearDown() override {
        gl_.reset();
        ItemSceneTest::TearDown();
    }
    // Returns void because ASSERT_NE can only be used in a function without a return value.
    void openNails(engine::Size window = {1080, 1920}) {
        nails_ = open<NailView>(window);
        ASSERT_NE(nails_, nullptr);
    }
    NailView& nails() { return *nails_; }
    // Three icons to a page: categories 1 to 3 are on page 0, 4 to 6 on page 1, and 7 alone on
    // page 2.
    static int pageOf(int category) { return category <= 3 ? 0 : category <= 6 ? 1 : 2; }
    void choose(int category) { chooseCategory(category, pageOf(category)); }

    // A point of the game layer (the canvas's space) in world coordinates.
    Vec2 fromGame(const Vec2& p) { return nails().gameLayer()->convertToWorldSpace(p); }
    // A finger stroke over the hand along game-layer points, one move each.
    void stroke(const std::vector<Vec2>& points) {
        touchDown(fromGame(points.front()));
        // Starts at the second point, as the first was used by the touch down. A list of one point
        // gives a press and a release with no move, and an empty list is not allowed because
        // front() is read.
        for (std::size_t i = 1; i < points.size(); ++i)
            touchMove(fromGame(points[i]));
        touchUp(fromGame(points.back()));
    }
    // Rows across a box of the game layer, `gap` apart, in steps of 4 units.
    void paintBox(float x0, float y0, float x1, float y1, float gap) {
        // Each row is a stroke of its own, so the way back from x1 to x0 leaves no paint. The box
        // from 930 to 1060 with a gap of 6 gives 22 rows, the last at y 1056.
        for (float y = y0; y <= y1; y += gap) {
            std::vector<Vec2> row;
            for (float x = x0; x <= x1; x += 4)
                row.emplace_back(x, y);
            stroke(row);
        }
    }
    // Launches the game itself once GL is installed, so it must run before openNails(). A false
    // result means the machine has no usable display and the caller should skip.
    bool useGl(engine::Size window) {
        gl_ = std::make_unique<engine::test::GlDirector>();
        std::string error;
        if (!gl_->install(static_cast<int>(window.width), static_cast<int>(window.height), &error)) {
            gl_.reset();
            std::cout << "no EGL display: " << error << "\n";
            return false;
        }
        // With drawing off, advancing the clock runs the game without rendering; frame() draws
        // when a picture is wanted.
        director().setDrawsEveryFrame(false);
        launchOn(window);
        return true;
    }
    // Draws first because frames are not rendered by themselves here; without that the read would
    // return an older picture. Empty when the framebuffer cannot be read.
    std::optional<engine::Image> frame() {
        director().drawFrame();
        return director().renderer().readFramebuffer();
    }

    NailView* nails_ = nullptr;
    std::unique_ptr<engine::test::GlDirector> gl_;
};

// The opaque pixels of a nail stencil, read in the game layer's space (the
// stencil pictures are drawn 1:1 around the hand's place).
class Stencil {
public:
    explicit Stencil(int nailSet) {
        // The 1 before the number belongs to the name: set 4 reads "UseNail_Item_1_14.png". Set 0
        // is the one shown before any choice.
        auto bytes =
            engine::FileUtils::instance().getDataFromFile(assetName("UseNail_Item_1_1%d.png", nailSet));
        if (bytes) image_ = engine::decodePng(*bytes);
    }
    [[nodiscard]] bool loaded() const { return image_.has_value(); }
    [[nodiscard]] bool opaqueAt(Vec2 p) const {
        // The picture is centred on (188, 406). With a width of 100 its left edge is at 138, so x
        // 150 falls in column 12. Rows count down from the top while y grows upwards, hence the
        // subtraction the other way round. The floor matters at the edge: -0.5 becomes -1 and is
        // rejected, where a bare cast would give column 0.
        const int px = static_cast<int>(std::floor(p.x - (188.0f - image_->width / 2.0f)));
        const int py = static_cast<int>(std::floor(406.0f + image_->height / 2.0f - p.y));
        if (px < 0 || py < 0 || px >= image_->width || py >= image_->height) return false;
        return image_->row(py)[px * 4 + 3] > 0;
    }
    // Within `slack` units of an opaque pixel (texture filtering at the edge).
    [[nodiscard]] bool nearOpaque(Vec2 p, float slack) const {
        // Tries a grid one unit apart: a slack of 1.5 tests offsets -1.5, -0.5, 0.5 and 1.5 on
        // each axis, 16 points in all, and a slack of 2 tests 25.
        for (float dy = -slack; dy <= slack; dy += 1)
            for (float dx = -slack; dx <= slack; dx += 1)
                if (opaqueAt(p + Vec2(dx, dy))) return true;
        return false;
    }

private:
    std::optional<engine::Image> image_;
};

// Recognises only colour 1, with some room for blending; a test that paints in another colour
// needs other limits. The row is counted from the top, as convertToUI() gives it.
bool isPaint(const engine::Image& image, int x, int y) {
    const std::uint8_t* px = image.row(y) + x * 4;
    return px[0] > 200 && px[1] < 80 && px[2] < 130; // colour 1: (255, 0, 61)
}

TEST_F(NailViewTest, DraggingPaintsOnlyWithAColourChosenAndItsCategoryCurrent) {
    openNails();
    // The last move, from (250, 910) to (300, 915), is about 50.25 units long. The stamp count
    // covers one move and is rounded down, which is why 50 is expected below and not the length of
    // the whole stroke.
    const std::vector<Vec2> across{{150, 900}, {200, 905}, {250, 910}, {300, 915}};
    stroke(across);
    EXPECT_EQ(nails().lastStampCount(), 0) << "no colour yet";
    EXPECT_NE(nails().strip().icon(kColour)->getTag(), ItemScene::kDone);

    choose(kColour);
    stroke(across);
    EXPECT_EQ(nails().lastStampCount(), 0) << "the colour category, but no colour chosen";
    tapItem(4);
    EXPECT_TRUE(nails().paintMode());
    EXPECT_EQ(nails().brush()->getColor(), (engine::Color3B{0, 4, 202}));
    stroke(across);
    EXPECT_EQ(nails().lastStampCount(), 50) << "one stamp per unit of the move";
    EXPECT_EQ(nails().strip().icon(kColour)->getTag(), ItemScene::kDone) << "painting marks the colour done";

    // The colour category differs from the others, where a second tap on the chosen item takes it
    // off.
    tapItem(4);
    EXPECT_TRUE(nails().paintMode()) << "tapping the chosen colour again keeps it";
    EXPECT_EQ(nails().selectedItem(), 4);
    tapItem(15);
    EXPECT_EQ(nails().brush()->getColor(), (engine::Color3B{0, 0, 0}));

    // Leaving the category ends paint mode although a colour is still chosen, so the same stroke
    // must now leave nothing.
    choose(kTexture);
    EXPECT_FALSE(nails().paintMode());
    stroke(across);
    EXPECT_EQ(nails().lastStampCount(), 0) << "another category is current";
}

TEST_F(NailViewTest, AStrokeBegunInTheLockStartsWhereTheFingerIsOnceTheLockEnds) {
    openNails();
    choose(kColour);
    tapItem(1);
    // A short swipe springs back and locks the scene for 1.0 s.
    const Vec2 onStrip = world(nails().strip().icon(3));
    // A drag of 20 units is too short to turn the page, so the strip returns and the lock begins.
    // It starts on an icon so that the strip takes the touch.
    drag({onStrip, onStrip + Vec2(20, 0)}, 0.1, 3);
    ASSERT_TRUE(locked());
    touchDown(fromGame({200, 900}));
    touchMove(fromGame({205, 900}));
    EXPECT_EQ(nails().lastStampCount(), 0) << "ignored while locked";
    waitUnlocked();
    // This is the first move accepted after the lock. It only sets the starting point, so nothing
    // is stamped; measuring from the ignored point at 205 would give 5 stamps. The next move, from
    // 210 to 240, gives 30.
    touchMove(fromGame({210, 900}));
    EXPECT_EQ(nails().lastStampCount(), 0) << "the stroke starts here, not at the parked point";
    EXPECT_EQ(nails().lastPainted(), Vec2(210, 900));
    touchMove(fromGame({240, 900}));
    EXPECT_EQ(nails().lastStampCount(), 30);
    touchUp(fromGame({240, 900}));
    // Lifting the finger clears the stored point, so the next stroke is not joined to this one.
    EXPECT_EQ(nails().lastPainted(), Vec2(NailView::kNoPoint, NailView::kNoPoint));
}

TEST_F(NailViewTest, OnASqueezedSceneTheStrokeIsMeasuredWhereTheFingerIs) {
    openNails();
    choose(kColour);
    tapItem(3);
    // The stored factor and the scene's real scale are set to the same value, so that the view
    // meets a scene that is really squeezed.
    engine::UserDefault::instance().setFloatForKey(keys::AdScale, 0.8f);
    runningScene()->setScaleY(0.8f);
    // World coordinates, not game-layer ones. The move is level, so the vertical squeeze leaves
    // its length at 40, and the expected count is 40 divided by the layout scale, rounded down.
    const Vec2 finger{260, 700}, later{300, 700};
    touchDown(finger);
    touchMove(later);
    // The stored point is taken back to world space with the squeeze in force; it meets the finger
    // only if the stroke allowed for the squeeze when it was stored.
    const Vec2 shown = nails().gameLayer()->convertToWorldSpace(nails().lastPainted());
    EXPECT_NEAR(shown.x, later.x, 0.01f);
    EXPECT_NEAR(shown.y, later.y, 0.01f);
    EXPECT_EQ(nails().lastStampCount(),
              static_cast<int>(std::floor(finger.distance(later) / layout::scale())));
    // Checked before the finger lifts, so the scale must already be back after a move and not only
    // at the end of the touch.
    EXPECT_FLOAT_EQ(runningScene()->getScaleY(), 0.8f) << "the squeeze is put back after the stroke";
    touchUp(later);
}

TEST_F(NailViewTest, TappingTheAppliedItemTakesItOffAndTheCategoryStaysDone) {
    openNails();
    // Colour is left out because its second tap keeps the choice. Picture number 0 of each pattern
    // is what the layer shows with nothing chosen.
    struct Case {
        int category;
        const char* pattern;
        const char* sound;
    };
    const Case cases[] = {{kNailSet, "UseNail_Item_1_%d.png", "NailPutSound.mp3"},
                          {kTexture, "NailTexture_%d.png", "NailPutSound.mp3"},
                          {4, "NailViewDimand_%d.png", "RingSound.mp3"},
                          {kRing, "NailViewRing_%d.png", "RingSound.mp3"},
                          {6, "NailViewBraslate_%d.png", "BraslateSound.mp3"},
                          {kTattoo, "NailViewTatto_%d.png", "BraslateSound.mp3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        choose(c.category);
        // Several cases share a sound file, so the trace is cleared to let each count start at
        // zero.
        clearTrace();
        tapItem(2);
        EXPECT_TRUE(shows(nails().categoryLayer(c.category), assetName(c.pattern, 2)));
        EXPECT_EQ(sounds(c.sound), 1u);
        EXPECT_EQ(nails().strip().icon(c.category)->getTag(), ItemScene::kDone);
        tapItem(2);
        EXPECT_TRUE(shows(nails().categoryLayer(c.category), assetName(c.pattern, 0)));
        EXPECT_EQ(sounds(c.sound), 1u) << "a removal has no effect sound";
        EXPECT_EQ(nails().strip().icon(c.category)->getTag(), ItemScene::kDone);
    }
    EXPECT_EQ(nails().lists().count(kTattoo), 11);
    EXPECT_EQ(nails().lists().count(kColour), 15);
    EXPECT_EQ(nails().lists().count(kNailSet), 8);
}

TEST_F(NailViewTest, ANailSetChangesTheStencilAndTheHandFrontStaysOnTop) {
    openNails();
    choose(kNailSet);
    // Set 3 comes round again to show that going back to an earlier set also replaces the mask.
    for (int n : {3, 8, 3}) {
        tapItem(n);
        // Read again after each tap, since a pointer kept from the previous set may no longer be
        // the current node.
        const engine::ClippingNode* mask = nails().nailMask();
        ASSERT_NE(mask, nullptr);
        EXPECT_TRUE(shows(static_cast<const engine::Sprite*>(mask->getStencil()),
                          assetName("UseNail_Item_1_1%d.png", n)));
        EXPECT_TRUE(mask->isInverted());
        EXPECT_EQ(mask->getAlphaThreshold(), 0.0f);
        // Children draw in z order, ties in the order they came.
        int masks = 0;
        // Both start at 0, so if the hand's front were missing from the children, frontAt would
        // stay 0 and the order check would fail.
        std::size_t maskAt = 0, frontAt = 0;
        const auto& kids = nails().gameLayer()->getChildren();
        for (std::size_t i = 0; i < kids.size(); ++i) {
            masks += dynamic_cast<engine::ClippingNode*>(kids[i].get()) != nullptr;
            if (kids[i].get() == mask) maskAt = i;
            if (kids[i].get() == nails().handFront()) frontAt = i;
        }
        EXPECT_EQ(masks, 1) << "one clipping node at a time";
        EXPECT_LT(maskAt, frontAt) << "nail set " << n;
    }
}

TEST_F(NailViewTest, DoneFollowsTheLastCategoryEvenWhenThatIsAStroke) {
    openNails();
    // Every category but colour, each completed by a tap. Colour needs a stroke, so it is kept for
    // last.
    for (int c : {kNailSet, kTexture, 4, kRing, 6, kTattoo}) {
        choose(c);
        tapItem(1);
    }
    EXPECT_FALSE(nails().doneButton()->isVisible()) << "the colour was never used";
    choose(kColour);
    tapItem(6);
    EXPECT_FALSE(nails().doneButton()->isVisible()) << "a colour chosen is not yet a colour used";
    stroke({{150, 900}, {160, 900}, {170, 900}});
    EXPECT_TRUE(nails().doneButton()->isVisible()) << "the end of the stroke completes the activity";
    EXPECT_EQ(nails().hand()->getTag(), ItemScene::kDone);

    pressDone();
    EXPECT_FALSE(nails().doneButton()->isVisible());
    EXPECT_EQ(events("NailViewEnd"), 1u);
    choose(kRing);
    tapItem(2);
    EXPECT_FALSE(nails().doneButton()->isVisible()) << "shown once";
}

TEST_F(NailViewTest, TheStripHasThreePagesAndSpringsBackAtEitherEnd) {
    openNails();
    EXPECT_EQ(events("NailViewStart"), 1u);
    EXPECT_EQ(NextName, "NailViewNext");
    const float W = nails().strip().width();
    // The first swipe right on page 0 and the second swipe left on page 2 must change nothing; the
    // rest move by one page. The layer sits at minus the page times the width, so page 2 is at
    // -2W.
    for (const auto& [dx, page] :
         std::vector<std::pair<float, int>>{{200, 0}, {-200, 1}, {-200, 2}, {-200, 2}, {200, 1}}) {
        swipe(dx);
        EXPECT_EQ(nails().strip().page(), page) << dx;
        EXPECT_FLOAT_EQ(nails().strip().layer()->getPositionX(), -W * static_cast<float>(page));
    }
}

TEST_F(NailViewTest, ARewardUnlocksEveryItemOfTheCurrentCategory) {
    LockManage = true;
    openNails();
    choose(kTattoo);
    // With locking on, items 1 and 2 are free and 3 to 11 carry a badge.
    for (int n = 1; n <= 11; ++n)
        EXPECT_EQ(nails().lockedItems().badge(kTattoo, n)->isVisible(), n > 2) << n;
    tapItem(11);
    ASSERT_TRUE(nails().lockedItems().isPopupOpen());
    advance(0.6);
    tap(world(nails().lockedItems().watchButton()));
    advance(0.5);
    // Calls the reward callback directly in place of a watched advertisement; the step then lets
    // the game act on it before the results are read.
    PelloraOnUserEarnedReward();
    step();
    EXPECT_EQ(NativeBridge::GetUserDefaultInt(keys::numbered(keys::BA_ThumbButtons_New, kTattoo)), 1);
    for (int n = 1; n <= 11; ++n)
        EXPECT_FALSE(nails().lockedItems().badge(kTattoo, n)->isVisible()) << n;
    // The reward only unlocks. Item 11, whose tap opened the popup, is not put on until it is
    // tapped again.
    EXPECT_TRUE(shows(nails().categoryLayer(kTattoo), "NailViewTatto_0.png"));
    waitUnlocked();
    tapItem(11);
    EXPECT_TRUE(shows(nails().categoryLayer(kTattoo), "NailViewTatto_11.png"));
}

// Real pixels on a long phone: the paint shows under the finger, only where
// the current nail set's stencil is opaque, and follows a change of set.
TEST_F(NailViewTest, PaintShowsUnderTheFingerAndOnlyThroughTheNails) {
    const engine::Size window{1080, 2340};
    if (!useGl(window)) GTEST_SKIP();
    openNails(window);
    // With an offset of zero, a conversion that forgot the frame's position would still pass, so
    // the test insists on a window where the offset counts.
    ASSERT_GT(GameLayerPositionY, 0.0f) << "the frame stands above the bottom on this window";
    const Stencil first(0), pointed(4);
    ASSERT_TRUE(first.loaded() && pointed.loaded());

    choose(kColour);
    tapItem(1);
    // The middle finger's nail and around it.
    const float x0 = 195, x1 = 275, y0 = 930, y1 = 1060;
    paintBox(x0, y0, x1, y1, 6);
    advance(0.5);

    // Returns a picture, so a failed read is reported with ADD_FAILURE and an empty image; an
    // ASSERT would not compile here.
    auto checkPaint = [&](const Stencil& stencil, const char* what) -> engine::Image {
        auto shot = frame();
        if (!shot) {
            ADD_FAILURE() << "no frame read back";
            return {};
        }
        int painted = 0, outside = 0;
        // Window rows grow downwards, so the box's upper left in game units becomes the low
        // corner. The extra 20 units on each side let paint that spilled out of the box be seen.
        const engine::Vec2 lo = director().convertToUI(fromGame({x0 - 20, y1 + 20}));
        const engine::Vec2 hi = director().convertToUI(fromGame({x1 + 20, y0 - 20}));
        for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y) {
            for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x) {
                if (!isPaint(*shot, x, y)) continue;
                ++painted;
                // Half a pixel is added to measure from the pixel's centre, and the point is then
                // carried back to the stencil's space.
                const Vec2 game = nails().gameLayer()->convertToNodeSpace(
                    director().convertToGL({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}));
                outside += !stencil.nearOpaque(game, 1.5f);
            }
        }
        // Keeps the next check from passing simply because nothing was painted.
        EXPECT_GT(painted, 200) << what;
        EXPECT_EQ(outside, 0) << what << ": paint outside the nails";
        return *shot;
    };
    const engine::Image before = checkPaint(first, "first nail set");

    // Under the finger: a painted point on the nail shows the paint there.
    Vec2 onNail;
    // Vec2() means nothing found yet, which cannot clash with a result because the search starts
    // at (215, 930). Three opaque corners are required, and the point chosen, (x + 2, y + 3), lies
    // inside their triangle, away from the nail's edge.
    for (float y = y0; y <= y1 && onNail == Vec2(); y += 6)
        for (float x = x0 + 20; x <= x1 - 20; x += 4)
            if (first.opaqueAt({x, y}) && first.opaqueAt({x, y + 6}) && first.opaqueAt({x + 6, y})) {
                onNail = {x + 2, y + 3};
                break;
            }
    ASSERT_NE(onNail, Vec2());
    const Vec2 pixel = director().convertToUI(fromGame(onNail));
    EXPECT_TRUE(isPaint(before, static_cast<int>(pixel.x), static_cast<int>(pixel.y)))
        << "the paint lies under the finger at " << onNail.x << "," << onNail.y;

    choose(kNailSet);
    tapItem(4);
    advance(3.0); // the fingertip sparkles die out
    const engine::Image after = checkPaint(pointed, "pointed nail set");
    int gone = 0, appeared = 0;
    // Nothing is repainted between the two pictures, so differences come from the stencil alone.
    // The slack of 2 leaves out points along the other set's outline, where filtering could go
    // either way.
    for (float y = y0; y <= y1; y += 2) {
        for (float x = x0; x <= x1; x += 2) {
            const Vec2 at = director().convertToUI(fromGame({x, y}));
            const int px = static_cast<int>(at.x), py = static_cast<int>(at.y);
            gone += first.opaqueAt({x, y}) && !pointed.nearOpaque({x, y}, 2) && isPaint(before, px, py) &&
                    !isPaint(after, px, py);
            // The reverse case: these points were stroked while the first set hid them, so the
            // canvas must have kept paint that was not visible.
            appeared += pointed.opaqueAt({x, y}) && !first.nearOpaque({x, y}, 2) &&
                        !isPaint(before, px, py) && isPaint(after, px, py);
        }
    }
    EXPECT_GT(gone, 0) << "paint outside the new nails no longer shows";
    EXPECT_GT(appeared, 0) << "paint under the new nails shows";
}

} // namespace
} // namespace salon::test
