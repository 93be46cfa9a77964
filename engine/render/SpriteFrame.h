// A picture inside a texture: the region of the atlas it was packed into
// (possibly turned 90 degrees clockwise), its trimmed size, the size of the
// original picture before the exporter cut its transparent borders, and the
// trim offset. A sprite showing the frame has the original size as content
// size and draws the trimmed quad where the trim left it. Sizes are texture
// pixels; a frame drawn at more than one pixel per unit (text rendered for a
// dense screen) divides them by its pixels per unit.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/resources/SpriteSheet.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // The whole texture.
    [[nodiscard]] static RefPtr<SpriteFrame> create(Texture2D* texture);
    // `rect`: the upright trimmed picture's origin in texture pixels (top
    // left, y down) and its size; an original size of 0 means the rect's.
    [[nodiscard]] static RefPtr<SpriteFrame> create(Texture2D* texture, const Rect& rect,
                                                    bool rotated = false, const Vec2& offset = {},
                                                    const Size& originalSize = {});
    // A frame of a sprite sheet on its atlas texture.
    [[nodiscard]] static RefPtr<SpriteFrame> create(Texture2D* texture, const SpriteSheetFrame& frame);

    [[nodiscard]] Texture2D* getTexture() const { return texture_.get(); }
    [[nodiscard]] const Rect& getRect() const { return geometry_.rect; }
    [[nodiscard]] bool isRotated() const { return geometry_.rotated; }
    [[nodiscard]] const Vec2& getOffset() const { return geometry_.offset; }
    [[nodiscard]] const Size& getOriginalSize() const { return geometry_.originalSize; }
    // The trimmed quad inside the box (0,0)-(original size), y up.
    [[nodiscard]] Rect getTrimmedQuad() const { return geometry_.trimmedQuad(); }
    // Texture coordinates (0..1, v down) of the upright picture's corners.
    [[nodiscard]] Vec2 texCoord(SpriteSheetFrame::Corner corner) const;

    // Texture pixels per content unit of a sprite showing the frame (1 by
    // default; values that are not positive keep it). Set it before a sprite
    // shows the frame.
    void setPixelsPerUnit(float pixelsPerUnit);
    [[nodiscard]] float getPixelsPerUnit() const { return pixelsPerUnit_; }

protected:
    SpriteFrame() = default;
    ~SpriteFrame() override = default;

private:
    RefPtr<Texture2D> texture_;
    SpriteSheetFrame geometry_;
    float pixelsPerUnit_ = 1;
};

} // namespace engine
