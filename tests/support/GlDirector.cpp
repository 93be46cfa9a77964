/*
 * Creates a headless GL context, then a GLES2 renderer, and hands the renderer to the process-wide
 * Director; the destructor takes them down in reverse. Also turns window sizes into test names.
 */
#include "tests/support/GlDirector.h"

#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

#include <ostream>

namespace engine::test {

bool GlDirector::install(int width, int height, std::string* error) {
    context_ = EglContext::create(width, height, error);
    if (!context_) return false;
    auto renderer = Renderer::createGles2(error);
    if (!renderer) {
        // With no context the destructor returns early, so a failed install leaves the director
        // and the caches alone.
        context_.reset();
        return false;
    }
    Director::instance().setRenderer(std::move(renderer));
    return true;
}

GlDirector::~GlDirector() {
    if (!context_) return;
    // Textures may still name GL objects: they go before the backend, and the
    // backend before the context.
    SpriteFrameCache::instance().removeSpriteFrames();
    TextureCache::instance().removeAllTextures();
    Director::reset();
    context_.reset();
}

} // namespace engine::test

namespace engine::test {

std::string windowName(const Size& window) {
    // Fractions are cut and not rounded: 1080.9 by 2340 gives "1080x2340".
    return std::to_string(static_cast<int>(window.width)) + "x" +
           std::to_string(static_cast<int>(window.height));
}

} // namespace engine::test

namespace engine {

void PrintTo(const Size& size, std::ostream* out) {
    *out << test::windowName(size);
}

} // namespace engine
