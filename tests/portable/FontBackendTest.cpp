// Text drawn through stb_truetype beside FreeType: the same layout (line
// breaks, widths, baselines, picture sizes) and glyph pixels within a small
// difference (FreeType hints its outlines, stb does not: edges move by up to
// a pixel), with outlines and shadows as the game draws its labels.
#include "engine/resources/FontRasterizer.h"
#include "tests/portable/PortableTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using engine::FontRasterizer;
using engine::TextStyle;

const char* const kFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

// Mean absolute difference per channel over the whole picture, as two
// screenshots are compared.
double meanDifference(const engine::Image& a, const engine::Image& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / static_cast<double>(a.pixels.size());
}

// The ink of a picture: its alpha summed.
double ink(const engine::Image& image) {
    double sum = 0;
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        sum += image.pixels[i];
    return sum;
}

TEST(FontBackend, SameLayoutAndNearlyTheSameGlyphs) {
    FontRasterizer native(engine::native::fonts()), portable(engine::portable::fonts());
    struct Case {
        const char* text;
        float size, width, ppu;
        bool outline, shadow;
    };
    const Case cases[] = {
        {"Hair Spa", 40, 0, 1, false, false},
        {"Loading... 42%", 24, 0, 1, false, false},
        {"AVATAR Wave, Toy & Yoga", 31.5f, 0, 1, false, false},
        {"Are you sure you want to exit the salon and lose this look?", 28, 300, 1, false, false},
        {"PLAY", 60, 0, 1, true, true},
        {"Make her shine\nsecond line", 22, 0, 2.5f, true, false},
        {"small text 10px", 10, 0, 1, false, true},
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac 1080", 36, 0, 1.6875f, false, false},
    };
    for (const char* font : kFonts) {
        ASSERT_TRUE(std::filesystem::exists(font)) << font;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(font) + ": " + c.text);
            TextStyle style;
            style.fontFile = font;
            style.fontSize = c.size;
            style.dimensions = {c.width, 0};
            style.pixelsPerUnit = c.ppu;
            if (c.outline) style.outline = TextStyle::Outline{3, {40, 0, 60, 255}};
            if (c.shadow) style.shadow = TextStyle::Shadow{{2, -3}, 2, {0, 0, 0, 160}};
            const auto a = native.render(c.text, style);
            const auto b = portable.render(c.text, style);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a->lineHeight, b->lineHeight);
            EXPECT_EQ(a->size.width, b->size.width);
            EXPECT_EQ(a->size.height, b->size.height);
            ASSERT_EQ(a->lines.size(), b->lines.size());
            for (std::size_t i = 0; i < a->lines.size(); ++i) {
                EXPECT_EQ(a->lines[i].text, b->lines[i].text);
                EXPECT_EQ(a->lines[i].width, b->lines[i].width);
                EXPECT_EQ(a->lines[i].baseline, b->lines[i].baseline);
            }
            ASSERT_EQ(a->image.width, b->image.width);
            ASSERT_EQ(a->image.height, b->image.height);
            // Hinting moves FreeType's edges by up to a pixel; the ink stays.
            EXPECT_LE(meanDifference(a->image, b->image), 12.0);
            EXPECT_NEAR(ink(b->image) / ink(a->image), 1.0, 0.1);
        }
    }
}

TEST(FontBackend, MissingOrBrokenFontsAreRefusedAlike) {
    const auto broken = std::filesystem::temp_directory_path() / "salon-not-a-font.ttf";
    {
        std::FILE* f = std::fopen(broken.c_str(), "wb");
        std::fputs("this is not a font file at all, only some text", f);
        std::fclose(f);
    }
    for (const std::string& path : {std::string(), std::string("/no/such/font.ttf"), broken.string()}) {
        SCOPED_TRACE(path);
        std::string a, b;
        EXPECT_FALSE(engine::native::fonts().load(path, &a));
        EXPECT_FALSE(engine::portable::fonts().load(path, &b));
        EXPECT_FALSE(b.empty());
    }
    std::filesystem::remove(broken);
}

} // namespace
