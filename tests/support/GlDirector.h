// Real pixels for a scene or game test: a headless GL context with the
// director drawing through the GLES2 renderer, undone (textures first, then
// the renderer, then the context) when this goes away. Tests skip when the
// machine has no EGL display.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/render/EglContext.h"

#include <iosfwd>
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

// A window size as a test's name ("1080x2340"), for suites run on several.
[[nodiscard]] std::string windowName(const Size& window);

} // namespace engine::test

namespace engine {
// Shows a window size parameter as "1080x2340" in test listings.
void PrintTo(const Size& size, std::ostream* out);
} // namespace engine
