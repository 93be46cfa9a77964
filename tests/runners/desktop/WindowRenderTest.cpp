// The desktop window draws with the same GLES2 backend as the headless
// runner: a small scene (opaque and translucent layers, a rotated, scaled,
// tinted sprite) rendered into an SDL window under Xvfb reads back the same
// pixels as on the surfaceless EGL context.
#include "platform/desktop/SdlWindow.h"

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/EglContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// SDL's video start-up leaves one D-Bus allocation unreachable (see main.cpp).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace salon::desktop {
namespace {

constexpr int kWidth = 270, kHeight = 480;

engine::Image gradient() {
    engine::Image img;
    img.width = img.height = 64;
    img.pixels.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = img.row(y) + x * 4;
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 4);
            p[2] = 200;
            p[3] = static_cast<std::uint8_t>((x + y) < 100 ? 255 : 120);
        }
    return img;
}

// Builds the scene, steps three frames and reads the last one back.
std::optional<engine::Image> renderTestScene(std::unique_ptr<engine::Renderer> renderer) {
    engine::Director::reset();
    engine::Director& d = engine::Director::instance();
    d.setFrameSize({kWidth, kHeight});
    d.setDesignResolutionSize(540, 960, engine::ResolutionPolicy::EXACT_FIT);
    d.setRenderer(std::move(renderer));
    auto scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create({30, 60, 90, 255}, 540, 960).get());
    auto box = engine::LayerColor::create({250, 200, 40, 128}, 240, 400);
    box->setPosition({60, 120});
    scene->addChild(box.get(), 1);
    auto texture = engine::Texture2D::createWithImage(gradient());
    auto sprite = engine::Sprite::createWithTexture(texture.get());
    sprite->setPosition({300, 520});
    sprite->setRotation(30);
    sprite->setScale(3.0f, 2.0f);
    sprite->setColor({255, 180, 180});
    sprite->setOpacity(220);
    scene->addChild(sprite.get(), 2);
    d.runWithScene(scene);
    for (int i = 0; i < 3; ++i)
        d.stepFrame(1.0 / 60.0);
    auto image = d.renderer().readFramebuffer();
    engine::Director::reset();
    return image;
}

TEST(WindowRender, MatchesTheHeadlessRenderingOfTheSameScene) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();

    std::optional<engine::Image> inWindow;
    {
        std::string why;
        auto window = SdlWindow::open("salon window test", kWidth, kHeight, &why);
        ASSERT_NE(window, nullptr) << why;
        ASSERT_EQ(window->drawableSize(), engine::Size(kWidth, kHeight));
        auto renderer = engine::Renderer::createGles2(&why);
        ASSERT_NE(renderer, nullptr) << why;
        inWindow = renderTestScene(std::move(renderer));
    }

    std::string why;
    auto egl = engine::EglContext::create(kWidth, kHeight, &why);
    ASSERT_NE(egl, nullptr) << why;
    auto renderer = engine::Renderer::createGles2(&why);
    ASSERT_NE(renderer, nullptr) << why;
    auto headless = renderTestScene(std::move(renderer));

    ASSERT_TRUE(inWindow.has_value());
    ASSERT_TRUE(headless.has_value());
    ASSERT_EQ(inWindow->width, headless->width);
    ASSERT_EQ(inWindow->height, headless->height);
    int worst = 0, differing = 0;
    for (std::size_t i = 0; i < headless->pixels.size(); ++i) {
        if (i % 4 == 3) continue; // the window's alpha channel is not shown
        int diff = std::abs(inWindow->pixels[i] - headless->pixels[i]);
        worst = std::max(worst, diff);
        differing += diff > 2;
    }
    EXPECT_LE(worst, 8);
    EXPECT_LE(differing, 40) << "channels off by more than 2 of " << headless->pixels.size();

    // The scene is really there: background, translucent box over it, sprite.
    auto at = [&](int x, int y) { return headless->row(y) + x * 4; };
    EXPECT_EQ(at(5, 5)[2], 90);
    EXPECT_GT(at(60, 300)[0], 120); // the yellow box blended over the blue
    EXPECT_NE(std::memcmp(at(150, 220), at(5, 5), 3), 0);
}

} // namespace
} // namespace salon::desktop
