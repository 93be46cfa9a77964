// A node that shows a picture: a whole texture or a sprite frame of a sheet.
// The content size follows the picture, its pixels divided by the frame's
// pixels per unit (a trimmed frame keeps its original size); flips mirror it
// inside that box; colour and opacity tint it; the blend factors say how it
// lands on what is below.
//
// A missing or broken picture never fails: the sprite exists, has zero
// content size and draws nothing, and the file is noted once in the trace.
#pragma once

#include "engine/render/BlendFunc.h"
#include "engine/render/RenderPass.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

#include <string>

namespace engine {

class Sprite : public Node {
public:
    // A sprite showing nothing.
    [[nodiscard]] static RefPtr<Sprite> create();
    // A frame of that name in the SpriteFrameCache, else the picture file.
    [[nodiscard]] static RefPtr<Sprite> create(const std::string& file);
    [[nodiscard]] static RefPtr<Sprite> createWithTexture(Texture2D* texture);
    // Part of a texture, in pixels from its top left.
    [[nodiscard]] static RefPtr<Sprite> createWithTexture(Texture2D* texture, const Rect& rect);
    [[nodiscard]] static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    [[nodiscard]] static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name);

    // Anchored at its centre.
    bool init() override;

    // The whole texture (null: show nothing).
    virtual void setTexture(Texture2D* texture);
    // A picture file (or frame name, as create() reads it); a missing one
    // shows nothing.
    void setTexture(const std::string& file);
    [[nodiscard]] Texture2D* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
    // Shows part of the current texture, in pixels from its top left.
    void setTextureRect(const Rect& rect);
    [[nodiscard]] Rect getTextureRect() const { return frame_ ? frame_->getRect() : Rect(); }

    virtual void setSpriteFrame(SpriteFrame* frame);
    // Unknown names leave the sprite as it is (noted once).
    void setSpriteFrame(const std::string& name);
    [[nodiscard]] SpriteFrame* getSpriteFrame() const { return frame_.get(); }

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    [[nodiscard]] bool isFlippedX() const { return flipX_; }
    [[nodiscard]] bool isFlippedY() const { return flipY_; }

    // As given; drawing adapts a SRC_ALPHA source to premultiplied textures.
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    [[nodiscard]] const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    // Frame animations: a frame name or picture file; a missing one keeps
    // the current picture.
    void showAnimationFrame(const std::string& pictureFile) override;

    // The quad that draw() would submit (world space, colour applied).
    [[nodiscard]] bool buildQuad(const AffineTransform& nodeToWorld, Quad& out) const;
    // The picture's corners in content space and their texture coordinates,
    // bottom left, bottom right, top right, top left; false when there is none.
    [[nodiscard]] bool localQuad(Vec2 (&corners)[4], Vec2 (&texCoords)[4]) const;

    Sprite();

protected:
    ~Sprite() override = default;

private:
    void updateLocalQuad();
    static RefPtr<SpriteFrame> lookUp(const std::string& file);

    RefPtr<SpriteFrame> frame_;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    bool flipX_ = false, flipY_ = false;
    // Corners in content space and their texture coordinates (bl, br, tr, tl).
    Vec2 corners_[4];
    Vec2 uvs_[4];
};

} // namespace engine
