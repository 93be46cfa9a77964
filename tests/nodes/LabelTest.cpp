/*
 * Checks text labels through what callers can observe: content size, line layout, texture and the
 * quads of a recorded frame. Two units run side by side, since sizes, lines and quad corners are
 * in design units while the texture is counted in pixels. The ratio between them, the density,
 * follows from the window and the design size. An existing label takes up a new density when it
 * next draws, so tests that change the design draw a frame before they expect a new texture. A
 * setter that changes the text renders straight away.
 */
#include "tests/nodes/NodeTestSupport.h"

#include "engine/nodes/Label.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

namespace engine::test {
namespace {

class LabelTest : public NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        // copy_file throws if its target exists, so the writable folder must not hold a Game.ttf
        // yet, and front() needs at least one fallback path. The copy gives the tests a font they
        // can ask for by a fixed name.
        std::filesystem::copy_file(FontRasterizer::fallbackFontPaths().front(),
                                   writableFolder() + "/Game.ttf");
    }
};

TEST_F(LabelTest, RendersItsTextIntoAQuadOfItsOwnSize) {
    RefPtr<Label> label = Label::createWithTTF("Play", "Game.ttf", 40);
    ASSERT_TRUE(label);
    scene_->addChild(label);
    label->setPosition({500, 600});
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 60);
    EXPECT_GT(size.height, 40);
    ASSERT_TRUE(label->getTexture());
    EXPECT_EQ(label->getTexture()->getContentSize(), size);
    EXPECT_EQ(label->getLayout().lines.size(), 1u);
    EXPECT_EQ(countTrace("asset.missing"), 0u);

    // The colour shows up in the quad's vertices, so the check below reads it there and not from
    // the texture's pixels.
    label->setColor({0, 255, 0});
    const std::vector<Quad> quads = drawFrame();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].v[1].x - quads[0].v[0].x, size.width, 1e-3);
    EXPECT_NEAR(centreOf(quads[0]).x, 500, 1e-3); // anchored at its centre
    EXPECT_EQ(quads[0].v[0].color, (Color4B{0, 255, 0, 255}));

    // New text re-renders at once; the same text keeps the texture.
    Texture2D* before = label->getTexture();
    label->setString("Play");
    EXPECT_EQ(label->getTexture(), before);
    label->setString("Play again");
    EXPECT_NE(label->getTexture(), before);
    EXPECT_GT(label->getContentSize().width, size.width * 1.5f);
    EXPECT_EQ(label->getString(), "Play again");
}

TEST_F(LabelTest, DimensionsWrapAndAlignmentChangesRerender) {
    // The width of 120 is the wrapping limit and the height of 200 fixes the box, so the content
    // size is the whole box, however little of it the lines fill.
    RefPtr<Label> label = Label::createWithTTF("one two three four five six", "Game.ttf", 24, {120, 200},
                                               TextHAlign::Center, TextVAlign::Center);
    EXPECT_EQ(label->getContentSize(), Size(120, 200));
    EXPECT_GE(label->getLayout().lines.size(), 2u);
    for (const auto& line : label->getLayout().lines)
        EXPECT_LE(line.width, 120);
    // Copied out as a number, because the alignment change below lays the lines out again. A
    // centred line narrower than 120 has spare room on its left, which left alignment takes away.
    const float centred = label->getLayout().lines[0].left;
    label->setHorizontalAlignment(TextHAlign::Left);
    EXPECT_LT(label->getLayout().lines[0].left, centred);
    // Zero for both sides removes the box and with it the wrapping limit, so the six words go back
    // onto one line.
    label->setDimensions(0, 0);
    EXPECT_EQ(label->getLayout().lines.size(), 1u);
}

TEST_F(LabelTest, MissingFontIsNotedOnceAndTheFallbackDraws) {
    RefPtr<Label> a = Label::createWithTTF("Hi", "Missing.ttf", 30);
    RefPtr<Label> b = Label::createWithTTF("Ho", "Missing.ttf", 30);
    // Both labels ask for the same absent font, yet one record is expected. The second label's
    // layout still carries its own warning, so each label can be asked what went wrong.
    EXPECT_EQ(countMissing("Missing.ttf"), 1u);
    EXPECT_GT(a->getContentSize().width, 0);
    EXPECT_FALSE(b->getLayout().warnings.empty());
}

TEST_F(LabelTest, EffectsGrowThePictureAndEmptyTextDrawsNothing) {
    RefPtr<Label> label = Label::createWithTTF("Go", "Game.ttf", 30);
    scene_->addChild(label);
    const Size plain = label->getContentSize();
    label->enableOutline({0, 0, 0, 255}, 3);
    const Size outlined = label->getContentSize();
    // An outline of 3 adds 3 on the left and 3 on the right, 6 in all; the tolerance of 1 leaves
    // room for rounding to whole pixels.
    EXPECT_NEAR(outlined.width - plain.width, 6, 1);
    label->enableShadow({0, 0, 0, 128}, {4, -4}, 2);
    EXPECT_GT(label->getContentSize().width, outlined.width);
    label->disableEffect();
    // Exact equality: removing the effects must leave no trace of the outline or shadow margins in
    // the size.
    EXPECT_EQ(label->getContentSize(), plain);

    // The label stays in the scene with empty text, so the empty frame shows that the label itself
    // adds no quad.
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size());
    EXPECT_TRUE(drawFrame().empty());
}

// What a label lays out, in design units: it must not depend on the density.
struct Measured {
    Size content;
    std::vector<RenderedText::Line> lines;
    float lineHeight = 0;
};

// Copies the lines out, so the result stays as it was when the label later renders again at
// another density.
Measured measure(const Label& label) {
    return {label.getContentSize(), label.getLayout().lines, label.getLayout().lineHeight};
}

// Compares exactly, without a tolerance, because layout may not shift at all with density. The
// ASSERT on the line count guards the indexing in the loop; when it fails it leaves this helper
// only, and the calling test goes on.
void expectSameLayout(const Measured& at1, const Measured& dense, const std::string& what) {
    EXPECT_EQ(dense.content, at1.content) << what;
    EXPECT_EQ(dense.lineHeight, at1.lineHeight) << what;
    ASSERT_EQ(dense.lines.size(), at1.lines.size()) << what;
    for (std::size_t n = 0; n < at1.lines.size(); ++n) {
        EXPECT_EQ(dense.lines[n].text, at1.lines[n].text) << what << " line " << n;
        EXPECT_EQ(dense.lines[n].left, at1.lines[n].left) << what << " line " << n;
        EXPECT_EQ(dense.lines[n].baseline, at1.lines[n].baseline) << what << " line " << n;
    }
}

TEST_F(LabelTest, DenseWindowsGetDenserTexturesOverTheSameLayout) {
    struct Case {
        const char* name;
        // A factory and not a finished label, so that each label is created after the loop has put
        // the design back to one pixel per unit.
        std::function<RefPtr<Label>()> make;
    };
    const std::vector<Case> cases = {
        {"fitted one line", [] { return Label::createWithTTF("Play now", "Game.ttf", 40); }},
        {"wrapped, centred, flipped",
         [] {
             RefPtr<Label> l = Label::createWithTTF("one two three four five six seven", "Game.ttf", 26,
                                                    {150, 0}, TextHAlign::Center);
             l->setFlippedX(true);
             return l;
         }},
        {"fixed box aligned bottom right",
         [] {
             return Label::createWithTTF("Level 12\nGoal", "Game.ttf", 30, {171, 97}, TextHAlign::Right,
                                         TextVAlign::Bottom);
         }},
        {"outline and blurred shadow",
         [] {
             RefPtr<Label> l = Label::createWithTTF("Wow!", "Game.ttf", 36);
             l->enableOutline({0, 0, 0, 255}, 3);
             l->enableShadow({0, 0, 0, 128}, {3, -5}, 4);
             return l;
         }},
    };
    // The same window at one and at 1.6875 pixels per design unit.
    const struct {
        Size design;
        ResolutionPolicy policy;
        float density;
    } windows[] = {{{1080, 1920}, ResolutionPolicy::EXACT_FIT, 1},
                   {{640, 1136}, ResolutionPolicy::FIXED_WIDTH, 1.6875f}};

    for (const Case& c : cases) {
        // The previous case ends in the 640 wide design. Without this reset the next label would
        // be made dense and the reference measurement would no longer be the one for density 1.
        setDesign(1080, 1920);
        RefPtr<Label> label = c.make();
        ASSERT_TRUE(label) << c.name;
        scene_->addChild(label);
        label->setPosition({300, 400});
        label->setAnchorPoint({0.25f, 0.75f});
        const Measured at1 = measure(*label);
        for (const auto& window : windows) {
            const std::string what = std::string(c.name) + " at " + std::to_string(window.density);
            setDesign(window.design.width, window.design.height, window.policy);
            // Drawing comes first because it is what makes the label take up the new density; the
            // checks below read the result.
            const std::vector<Quad> quads = drawFrame();
            EXPECT_EQ(label->getRenderDensity(), window.density) << what;
            expectSameLayout(at1, measure(*label), what);

            const Size pixels = label->getTexture()->getContentSize();
            // The texture must cover the content and may exceed it by at most one pixel on each
            // axis. The fixed box of 171 by 97 at 1.6875 needs 288.5625 by 163.6875 pixels, so 289
            // by 164 passes. The 1e-3 absorbs float error.
            EXPECT_GE(pixels.width, at1.content.width * window.density - 1e-3f) << what;
            EXPECT_LE(pixels.width, at1.content.width * window.density + 1) << what;
            EXPECT_GE(pixels.height, at1.content.height * window.density - 1e-3f) << what;
            EXPECT_LE(pixels.height, at1.content.height * window.density + 1) << what;

            // The quad covers the content box where the anchor puts it.
            ASSERT_EQ(quads.size(), 1u) << what;
            const Quad& q = quads[0];
            // For the 171 by 97 box, left is 300 - 42.75 = 257.25 and bottom is 400 - 72.75 =
            // 327.25. Density does not enter into it, as the quad is in design units.
            const float left = 300 - 0.25f * at1.content.width, bottom = 400 - 0.75f * at1.content.height;
            // Taking min and max keeps the check independent of which corner is on the left, which
            // matters for the flipped case.
            EXPECT_NEAR(std::min(q.v[0].x, q.v[1].x), left, 1e-3) << what;
            EXPECT_NEAR(std::max(q.v[0].x, q.v[1].x), left + at1.content.width, 1e-3) << what;
            EXPECT_NEAR(q.v[0].y, bottom, 1e-3) << what;
            EXPECT_NEAR(q.v[2].y, bottom + at1.content.height, 1e-3) << what;
        }
        // A label left behind would add its own quad to the next case, which expects exactly one.
        label->removeFromParent();
    }
}

TEST_F(LabelTest, ReRendersOnlyWhenTheDensityChanges) {
    RefPtr<Label> label = Label::createWithTTF("Score", "Game.ttf", 32);
    scene_->addChild(label);
    ASSERT_EQ(label->getRenderDensity(), 1);
    Texture2D* texture = label->getTexture();
    drawFrame();
    EXPECT_EQ(label->getTexture(), texture);

    // A design set after the label was made applies when it next draws.
    setDesign(640, 1136, ResolutionPolicy::FIXED_WIDTH);
    // Setting the design alone must not touch the texture; the change comes with the drawFrame
    // below.
    EXPECT_EQ(label->getTexture(), texture);
    drawFrame();
    EXPECT_EQ(label->getRenderDensity(), 1.6875f);
    EXPECT_NE(label->getTexture(), texture);
    texture = label->getTexture();
    drawFrame();
    drawFrame();
    EXPECT_EQ(label->getTexture(), texture);
    // A change the density steps swallow, then a real one.
    director().setFrameSize({1081, 1920});
    drawFrame();
    EXPECT_EQ(label->getTexture(), texture);
    // A stretched design is rendered for its denser axis.
    director().setFrameSize({1080, 1920});
    // Horizontally 1080 / 1080 = 1, vertically 1920 / 960 = 2; the larger one wins.
    setDesign(1080, 960, ResolutionPolicy::EXACT_FIT);
    drawFrame();
    EXPECT_EQ(label->getRenderDensity(), 2);
    // Setters render at the current density straight away.
    label->setString("Score 10");
    EXPECT_EQ(label->getRenderDensity(), 2);
    EXPECT_GE(label->getTexture()->getPixelsWide(), 2 * label->getContentSize().width);
}

TEST_F(LabelTest, TooDenseForTheTextureLimitRendersAsDenseAsTheLimitAllows) {
    setDesign(135, 240); // eight pixels per unit
    // At density 8 a width of 1500 would need 12000 pixels. The label is expected to lower its
    // pixels per unit until the width just meets the limit, while its content size stays 1500 by
    // 20.
    RefPtr<Label> label = Label::createWithTTF("wide", "Game.ttf", 12, {1500, 20});
    EXPECT_EQ(label->getContentSize(), Size(1500, 20));
    EXPECT_EQ(label->getTexture()->getPixelsWide(), kMaxImageSide);
    EXPECT_NEAR(label->getLayout().pixelsPerUnit, kMaxImageSide / 1500.0f, 1e-3);
}

TEST(LabelDensityTest, WindowScalesRoundToSixteenthsOfAtLeastOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Rounding goes to the nearest sixteenth: 2.26 is 36.16 sixteenths, so 36 / 16 = 2.25. Results
    // stay within 1 to 8. Infinity gives 1 and not 8, so it is treated like NaN as unusable, not
    // as a very large scale.
    const std::pair<float, float> cases[] = {
        {0.5f, 1},      {1, 1}, {1.01f, 1}, {1.6875f, 1.6875f}, {1.69f, 1.6875f}, {1.125f, 1.125f},
        {2.26f, 2.25f}, {3, 3}, {100, 8},   {nan, 1},           {inf, 1},         {-2, 1},
    };
    for (auto [scale, density] : cases)
        EXPECT_EQ(Label::densityFor(scale), density) << scale;
}

} // namespace
} // namespace engine::test
