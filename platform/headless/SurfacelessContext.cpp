// The runner's default GL context: EGL on Mesa's surfaceless platform, with
// an offscreen framebuffer standing for the screen.
#include "platform/headless/ScriptRunner.h"

#include "engine/render/EglContext.h"
#include "engine/render/Renderer.h"

namespace salon::headless {

std::unique_ptr<engine::GlContext> ScriptRunner::surfacelessContext(int width, int height,
                                                                    std::string* error) {
    return engine::EglContext::create(width, height, error);
}

ScriptRunner::GlStart ScriptRunner::startSurfaceless(int width, int height) {
    GlStart gl;
    std::unique_ptr<engine::EglContext> egl = engine::EglContext::create(width, height, &gl.error);
    if (!egl) return gl;
    gl.renderer = engine::Renderer::createGles2(&gl.error);
    if (!gl.renderer) return gl;
    egl->release();
    gl.makeCurrent = [context = egl.get()] { return context->makeCurrent(); };
    gl.context = std::move(egl);
    return gl;
}

} // namespace salon::headless
