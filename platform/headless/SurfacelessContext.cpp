// The runner's default GL context: EGL on Mesa's surfaceless platform, with
// an offscreen framebuffer standing for the screen.
#include "platform/headless/ScriptRunner.h"

#include "engine/render/EglContext.h"

namespace salon::headless {

std::shared_ptr<void> ScriptRunner::surfacelessContext(int width, int height, std::string* error) {
    return engine::EglContext::create(width, height, error);
}

} // namespace salon::headless
