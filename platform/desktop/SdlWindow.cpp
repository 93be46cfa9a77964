/*
 * Opens an SDL window with an OpenGL ES 2 context and offers its sizes, id and buffer swap. open()
 * sets the GL attributes, then makes the window, its context and the vsync request, each needing
 * the step before. The object owns both handles, so an early return from open() cleans up whatever
 * was made.
 */
#include "platform/desktop/SdlWindow.h"

#include "platform/desktop/DesktopInput.h"

#include <SDL.h>

namespace salon::desktop {

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, int width, int height,
                                           std::string* error) {
    // SDL keeps these attributes globally and reads them when the window and context are created,
    // so leftovers are reset and all are set beforehand.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!w->window_) {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        if (error) *error = std::string("cannot make an OpenGL ES 2 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // Needs the context to be current. A refusal is no error: the window opens with vsync_ false.
    w->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    return w;
}

SdlWindow::~SdlWindow() {
    // The context goes before the window it belongs to; either may be null after a failed open().
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

engine::Size SdlWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// On a display scaled by 2, a 540x960 window has 1080x1920 pixels, so mouse positions need the
// ratio of the two.
WindowSizes SdlWindow::sizes() const {
    WindowSizes out;
    SDL_GetWindowSize(window_, &out.width, &out.height);
    SDL_GL_GetDrawableSize(window_, &out.pixelWidth, &out.pixelHeight);
    return out;
}

std::uint32_t SdlWindow::id() const {
    return SDL_GetWindowID(window_);
}

void SdlWindow::setSize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
}

void SdlWindow::swap() {
    SDL_GL_SwapWindow(window_);
}

} // namespace salon::desktop
