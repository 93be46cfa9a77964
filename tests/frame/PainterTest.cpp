// The canvas brush on a real GL canvas: which pixels each blend touches along
// a stroke, and that short moves draw nothing.
#include "frame/Painter.h"

#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/EglContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace salon::test {
namespace {

using engine::Vec2;

struct Rgba {
    int r, g, b, a;
};

// Owns the GL context, renderer and nodes for one test. gtest still calls TearDown after a skip or
// a failed ASSERT in SetUp, so TearDown must cope with handles that were not yet filled.
class PainterTest : public ::testing::Test {
protected:
    static constexpr int kSide = 32;

    void SetUp() override {
        std::string error;
        context_ = engine::EglContext::create(kSide, kSide, &error);
        if (!context_) GTEST_SKIP() << "no EGL display: " << error;
        auto renderer = engine::Renderer::createGles2(&error);
        ASSERT_TRUE(renderer) << error;
        engine::Director::instance().setRenderer(std::move(renderer));

        // An 8 x 8 brush: an opaque white 4 x 4 core in a transparent rim.
        engine::Image brush{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0), false};
        // Columns and rows 2 to 5 are opaque, so the core reaches 2 pixels from the brush's centre
        // on each side and the whole brush 4. The sample points of the stroke test depend on these
        // two distances.
        for (int y = 2; y < 6; ++y)
            for (int x = 2; x < 6; ++x)
                for (int c = 0; c < 4; ++c)
                    brush.pixels[static_cast<std::size_t>((y * 8 + x) * 4 + c)] = 255;
        brushTemplate_ = engine::Sprite::createWithTexture(engine::Texture2D::createWithImage(brush).get());
        stamp_ = engine::Sprite::create();
        canvas_ = engine::RenderTexture::create(kSide, kSide);
        canvas_->clear(1, 0, 0, 1);
    }
    void TearDown() override {
        // Nodes and cached textures can hold GL objects, so they go first; the context those were
        // made in goes last.
        canvas_.reset();
        stamp_.reset();
        brushTemplate_.reset();
        engine::TextureCache::instance().removeAllTextures();
        engine::Director::reset();
        context_.reset();
    }

    // A canvas pixel by column and row from the bottom.
    Rgba pixel(int x, int yUp) {
        auto image = canvas_->newImage();
        if (!image) return {-1, -1, -1, -1};
        // Image rows run from the top, so yUp 0 reads row 31 and yUp 16 reads row 15.
        const std::uint8_t* p = image->row(kSide - 1 - yUp) + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    std::unique_ptr<engine::EglContext> context_;
    engine::RefPtr<engine::Sprite> brushTemplate_, stamp_;
    engine::RefPtr<engine::RenderTexture> canvas_;
};

bool near(Rgba a, Rgba b) {
    // Blending and 8-bit rounding may shift a channel a little: 252 still matches 255, 251 does
    // not.
    auto close = [](int x, int y) { return x - y <= 3 && y - x <= 3; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

TEST_F(PainterTest, EachBlendTouchesItsOwnPixelsAlongTheStroke) {
    constexpr Rgba red{255, 0, 0, 255}, clear{0, 0, 0, 0}, white{255, 255, 255, 255};
    struct Case {
        const char* name;
        engine::BlendFunc blend;
        Rgba onLine; // under the brush's opaque core
        Rgba inRim;  // under its transparent rim, 3 above the line
    };
    const Case cases[] = {
        {"erase where the canvas is opaque", frame::kEraseWhereOpaque, clear, clear},
        {"erase under the brush", frame::kEraseUnderBrush, clear, red},
        {"paint over", frame::kPaintOver, white, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to full red for each case, since the erasing cases leave holes.
        canvas_->clear(1, 0, 0, 1);
        const int stamps =
            frame::paintStroke(*canvas_, *brushTemplate_, *stamp_, {8, 16}, {24, 16}, {0, 0}, c.blend);
        // The stroke is 16 long and gives 16 stamps, one per unit of length. Row 16 lies in the
        // core, row 19 in the rim that ends at 16 + 4 = 20, row 28 above the brush, and column 29
        // beyond 24 + 4 = 28.
        EXPECT_EQ(stamps, 16);
        EXPECT_TRUE(near(pixel(16, 16), c.onLine));
        EXPECT_TRUE(near(pixel(16, 19), c.inRim));
        EXPECT_TRUE(near(pixel(16, 28), red)) << "far from the stroke";
        EXPECT_TRUE(near(pixel(29, 16), red)) << "past the stroke's end";
    }
}

TEST_F(PainterTest, AMoveOfTwoOrLessDrawsNothing) {
    // Lengths 0, 2 and about 1.98 (1.4 times the square root of 2); exactly 2 still counts as
    // short.
    for (const Vec2 to : {Vec2(16, 16), Vec2(18, 16), Vec2(17.4f, 17.4f)}) {
        EXPECT_EQ(frame::paintStroke(*canvas_, *brushTemplate_, *stamp_, {16, 16}, to, {0, 0},
                                     frame::kEraseUnderBrush),
                  0);
        EXPECT_TRUE(near(pixel(16, 16), {255, 0, 0, 255}));
    }
    // Past the limit a stroke does draw: length 3.5 gives 3 stamps, the fraction dropped.
    EXPECT_EQ(frame::paintStroke(*canvas_, *brushTemplate_, *stamp_, {16, 16}, {19.5f, 16}, {0, 0},
                                 frame::kEraseUnderBrush),
              3);
}

} // namespace
} // namespace salon::test
