// What the renderer hands to a backend: one pass into one framebuffer, with
// its quads in drawing order and the operations that draw them. The renderer
// has already sorted and batched; a backend only executes.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/render/BlendFunc.h"

#include <cstdint>
#include <vector>

namespace engine {

class Texture2D;

struct QuadVertex {
    float x = 0, y = 0; // world space
    Color4B color;      // premultiplied by its alpha
    float u = 0, v = 0; // (0,0) top left of the texture
};

// A node's colour and opacity as vertex colour: premultiplied by the opacity.
[[nodiscard]] constexpr Color4B premultipliedColor(const Color3B& c, std::uint8_t alpha) {
    auto scale = [alpha](std::uint8_t v) {
        return static_cast<std::uint8_t>((static_cast<unsigned>(v) * alpha + 127) / 255);
    };
    return {scale(c.r), scale(c.g), scale(c.b), alpha};
}

// Corners in the order bottom left, bottom right, top right, top left.
struct Quad {
    QuadVertex v[4];
};

// Everything that must match for two quads to share a draw call.
struct DrawState {
    const Texture2D* texture = nullptr; // null: plain colour
    BlendFunc blend;
    // Fragments whose alpha is <= this are discarded; 1 or more disables the test.
    float alphaThreshold = 1;

    constexpr bool operator==(const DrawState&) const = default;
    [[nodiscard]] constexpr bool alphaTested() const { return alphaThreshold < 1; }
};

struct RenderOp {
    enum class Kind : std::uint8_t {
        Clear,          // colour, depth and stencil of the whole target
        Draw,           // quads [first, first + count) with `state`
        StencilBegin,   // quads until StencilContent shape the mask of `level`
        StencilContent, // what follows shows only inside (outside, inverted) the masks up to `level`
        StencilEnd,     // mask `level` no longer applies
    };
    Kind kind = Kind::Draw;
    DrawState state;
    std::uint32_t first = 0, count = 0;
    int level = 0;
    bool inverted = false;
    Color4F color;
};

struct RenderPass {
    Texture2D* target = nullptr; // null: the default framebuffer
    Size pixels;                 // framebuffer size
    Rect world;                  // world rectangle shown in `viewport`
    Rect viewport;               // in pixels from the bottom left
    // Render targets store the top of the world in their first row, so their
    // texture reads upright like a decoded picture.
    bool flipY = false;
    std::vector<Quad> quads;
    std::vector<RenderOp> ops;
};

} // namespace engine
