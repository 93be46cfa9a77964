// A current OpenGL ES 2 context with a framebuffer that stands for the
// screen, made by the platform: EGL with no window natively (EglContext), a
// WebGL canvas in a browser. The renderer draws into whatever is current;
// runners hold one of these for the life of the game's GL objects.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/resources/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class GlContext {
public:
    virtual ~GlContext() = default;

    virtual bool makeCurrent() = 0;
    // Gives the screen's framebuffer a new size in pixels.
    virtual bool resize(int width, int height) = 0;

    [[nodiscard]] virtual int width() const = 0;
    [[nodiscard]] virtual int height() const = 0;
    [[nodiscard]] Size framebufferSize() const {
        return {static_cast<float>(width()), static_cast<float>(height())};
    }
    // The framebuffer object that stands for the screen (0: the default one).
    [[nodiscard]] virtual unsigned framebuffer() const = 0;

    // The framebuffer's pixels, top row first (as drawn: premultiplied).
    [[nodiscard]] virtual std::optional<Image> readPixels() const = 0;
};

// Makes a current context of width x height pixels; null, with a reason in
// `error`, when none can be had.
using GlContextFactory = std::function<std::unique_ptr<GlContext>(int width, int height, std::string* error)>;

} // namespace engine
