/*
 * Turns one finger move into a row of brush copies, all drawn inside a single render-target pass.
 */
#include "frame/Painter.h"

#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"

#include <cmath>

namespace salon::frame {

int paintStroke(engine::RenderTexture& canvas, const engine::Sprite& brushTemplate, engine::Sprite& stamp,
                const engine::Vec2& from, const engine::Vec2& to, const engine::Vec2& offset,
                const engine::BlendFunc& blend) {
    const float d = from.distance(to);
    // Written as a negated test so that a NaN distance also returns here, before the cast to int.
    if (!(d > 2)) return 0;
    stamp.setTexture(brushTemplate.getTexture());
    stamp.setColor(brushTemplate.getColor());
    stamp.setScale(brushTemplate.getScaleX(), brushTemplate.getScaleY());
    stamp.setBlendFunc(blend);
    const int count = static_cast<int>(std::floor(d));
    canvas.begin();
    for (int m = 0; m < count; ++m) {
        // m / d stays below 1, so no stamp lands on the end point: with d = 5.5 there are 5
        // stamps, the last 4 units along.
        stamp.setPosition(from + (to - from) * (static_cast<float>(m) / d) + offset);
        canvas.render(&stamp);
    }
    canvas.end();
    return count;
}

} // namespace salon::frame
