// The brush that paints into a render target along a finger's move: stamps
// of one picture laid every unit along the segment, each drawn with a blend
// the caller chooses. Canvas scenes share it (the hair spa's mask, the colour
// spray, the nail paint).
#pragma once

#include "engine/base/Geometry.h"
#include "engine/render/BlendFunc.h"

namespace engine {
class RenderTexture;
class Sprite;
} // namespace engine

namespace salon::frame {

// Source zero, destination one minus destination alpha: a stamp clears the
// canvas wherever the canvas is opaque, whatever the brush's own shape.
inline constexpr engine::BlendFunc kEraseWhereOpaque{engine::blend::ZERO, engine::blend::ONE_MINUS_DST_ALPHA};
// Source zero, destination one minus source alpha: a stamp clears the canvas
// where the brush picture is opaque and draws nothing of its own.
inline constexpr engine::BlendFunc kEraseUnderBrush{engine::blend::ZERO, engine::blend::ONE_MINUS_SRC_ALPHA};
// Normal blending: a stamp paints its picture over the canvas.
inline constexpr engine::BlendFunc kPaintOver = engine::BlendFunc::ALPHA_PREMULTIPLIED;

// Stamps the brush along a move from `from` to `to` (canvas coordinates):
// when the distance d exceeds 2, floor(d) stamps at from + (to - from) * m / d
// + offset, m = 0 .. floor(d) - 1, all drawn in one pass into the canvas.
// `stamp` is a sprite the caller keeps for this; it takes the template's
// texture, colour and scale and `blend`. Returns the stamps drawn (0 for a
// move of 2 or less, which draws nothing).
int paintStroke(engine::RenderTexture& canvas, const engine::Sprite& brushTemplate, engine::Sprite& stamp,
                const engine::Vec2& from, const engine::Vec2& to, const engine::Vec2& offset,
                const engine::BlendFunc& blend);

} // namespace salon::frame
