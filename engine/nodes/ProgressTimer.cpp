/*
 * Draws a rectangular portion of a sprite's picture as one quad. The setters only store clamped
 * values; each draw turns percentage, midpoint and rate into a normalised rectangle, then cuts
 * both the sprite's corner positions and its texture coordinates with it, so the picture is
 * cropped rather than squeezed. The sprite serves as a source of geometry, texture and blend
 * factors and is not added as a child here.
 */
#include "engine/nodes/ProgressTimer.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
} // namespace

ProgressTimer::ProgressTimer() = default;

RefPtr<ProgressTimer> ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    RefPtr<ProgressTimer> bar = createNode<ProgressTimer>();
    if (!bar) return nullptr;
    bar->setAnchorPoint({0.5f, 0.5f});
    bar->setSprite(sprite);
    return bar;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    midpoint_ = {clamp01(midpoint.x), clamp01(midpoint.y)};
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    rate_ = {clamp01(rate.x), clamp01(rate.y)};
}

void ProgressTimer::setPercentage(float percentage) {
    // std::clamp would hand NaN straight back, so non-finite input is caught first; infinity
    // therefore gives 0, not 100.
    percentage_ = std::isfinite(percentage) ? std::clamp(percentage, 0.0f, 100.0f) : 0;
}

Rect ProgressTimer::shownPart() const {
    const float p = percentage_ / 100;
    // Per axis: the shown share grows from the midpoint; rate 0 shows all.
    const float ax = p * rate_.x + (1 - rate_.x), ay = p * rate_.y + (1 - rate_.y);
    // The hidden share 1 - ax is split around the midpoint, which keeps the part inside 0..1. At
    // 25 percent with rate 1 and midpoint 0.5, ax is 0.25 and minX 0.375, so 0.375 to 0.625 shows.
    const float minX = midpoint_.x * (1 - ax), minY = midpoint_.y * (1 - ay);
    return {minX, minY, ax, ay};
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    Vec2 corners[4], uvs[4];
    if (!sprite_ || !sprite_->localQuad(corners, uvs)) return;
    const Rect part = shownPart();
    if (part.size.width <= 0 || part.size.height <= 0) return;
    // The picture's quad is a parallelogram in both spaces: a point at (s, t)
    // of it lies at bl + s (br - bl) + t (tl - bl).
    auto at = [](const Vec2(&q)[4], float s, float t) {
        // Corners run bottom left, bottom right, top right, top left, so q[1] and q[3] give the
        // two edges from q[0].
        return q[0] + (q[1] - q[0]) * s + (q[3] - q[0]) * t;
    };
    const float s[4] = {part.getMinX(), part.getMaxX(), part.getMaxX(), part.getMinX()};
    const float t[4] = {part.getMinY(), part.getMinY(), part.getMaxY(), part.getMaxY()};
    const Color4B colour = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());
    Quad quad;
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = nodeToWorld.apply(at(corners, s[i], t[i]));
        const Vec2 uv = at(uvs, s[i], t[i]);
        quad.v[i] = QuadVertex{p.x, p.y, colour, uv.x, uv.y};
    }
    renderer.addQuad(quad, sprite_->getTexture(), effectiveBlendForPremultiplied(sprite_->getBlendFunc()),
                     getGlobalZOrder());
}

} // namespace engine
