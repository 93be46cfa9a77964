/*
 * Checks rendered text through its reported lines and through the pixels it leaves in the image.
 * Tests build a style from a common base, render it through the shared rasterizer instance and
 * measure the result with a bounding box of visible pixels, if needed of one colour. Positions are
 * compared with tolerances, since antialiasing and font metrics shift edges by a few pixels. The
 * font and its fallback are read from the machine running the tests.
 */
#include "engine/resources/FontRasterizer.h"

#include <gtest/gtest.h>

#include <fstream>

using engine::FontRasterizer;
using engine::RenderedText;
using engine::TextHAlign;
using engine::TextStyle;
using engine::TextVAlign;

namespace {

// SingleLineFitsItsInk expects this exact path back in fontUsed, so the font must be installed
// here for it to pass.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Starts inside out, with minimums huge and maximums at -1, so the first pixel sets all four
// sides. If none is found maxX stays -1, which is what empty() tests.
struct Box {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    [[nodiscard]] bool empty() const { return maxX < 0; }
};

// Bounding box of the pixels whose alpha exceeds the threshold, optionally of one colour.
Box inkBox(const engine::Image& image, int threshold = 64, const engine::Color4B* colour = nullptr) {
    Box b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.row(y) + x * 4;
            // The comparison is strict, so a threshold of 0 counts even the faintest pixel and 128
            // leaves out soft edges.
            if (p[3] <= threshold) continue;
            // Each channel may differ by up to 40, which lets slightly blended pixels through:
            // (220, 30, 10) still counts as pure red. The alpha of the wanted colour is not
            // compared.
            if (colour && (std::abs(p[0] - colour->r) > 40 || std::abs(p[1] - colour->g) > 40 ||
                           std::abs(p[2] - colour->b) > 40))
                continue;
            b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
            b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
        }
    return b;
}

TextStyle style(float size = 24) {
    TextStyle s;
    s.fontFile = kDejaVu;
    s.fontSize = size;
    return s;
}

// A failed render is recorded without stopping the test, and an empty result comes back in its
// place. Assert on sizes before indexing into it.
RenderedText renderOk(std::string_view text, const TextStyle& s) {
    auto r = FontRasterizer::instance().render(text, s);
    EXPECT_TRUE(r);
    return r ? std::move(*r) : RenderedText{};
}

TEST(FontRasterizer, SingleLineFitsItsInk) {
    RenderedText r = renderOk("Hello", style(32));
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].text, "Hello");
    EXPECT_EQ(r.fontUsed, kDejaVu);
    EXPECT_TRUE(r.warnings.empty());
    // The reported line width is fractional while the image has whole pixels, hence the tolerance
    // of one.
    EXPECT_NEAR(r.image.width, r.lines[0].width, 1.0f);
    EXPECT_GT(r.image.height, 30);
    EXPECT_LT(r.image.height, 45);
    Box ink = inkBox(r.image);
    ASSERT_FALSE(ink.empty());
    // With no dimensions set the image hugs the text, so ink must begin within 4 pixels of the
    // left edge and end within about 4 of the right.
    EXPECT_LE(ink.minX, 4);
    EXPECT_GE(ink.maxX, r.image.width - 4);
    // Larger text is wider, in proportion.
    RenderedText big = renderOk("Hello", style(64));
    EXPECT_NEAR(big.lines[0].width / r.lines[0].width, 2.0f, 0.1f);
}

TEST(FontRasterizer, WrapsOnWordsInsideItsDimensions) {
    TextStyle s = style(20);
    // The width is fixed at 120, while a height of 0 lets the image grow with the number of lines.
    s.dimensions = {120, 0};
    RenderedText r = renderOk("The quick brown fox jumps over the lazy dog", s);
    EXPECT_EQ(r.image.width, 120);
    ASSERT_GE(r.lines.size(), 3u);
    std::string joined;
    for (const auto& line : r.lines) {
        EXPECT_LE(line.width, 120.0f) << line.text;
        // The space at a break belongs to neither line, so joining the lines with single spaces
        // must rebuild the input.
        EXPECT_NE(line.text.front(), ' ');
        EXPECT_NE(line.text.back(), ' ');
        joined += (joined.empty() ? "" : " ") + line.text;
    }
    EXPECT_EQ(joined, "The quick brown fox jumps over the lazy dog"); // breaks only at spaces
    // Lines advance by lineHeight from one to the next, and the last adds roughly its own text
    // height: four lines come to three advances plus about 24.
    EXPECT_NEAR(r.image.height, r.lineHeight * (r.lines.size() - 1) + 24, 6);
    // Threshold 0 makes even faint antialiased pixels count towards the box.
    Box ink = inkBox(r.image, 0);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.minX, 0);
    EXPECT_LT(ink.maxX, 120);

    // A word wider than the line is broken between characters.
    s.dimensions = {50, 0};
    RenderedText longWord = renderOk("Incomprehensibilities", s);
    EXPECT_GE(longWord.lines.size(), 3u);
    for (const auto& line : longWord.lines)
        EXPECT_LE(line.width, 50.0f) << line.text;
}

TEST(FontRasterizer, NewlinesMakeLinesEvenWhenEmpty) {
    // A carriage return and newline together make one break, spaces before a break are dropped,
    // and a newline at the end opens a last, empty line.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"one\n\nthree", {"one", "", "three"}},
        {"trailing  \n", {"trailing", ""}},
        {"x", {"x"}},
    };
    for (const auto& [text, expected] : cases) {
        RenderedText r = renderOk(text, style());
        std::vector<std::string> got;
        for (const auto& line : r.lines)
            got.push_back(line.text);
        EXPECT_EQ(got, expected) << text;
        if (got.size() > 1) {
            EXPECT_NEAR(r.lines[1].baseline - r.lines[0].baseline, r.lineHeight, 0.01f);
        }
    }
}

TEST(FontRasterizer, HorizontalAndVerticalAlignment) {
    struct Case {
        TextHAlign h;
        TextVAlign v;
        int expectX; // -1 left edge, 0 centre, 1 right edge
        int expectY; // -1 top, 0 middle, 1 bottom
    };
    const Case cases[] = {
        {TextHAlign::Left, TextVAlign::Top, -1, -1},   {TextHAlign::Center, TextVAlign::Center, 0, 0},
        {TextHAlign::Right, TextVAlign::Bottom, 1, 1}, {TextHAlign::Right, TextVAlign::Top, 1, -1},
        {TextHAlign::Left, TextVAlign::Bottom, -1, 1}, {TextHAlign::Center, TextVAlign::Top, 0, -1},
    };
    const int W = 300, H = 200;
    for (const Case& c : cases) {
        // The box is much larger than the word, so the spare room shows where alignment put it.
        TextStyle s = style(24);
        s.dimensions = {W, H};
        s.hAlign = c.h;
        s.vAlign = c.v;
        RenderedText r = renderOk("Mid", s);
        ASSERT_EQ(r.image.width, W);
        ASSERT_EQ(r.image.height, H);
        Box ink = inkBox(r.image);
        ASSERT_FALSE(ink.empty());
        // Turns the ink box into gaps from each edge, 0 meaning that ink touches it: ink from x =
        // 2 to 40 in a width of 300 leaves 2 on the left and 300 - 1 - 40 = 259 on the right.
        const int left = ink.minX, right = W - 1 - ink.maxX, top = ink.minY, bottom = H - 1 - ink.maxY;
        SCOPED_TRACE(testing::Message()
                     << "ink l=" << left << " r=" << right << " t=" << top << " b=" << bottom);
        // The gap on the aligned side, or the imbalance when centred.
        const int gapX = c.expectX < 0 ? left : c.expectX > 0 ? right : std::abs(left - right);
        const int gapY = c.expectY < 0 ? top : c.expectY > 0 ? bottom : std::abs(top - bottom);
        EXPECT_LE(gapX, 4);
        EXPECT_LE(gapY, 10); // ascender and descender room stays empty around the ink
    }
}

TEST(FontRasterizer, FixedHeightClipsLowerLines) {
    TextStyle s = style(20);
    s.dimensions = {200, 30};
    RenderedText r = renderOk("first\nsecond\nthird", s);
    EXPECT_EQ(r.image.height, 30);
    // Clipping affects the image alone: the three lines are still reported though 30 pixels cannot
    // show them, and `clipped` tells the caller so.
    EXPECT_EQ(r.lines.size(), 3u);
    EXPECT_TRUE(r.clipped);
    s.dimensions = {200, 100};
    EXPECT_FALSE(renderOk("first\nsecond\nthird", s).clipped);
}

TEST(FontRasterizer, MissingFontFallsBackWithAWarning) {
    TextStyle s = style();
    s.fontFile = "/nonexistent/Fancy.ttf";
    RenderedText r = renderOk("Fallback", s);
    EXPECT_FALSE(inkBox(r.image).empty());
    // Exactly one warning is expected, and it must name the font that was asked for.
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("Fancy.ttf"), std::string::npos);
    // Expects the first fallback path, so that font too must be present on the machine.
    EXPECT_EQ(r.fontUsed, FontRasterizer::fallbackFontPaths().front());

    // A file that is no font at all.
    const std::string junk = std::string(SALON_BINARY_DIR) + "/not-a-font.ttf";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before canLoad reads it.
    std::ofstream(junk) << "this is not a font";
    EXPECT_FALSE(FontRasterizer::instance().canLoad(junk));
    s.fontFile = junk;
    EXPECT_FALSE(renderOk("x", s).warnings.empty());
}

TEST(FontRasterizer, OutlineAndShadowLayers) {
    const engine::Color4B red{255, 0, 0, 255}, black{0, 0, 0, 255}, blue{0, 0, 255, 255};
    TextStyle plainStyle = style(40);
    plainStyle.colour = red;
    RenderedText plain = renderOk("O", plainStyle);
    // The plain letter is the yardstick for the outlined one; threshold 128 keeps soft edges out
    // of both.
    Box fill = inkBox(plain.image, 128, &red);

    TextStyle outlined = plainStyle;
    outlined.outline = TextStyle::Outline{3, black};
    RenderedText o = renderOk("O", outlined);
    Box stroke = inkBox(o.image, 128, &black);
    Box inner = inkBox(o.image, 128, &red);
    ASSERT_FALSE(stroke.empty());
    ASSERT_FALSE(inner.empty());
    // The outline surrounds the fill by about its width.
    EXPECT_NEAR((stroke.maxX - stroke.minX) - (inner.maxX - inner.minX), 6, 3);
    // The outline must grow outwards and leave the fill at its former width.
    EXPECT_NEAR((inner.maxX - inner.minX), (fill.maxX - fill.minX), 2);
    EXPECT_GE(o.image.width, plain.image.width + 6);

    TextStyle shadowed = plainStyle;
    shadowed.shadow = TextStyle::Shadow{{6, -6}, 0, blue};
    RenderedText sh = renderOk("O", shadowed);
    Box shadow = inkBox(sh.image, 128, &blue);
    Box text = inkBox(sh.image, 128, &red);
    ASSERT_FALSE(shadow.empty());
    // The right and bottom edges are compared because there the shifted shadow sticks out beyond
    // the letter.
    EXPECT_NEAR(shadow.maxX - text.maxX, 6, 1); // right ...
    EXPECT_NEAR(shadow.maxY - text.maxY, 6, 1); // ... and down (y up offset)

    shadowed.shadow->blur = 6;
    RenderedText blurred = renderOk("O", shadowed);
    int soft = 0;
    // Starts at 3 and steps by 4 to visit alpha bytes, adding 1 for each value from 1 to 99.
    for (std::size_t i = 3; i < blurred.image.pixels.size(); i += 4)
        soft += blurred.image.pixels[i] > 0 && blurred.image.pixels[i] < 100;
    EXPECT_GT(soft, 100); // the blur leaves a soft fringe
}

TEST(FontRasterizer, AlphaOnlyOutputAndOddInput) {
    TextStyle s = style();
    s.alphaOnly = true;
    s.colour = {10, 20, 30, 255};
    RenderedText r = renderOk("Ab", s);
    for (std::size_t i = 0; i < r.image.pixels.size(); i += 4) {
        // The requested colour must be ignored: red and blue are 255 even in empty pixels, and the
        // letter shapes live in alpha.
        ASSERT_EQ(r.image.pixels[i], 255);
        ASSERT_EQ(r.image.pixels[i + 2], 255);
    }
    EXPECT_FALSE(inkBox(r.image).empty());

    // Empty text without dimensions has nothing to size an image by; with a box, as below, the
    // requested width is kept.
    EXPECT_TRUE(renderOk("", style()).image.empty());
    TextStyle boxed = style();
    boxed.dimensions = {40, 20};
    EXPECT_EQ(renderOk("", boxed).image.width, 40);
    // Two bytes that cannot occur in UTF-8, then a three-byte character cut after two: the render
    // must still succeed and give lines.
    EXPECT_FALSE(renderOk("bad \xff\xfe utf8 \xe2\x82", style()).lines.empty());
    EXPECT_FALSE(renderOk("caf\xc3\xa9 \xe2\x98\xba", style()).image.empty());
    // A negative size must produce a warning, not a failure, since renderOk also expects success.
    TextStyle badSize = style(-3);
    EXPECT_FALSE(renderOk("x", badSize).warnings.empty());
}

} // namespace
