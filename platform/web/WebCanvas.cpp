#include "platform/web/WebCanvas.h"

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
EM_JS(void, salon_canvas_rect, (double* out), {
    var r = Module.salonPage.canvasRect();
    for (var i = 0; i < 4; ++i) HEAPF64[(out >> 3) + i] = r[i];
});
// clang-format on

namespace salon::web {

namespace {

constexpr const char* kCanvas = "#canvas";

} // namespace

int WebCanvas::Fit::pixelWidth() const {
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

std::shared_ptr<void> WebCanvas::createContext(bool opaque, std::string* error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = !opaque;
    attributes.depth = true;
    attributes.stencil = true;
    attributes.antialias = false;
    attributes.premultipliedAlpha = false;
    attributes.preserveDrawingBuffer = false;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    attributes.enableExtensionsByDefault = true;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0) {
        if (error) *error = "the browser gives the canvas no WebGL context";
        return nullptr;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        emscripten_webgl_destroy_context(context);
        if (error) *error = "the canvas's WebGL context cannot be made current";
        return nullptr;
    }
    return std::shared_ptr<void>(new EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context), [](void* p) {
        auto* handle = static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE*>(p);
        emscripten_webgl_destroy_context(*handle);
        delete handle;
    });
}

engine::Vec2 WebCanvas::toBufferPixels(double clientX, double clientY, int bufferWidth, int bufferHeight) {
    double rect[4] = {0, 0, 0, 0};
    salon_canvas_rect(rect);
    const double sx = rect[2] > 0 ? bufferWidth / rect[2] : 1;
    const double sy = rect[3] > 0 ? bufferHeight / rect[3] : 1;
    return {static_cast<float>((clientX - rect[0]) * sx), static_cast<float>((clientY - rect[1]) * sy)};
}

} // namespace salon::web
