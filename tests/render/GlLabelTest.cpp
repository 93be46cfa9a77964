// Text drawn through the GLES2 backend on a window denser than the design.
#include "tests/render/RenderTestSupport.h"

#include "engine/nodes/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <filesystem>

namespace engine::test {
namespace {

// How much text a frame shows, and how much of it is edge: pixels neither
// background nor full ink.
struct Ink {
    double total = 0; // coverage summed over the frame, in pixels
    int soft = 0;
};

Ink inkOf(const Image& frame) {
    Ink ink;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const int v = pixelAt(frame, x, y).r;
            ink.total += v / 255.0;
            ink.soft += v > 32 && v < 223;
        }
    return ink;
}

using GlLabelTest = GlPixelTest;

TEST_F(GlLabelTest, TextOnADenseWindowIsRenderedAtItsDensityNotUpscaled) {
    std::filesystem::copy_file(FontRasterizer::fallbackFontPaths().front(), assets_ + "/Game.ttf");
    Director& director = Director::instance();
    director.setRenderer(std::move(renderer_));
    director.setFrameSize({kSize, kSize});
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Label> label = Label::createWithTTF("HIM", "Game.ttf", 13);
    ASSERT_TRUE(label);
    scene->addChild(label);
    director.runWithScene(scene);

    // The label in the middle of a design `side` units square, node scale
    // `scale`; the frame shows it over the same pixels whenever side * scale
    // is kSize.
    auto show = [&](float side, float scale) {
        director.setDesignResolutionSize(side, side, ResolutionPolicy::EXACT_FIT);
        label->setPosition(side / 2, side / 2);
        label->setScale(scale);
        director.stepFrame(1.0 / 60);
        auto frame = director.renderer().readFramebuffer();
        EXPECT_TRUE(frame);
        return frame ? *frame : Image{};
    };
    // One pixel per design unit, the node scaled up twice: the texture made
    // for density 1, magnified.
    const Image upscaled = show(kSize, 2);
    EXPECT_EQ(label->getRenderDensity(), 1);
    // Two pixels per design unit: a texture rendered at that density.
    const Image dense = show(kSize / 2, 1);
    EXPECT_EQ(label->getRenderDensity(), 2);

    const Ink blurred = inkOf(upscaled), sharp = inkOf(dense);
    EXPECT_GT(blurred.total, 100);
    EXPECT_NEAR(sharp.total, blurred.total, blurred.total * 0.15) << "same text, same size";
    EXPECT_LT(sharp.soft, blurred.soft * 0.5) << "edges " << sharp.soft << " vs " << blurred.soft;
}

} // namespace
} // namespace engine::test
