// Real pixels for a scene or game test: a headless GL context with the
// director drawing through the GLES2 renderer, undone (textures first, then
// the renderer, then the context) when this goes away. Tests skip when the
// machine has no EGL display.
#pragma once

#include "engine/render/EglContext.h"

#include <memory>
#include <string>

namespace engine::test {

class GlDirector {
public:
    // False, with the reason, when no context or renderer can be had.
    bool install(int width, int height, std::string* error);
    ~GlDirector();

private:
    std::unique_ptr<EglContext> context_;
};

} // namespace engine::test
