// An OpenGL ES 2 context with no window, for the headless runner and pixel
// tests: EGL on Mesa's surfaceless platform (a 1 x 1 pbuffer on displays that
// need a surface), with an offscreen framebuffer of RGBA8 colour, 24-bit depth
// and 8-bit stencil, no multisampling, standing in for the screen.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/resources/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {

class EglContext {
public:
    // A current context with a framebuffer of width x height pixels bound;
    // null, with a reason in `error`, when no EGL display can be had.
    [[nodiscard]] static std::unique_ptr<EglContext> create(int width, int height,
                                                            std::string* error = nullptr);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool makeCurrent();
    // Reallocates the framebuffer (same framebuffer object, new storage).
    bool resize(int width, int height);

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] Size framebufferSize() const {
        return {static_cast<float>(width_), static_cast<float>(height_)};
    }
    // The framebuffer object that stands for the screen.
    [[nodiscard]] unsigned framebuffer() const { return framebuffer_; }

    // The framebuffer's pixels, top row first (as drawn: premultiplied).
    [[nodiscard]] std::optional<Image> readPixels() const;

private:
    EglContext() = default;
    bool init(int width, int height, std::string* error);
    bool allocate(int width, int height);

    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depthStencil_ = 0;
    int width_ = 0, height_ = 0;
};

} // namespace engine
