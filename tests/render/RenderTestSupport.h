// Shared set-up for the renderer's tests: pictures made in memory, a fresh
// asset folder and writable folder per test, the trace in memory, empty
// texture and frame caches, and (for pixel tests) a headless GL context of
// 64 x 64 pixels with the GLES2 renderer.
#pragma once

#include "engine/base/Trace.h"
#include "engine/render/EglContext.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Image.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace engine::test {

// x from the left, y from the top.
Image makeImage(int width, int height, const std::function<Color4B(int x, int y)>& pixel);
Image solidImage(int width, int height, Color4B colour);
// Four quadrants: top left red, top right green, bottom left blue, bottom
// right yellow; opaque.
Image quadrantImage(int width, int height);

// A pixel by column and row from the top.
Color4B pixelAt(const Image& image, int x, int y);
// A pixel by engine coordinates: column, and row counted from the bottom.
Color4B pixelUp(const Image& image, int x, int yUp);

// Each channel within `tolerance` of the expected one.
::testing::AssertionResult colourNear(Color4B actual, Color4B expected, int tolerance = 2);

class RenderFilesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a picture as PNG into the asset folder.
    void writeAsset(const std::string& name, const Image& image);
    void writeAssetText(const std::string& name, const std::string& text);
    [[nodiscard]] std::size_t countTrace(std::string_view kind, std::string_view key = {},
                                         std::string_view value = {}) const;

    std::string root_, assets_, writable_;
    MemoryTraceSink sink_;
};

class GlPixelTest : public RenderFilesTest {
protected:
    static constexpr int kSize = 64;
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] Renderer& renderer() { return *renderer_; }
    // Draws the tree as a frame of its own (black background) and reads it back.
    Image drawFrame(Node& root);

    std::unique_ptr<EglContext> context_;
    std::unique_ptr<Renderer> renderer_;
};

} // namespace engine::test
