// The page's canvas (#canvas): its box fitted to the browser window, its
// drawing buffer in device pixels, and the WebGL 1 context the engine's
// OpenGL ES 2 renderer draws with.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/render/GlContext.h"

#include <memory>
#include <string>

namespace salon::web {

class WebCanvas {
public:
    struct Fit {
        double cssWidth = 0, cssHeight = 0; // the canvas's box in CSS pixels
        double pixelRatio = 1;              // device pixels per CSS pixel
        // The drawing buffer that shows the box at the display's own pixels.
        [[nodiscard]] int pixelWidth() const;
        [[nodiscard]] int pixelHeight() const;
    };

    // Sizes the canvas's box to the window: with `aspect` (width / height)
    // as large as fits keeping it, else the whole window when that is
    // portrait and a phone-shaped column of its height when it is wider.
    static Fit fit(double aspect = 0);
    static void setBufferSize(int width, int height);

    // A WebGL 1 context on the canvas with a drawing buffer of width x
    // height pixels, made current: no multisampling, a depth and a stencil
    // buffer, and an alpha channel unless `opaque` (the person's page shows
    // an opaque frame; scripts keep the alpha the native runner's offscreen
    // framebuffer has). Null, with the reason, when the browser has no WebGL.
    [[nodiscard]] static std::unique_ptr<engine::GlContext> createContext(int width, int height, bool opaque,
                                                                          std::string* error);

    // A point in the window's CSS pixels (a mouse or touch event's client
    // position) to drawing-buffer pixels of a buffer of that size.
    [[nodiscard]] static engine::Vec2 toBufferPixels(double clientX, double clientY, int bufferWidth,
                                                     int bufferHeight);
};

} // namespace salon::web
