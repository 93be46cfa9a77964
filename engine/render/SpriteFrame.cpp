/*
 * Builds frames that tie a texture to a region of it. The simpler create() overloads fill in a
 * geometry and end in the last one, which rejects a null texture, so texCoord() can rely on having
 * one.
 */
#include "engine/render/SpriteFrame.h"

namespace engine {

RefPtr<SpriteFrame> SpriteFrame::create(Texture2D* texture) {
    if (!texture) return nullptr;
    return create(texture, Rect({0, 0}, texture->getContentSize()));
}

RefPtr<SpriteFrame> SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated,
                                        const Vec2& offset, const Size& originalSize) {
    SpriteSheetFrame geometry;
    geometry.rect = rect;
    geometry.rotated = rotated;
    geometry.offset = offset;
    // Unless both sides are positive the rect's size is used: 64x0 counts as not given.
    geometry.originalSize = originalSize.width > 0 && originalSize.height > 0 ? originalSize : rect.size;
    return create(texture, geometry);
}

RefPtr<SpriteFrame> SpriteFrame::create(Texture2D* texture, const SpriteSheetFrame& frame) {
    if (!texture) return nullptr;
    RefPtr<SpriteFrame> result(new SpriteFrame(), adoptRef);
    result->texture_ = texture;
    result->geometry_ = frame;
    // The frame's copy drops the mesh and keeps only the rectangular geometry.
    result->geometry_.vertices.clear();
    result->geometry_.verticesUV.clear();
    result->geometry_.triangles.clear();
    return result;
}

Vec2 SpriteFrame::texCoord(SpriteSheetFrame::Corner corner) const {
    const Vec2 pixel = geometry_.atlasCorner(corner);
    const int w = texture_->getPixelsWide(), h = texture_->getPixelsHigh();
    // Pixel 64 of a 256-pixel side gives 0.25; an empty side gives 0 instead of dividing by zero.
    return {w > 0 ? pixel.x / static_cast<float>(w) : 0, h > 0 ? pixel.y / static_cast<float>(h) : 0};
}

void SpriteFrame::setPixelsPerUnit(float pixelsPerUnit) {
    // Values out of range, NaN included, leave the previous one in place.
    if (pixelsPerUnit > 0 && pixelsPerUnit < 1e4f) pixelsPerUnit_ = pixelsPerUnit;
}

} // namespace engine
