// The desktop window: SDL2 with an OpenGL ES 2.0 context (RGBA8, 24-bit
// depth, 8-bit stencil, no multisampling, double-buffered, vsync when the
// driver offers it), current on the calling thread while it lives. The
// player may resize it.
#pragma once

#include "engine/base/Geometry.h"

#include <memory>
#include <string>

#include <cstdint>

struct SDL_Window;

namespace salon::desktop {

struct WindowSizes;

class SdlWindow {
public:
    // Needs SDL's video subsystem started. Null, with the reason in `error`,
    // when the window or its context cannot be made.
    [[nodiscard]] static std::unique_ptr<SdlWindow> open(const std::string& title, int width, int height,
                                                         std::string* error = nullptr);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // The framebuffer size in pixels (larger than the window on HiDPI).
    [[nodiscard]] engine::Size drawableSize() const;
    // The window in mouse coordinates and its framebuffer in pixels.
    [[nodiscard]] WindowSizes sizes() const;
    // SDL's id of the window, which its events carry.
    [[nodiscard]] std::uint32_t id() const;
    [[nodiscard]] bool vsync() const { return vsync_; }
    // Resizes the window (in window coordinates).
    void setSize(int width, int height);
    void swap();

private:
    SdlWindow() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
};

} // namespace salon::desktop
