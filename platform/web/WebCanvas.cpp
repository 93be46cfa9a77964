/*
 * Ties the engine's GL context interface to the page's canvas element. The page's script works out
 * the canvas's box and position and writes them as doubles into arrays on the C++ stack; the code
 * here turns them into buffer sizes and pointer positions. The box in CSS pixels and the drawing
 * buffer in device pixels are set separately, so a caller fits the box first and then sizes the
 * buffer or creates the context.
 */
#include "platform/web/WebCanvas.h"

#include "engine/render/GlReadback.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

// clang-format off
EM_JS(void, salon_canvas_fit, (double aspect, double* out), {
    var fit = Module.salonPage.fitCanvas(aspect);
    HEAPF64[(out >> 3)] = fit[0];
    HEAPF64[(out >> 3) + 1] = fit[1];
    HEAPF64[(out >> 3) + 2] = fit[2];
});
// `out` is a byte address, and HEAPF64 is indexed in 8-byte elements, hence the shift by 3:
// address 4096 is element 512. The caller must provide room for four doubles.
EM_JS(void, salon_canvas_rect, (double* out), {
    var r = Module.salonPage.canvasRect();
    for (var i = 0; i < 4; ++i) HEAPF64[(out >> 3) + i] = r[i];
});
// clang-format on

namespace salon::web {

namespace {

constexpr const char* kCanvas = "#canvas";

// The canvas's WebGL context: its default framebuffer is the drawing buffer.
class CanvasContext final : public engine::GlContext {
public:
    CanvasContext(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle, int width, int height)
        : handle_(handle), width_(width), height_(height) {}
    ~CanvasContext() override { emscripten_webgl_destroy_context(handle_); }
    CanvasContext(const CanvasContext&) = delete;
    CanvasContext& operator=(const CanvasContext&) = delete;

    bool makeCurrent() override {
        return emscripten_webgl_make_context_current(handle_) == EMSCRIPTEN_RESULT_SUCCESS;
    }
    // Setting a canvas's size clears its drawing buffer, so the picture must be drawn again; the
    // context and its GL objects stay.
    bool resize(int width, int height) override {
        WebCanvas::setBufferSize(width, height);
        width_ = width;
        height_ = height;
        return true;
    }
    [[nodiscard]] int width() const override { return width_; }
    [[nodiscard]] int height() const override { return height_; }
    [[nodiscard]] unsigned framebuffer() const override { return 0; }
    [[nodiscard]] std::optional<engine::Image> readPixels() const override {
        return engine::readGlFramebuffer(0, width_, height_, true);
    }

private:
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle_;
    int width_, height_;
};

} // namespace

int WebCanvas::Fit::pixelWidth() const {
    // Rounded to the nearest pixel: 333.3 CSS pixels at a ratio of 1.5 are 499.95, so 500. A box
    // squeezed to nothing still gives 1, never an empty buffer.
    return std::max(1, static_cast<int>(std::lround(cssWidth * pixelRatio)));
}

int WebCanvas::Fit::pixelHeight() const {
    return std::max(1, static_cast<int>(std::lround(cssHeight * pixelRatio)));
}

WebCanvas::Fit WebCanvas::fit(double aspect) {
    double out[3] = {1, 1, 1};
    salon_canvas_fit(aspect, out);
    return {out[0], out[1], out[2] > 0 ? out[2] : 1};
}

void WebCanvas::setBufferSize(int width, int height) {
    emscripten_set_canvas_element_size(kCanvas, width, height);
}

std::unique_ptr<engine::GlContext> WebCanvas::createContext(int width, int height, bool opaque,
                                                            std::string* error) {
    setBufferSize(width, height);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = !opaque;
    attributes.depth = true;
    attributes.stencil = true;
    attributes.antialias = false;
    attributes.premultipliedAlpha = false;
    // The browser may discard the buffer once it has shown it, so readPixels() has to run in the
    // same turn as the drawing it reads.
    attributes.preserveDrawingBuffer = false;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    attributes.enableExtensionsByDefault = true;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context(kCanvas, &attributes);
    // Emscripten reports failure as zero or a negative value, not only as zero.
    if (handle <= 0) {
        if (error) *error = "the browser gives the canvas no WebGL context";
        return nullptr;
    }
    // From here the object owns the handle, so the early return below also destroys the context.
    auto context = std::make_unique<CanvasContext>(handle, width, height);
    if (!context->makeCurrent()) {
        if (error) *error = "the canvas's WebGL context cannot be made current";
        return nullptr;
    }
    return context;
}

engine::Vec2 WebCanvas::toBufferPixels(double clientX, double clientY, int bufferWidth, int bufferHeight) {
    double rect[4] = {0, 0, 0, 0};
    salon_canvas_rect(rect);
    // With a box 400 CSS pixels wide starting at 100 and a buffer 800 wide, the scale is 2 and
    // clientX 150 becomes 100. A box without width scales by 1 instead of dividing by zero. Points
    // outside the canvas are not clamped and may come out negative.
    const double sx = rect[2] > 0 ? bufferWidth / rect[2] : 1;
    const double sy = rect[3] > 0 ? bufferHeight / rect[3] : 1;
    return {static_cast<float>((clientX - rect[0]) * sx), static_cast<float>((clientY - rect[1]) * sy)};
}

} // namespace salon::web
