// An OpenGL ES 2 context with no window, for the headless runner and pixel
// tests: EGL on Mesa's surfaceless platform (a 1 x 1 pbuffer on displays that
// need a surface), with an offscreen framebuffer of RGBA8 colour, 24-bit depth
// and 8-bit stencil, no multisampling, standing in for the screen.
#pragma once

#include "engine/render/GlContext.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {

class EglContext final : public GlContext {
public:
    // A current context with a framebuffer of width x height pixels bound;
    // null, with a reason in `error`, when no EGL display can be had.
    [[nodiscard]] static std::unique_ptr<EglContext> create(int width, int height,
                                                            std::string* error = nullptr);
    ~EglContext() override;
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool makeCurrent() override;
    // Leaves the context current on no thread, so that another thread can
    // make it current: a context is made on one thread and drawn on another.
    void release();
    // Reallocates the framebuffer (same framebuffer object, new storage).
    bool resize(int width, int height) override;

    [[nodiscard]] int width() const override { return width_; }
    [[nodiscard]] int height() const override { return height_; }
    [[nodiscard]] unsigned framebuffer() const override { return framebuffer_; }
    [[nodiscard]] std::optional<Image> readPixels() const override;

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
