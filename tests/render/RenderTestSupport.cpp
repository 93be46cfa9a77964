/*
 * Gives the render tests pictures built in memory, small helpers to read and compare pixels, and
 * the fixture set-up and tear-down. Each file test gets its own temporary folder, and the
 * process-wide director, file utilities and caches are reset around it, so set-up must run before
 * the first asset is written. The pixel fixture adds a GL context and a renderer on top, and takes
 * them down before the file fixture's own clean-up. Traces go into a sink owned by the fixture,
 * which tests query by kind and field.
 */
#include "tests/render/RenderTestSupport.h"

#include "engine/base/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace engine::test {

Image makeImage(int width, int height, const std::function<Color4B(int, int)>& pixel) {
    Image image;
    image.width = width;
    image.height = height;
    // The cast comes first so that the whole product is computed in std::size_t and not in int.
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color4B c = pixel(x, y);
            std::uint8_t* p = image.row(y) + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return image;
}

Image solidImage(int width, int height, Color4B colour) {
    return makeImage(width, height, [&](int, int) { return colour; });
}

Image quadrantImage(int width, int height) {
    return makeImage(width, height, [&](int x, int y) {
        // Integer halves: at width 5 the columns 0 and 1 are left, and 2 to 4 are right.
        const bool right = x >= width / 2, bottom = y >= height / 2;
        if (!bottom) return right ? Color4B{0, 255, 0, 255} : Color4B{255, 0, 0, 255};
        return right ? Color4B{255, 255, 0, 255} : Color4B{0, 0, 255, 255};
    });
}

Color4B pixelAt(const Image& image, int x, int y) {
    const std::uint8_t* p = image.row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

Color4B pixelUp(const Image& image, int x, int yUp) {
    // In a 64-row image yUp 0 is row 63, and yUp 63 is row 0.
    return pixelAt(image, x, image.height - 1 - yUp);
}

::testing::AssertionResult colourNear(Color4B actual, Color4B expected, int tolerance) {
    // The channels widen to int, so a difference may go below zero without wrapping.
    auto near = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b) &&
        near(actual.a, expected.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ","
           << int(actual.a) << "), expected (" << int(expected.r) << "," << int(expected.g) << ","
           << int(expected.b) << "," << int(expected.a) << ")";
}

void RenderFilesTest::SetUp() {
    // mkdtemp replaces the X's in place, so the pattern must be a writable string; afterwards it
    // holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "salon-render-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    assets_ = root_ + "/assets";
    writable_ = root_ + "/writable";
    std::filesystem::create_directories(assets_);
    Director::reset();
    FileUtils::destroyInstance();
    FileUtils::instance().setSearchPaths({assets_});
    FileUtils::instance().setWritablePath(writable_);
    TextureCache::instance().removeAllTextures();
    SpriteFrameCache::instance().removeSpriteFrames();
    // Attached last, so what the resets above may trace does not count in a test.
    Trace::attach(&sink_);
}

void RenderFilesTest::TearDown() {
    Trace::detach(&sink_);
    SpriteFrameCache::instance().removeSpriteFrames();
    TextureCache::instance().removeAllTextures();
    Director::reset();
    FileUtils::destroyInstance();
    std::error_code ignored;
    // The error_code overload reports a failed removal there and does not throw out of tear-down.
    std::filesystem::remove_all(root_, ignored);
}

void RenderFilesTest::writeAsset(const std::string& name, const Image& image) {
    auto png = encodePng(image);
    ASSERT_TRUE(png);
    std::ofstream(assets_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

void RenderFilesTest::writeAssetText(const std::string& name, const std::string& text) {
    std::ofstream(assets_ + "/" + name, std::ios::binary) << text;
}

std::size_t RenderFilesTest::countTrace(std::string_view kind, std::string_view key,
                                        std::string_view value) const {
    std::size_t n = 0;
    // An empty key matches on kind alone, and value is then ignored.
    for (const TraceRecord& r : sink_.records)
        if (r.kind == kind && (key.empty() || r.get(key) == value)) ++n;
    return n;
}

void GlPixelTest::SetUp() {
    RenderFilesTest::SetUp();
    std::string error;
    context_ = EglContext::create(kSize, kSize, &error);
    // The skip returns from here with renderer_ still null; tear-down copes, as resetting an empty
    // unique_ptr does nothing.
    if (!context_) GTEST_SKIP() << "no EGL display: " << error;
    renderer_ = Renderer::createGles2(&error);
    ASSERT_TRUE(renderer_) << error;
}

void GlPixelTest::TearDown() {
    // Textures may still name GL objects; the backend goes before the context.
    TextureCache::instance().removeAllTextures();
    renderer_.reset();
    Director::reset();
    context_.reset();
    RenderFilesTest::TearDown();
}

Image GlPixelTest::drawFrame(Node& root) {
    renderer_->beginFrame(context_->framebufferSize());
    root.visit(*renderer_, AffineTransform::identity());
    renderer_->endFrame();
    auto image = renderer_->readFramebuffer();
    EXPECT_TRUE(image);
    // A failed read-back fails the test and gives an empty image, so check its size before reading
    // pixels from it.
    return image ? *image : Image{};
}

} // namespace engine::test
