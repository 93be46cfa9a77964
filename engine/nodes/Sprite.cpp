/*
 * Shows one sprite frame, a region of a texture, as a quad. The ways of choosing a picture lead to
 * setSpriteFrame(SpriteFrame*), which sets the content size and rebuilds the cached local corners
 * and texture coordinates. Flipping rebuilds the same cache. Drawing then only transforms the
 * cached corners and adds the displayed colour, so a change to the frame or a flip has to refresh
 * the cache.
 */
#include "engine/nodes/Sprite.h"

#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {

// A frame's pixel size in content units.
Size inUnits(const Size& pixels, float pixelsPerUnit) {
    return {pixels.width / pixelsPerUnit, pixels.height / pixelsPerUnit};
}

} // namespace

Sprite::Sprite() = default;

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

RefPtr<Sprite> Sprite::create() {
    return createNode<Sprite>();
}

RefPtr<SpriteFrame> Sprite::lookUp(const std::string& file) {
    // A cached frame name wins over a picture file of the same name. A file becomes a frame
    // covering its whole texture, and null means neither was found.
    if (SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(file)) return frame;
    RefPtr<Texture2D> texture = TextureCache::instance().addImage(file);
    return texture ? SpriteFrame::create(texture.get()) : nullptr;
}

RefPtr<Sprite> Sprite::create(const std::string& file) {
    RefPtr<Sprite> sprite = create();
    // An unknown file still gives a sprite, one without a frame that draws nothing. The temporary
    // RefPtr lives until the call returns.
    if (sprite) sprite->setSpriteFrame(lookUp(file).get());
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture) {
    RefPtr<Sprite> sprite = create();
    if (sprite) sprite->setTexture(texture);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    RefPtr<Sprite> sprite = create();
    if (sprite && texture) sprite->setSpriteFrame(SpriteFrame::create(texture, rect).get());
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    RefPtr<Sprite> sprite = create();
    if (sprite) sprite->setSpriteFrame(frame);
    return sprite;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    RefPtr<Sprite> sprite = create();
    if (sprite) sprite->setSpriteFrame(name);
    return sprite;
}

void Sprite::setTexture(Texture2D* texture) {
    // A frame already covering the whole of this texture is kept. One showing only a part differs
    // in size and is replaced by a full frame.
    if (texture && frame_ && frame_->getTexture() == texture &&
        frame_->getRect().size == texture->getContentSize())
        return;
    setSpriteFrame(texture ? SpriteFrame::create(texture).get() : nullptr);
}

void Sprite::setTexture(const std::string& file) {
    setSpriteFrame(lookUp(file).get());
}

void Sprite::setTextureRect(const Rect& rect) {
    if (Texture2D* texture = getTexture()) setSpriteFrame(SpriteFrame::create(texture, rect).get());
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    frame_ = frame;
    // The size is that of the untrimmed picture, so trimming transparent edges does not move the
    // anchor point or change the layout.
    setContentSize(frame ? inUnits(frame->getOriginalSize(), frame->getPixelsPerUnit()) : Size());
    updateLocalQuad();
}

void Sprite::setSpriteFrame(const std::string& name) {
    // An unknown name is reported and the current frame stays, whereas setTexture with an unknown
    // file clears it.
    if (SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(name))
        setSpriteFrame(frame);
    else
        TextureCache::reportMissing(name);
}

void Sprite::setFlippedX(bool flipped) {
    if (flipX_ == flipped) return;
    flipX_ = flipped;
    updateLocalQuad();
}

void Sprite::setFlippedY(bool flipped) {
    if (flipY_ == flipped) return;
    flipY_ = flipped;
    updateLocalQuad();
}

void Sprite::showAnimationFrame(const std::string& pictureFile) {
    // A picture that cannot be found leaves the previous one showing, so an animation does not
    // blink out.
    if (RefPtr<SpriteFrame> frame = lookUp(pictureFile)) setSpriteFrame(frame.get());
}

void Sprite::updateLocalQuad() {
    // The old corners may stay behind, because buildQuad and localQuad both check the frame before
    // using them.
    if (!frame_) return;
    using Corner = SpriteSheetFrame::Corner;
    const float ppu = frame_->getPixelsPerUnit();
    const Rect trimmed = frame_->getTrimmedQuad();
    // The trimmed rectangle lies inside the original box. At 2 pixels per unit, a trim starting at
    // x 10 and 40 wide spans 5 to 25 units.
    const Rect q(trimmed.origin / ppu, inUnits(trimmed.size, ppu));
    const Size box = inUnits(frame_->getOriginalSize(), ppu);
    corners_[0] = {q.getMinX(), q.getMinY()};
    corners_[1] = {q.getMaxX(), q.getMinY()};
    corners_[2] = {q.getMaxX(), q.getMaxY()};
    corners_[3] = {q.getMinX(), q.getMaxY()};
    // Each corner keeps its texel and moves to the mirrored place in the box.
    for (Vec2& c : corners_) {
        // Mirroring is about the untrimmed box, so the trimmed margin changes sides too. In a box
        // 50 wide, a quad from 5 to 20 moves to 45 and 30. Corner 0 then lies on the right but
        // still carries the bottom left texel.
        if (flipX_) c.x = box.width - c.x;
        if (flipY_) c.y = box.height - c.y;
    }
    uvs_[0] = frame_->texCoord(Corner::BottomLeft);
    uvs_[1] = frame_->texCoord(Corner::BottomRight);
    uvs_[2] = frame_->texCoord(Corner::TopRight);
    uvs_[3] = frame_->texCoord(Corner::TopLeft);
}

bool Sprite::buildQuad(const AffineTransform& nodeToWorld, Quad& out) const {
    if (!frame_) return false;
    // The colour is premultiplied here, which is why draw adapts the blend factors with
    // effectiveBlendForPremultiplied.
    const Color4B colour = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = nodeToWorld.apply(corners_[i]);
        out.v[i] = QuadVertex{p.x, p.y, colour, uvs_[i].x, uvs_[i].y};
    }
    return true;
}

// Gives copies of the cached quad in node space, for callers such as ProgressTimer that cut it
// themselves. Without a frame it returns false and leaves both arrays untouched.
bool Sprite::localQuad(Vec2 (&corners)[4], Vec2 (&texCoords)[4]) const {
    if (!frame_) return false;
    std::copy(std::begin(corners_), std::end(corners_), corners);
    std::copy(std::begin(uvs_), std::end(uvs_), texCoords);
    return true;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    Quad quad;
    if (!buildQuad(nodeToWorld, quad)) return;
    renderer.addQuad(quad, frame_->getTexture(), effectiveBlendForPremultiplied(blend_), getGlobalZOrder());
}

} // namespace engine
