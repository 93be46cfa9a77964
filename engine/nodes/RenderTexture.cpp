/*
 * Manages an offscreen target that nodes are drawn into and whose pixels can be read back or
 * saved. Beginning opens the target on the renderer, rendering visits nodes into it at once, and
 * ending closes it. The drawing_ flag pairs these calls: a second begin or a stray end does
 * nothing, and rendering outside the pair is ignored. Reading pixels closes an open target first.
 */
#include "engine/nodes/RenderTexture.h"

#include "engine/base/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace engine {

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture() {
    // A node destroyed between begin and end still closes its target. Without a renderer of its
    // own it needs the director, which may already be gone at shutdown.
    if (drawing_ && (renderer_ || Director::alive())) renderer().endRenderTarget();
}

RefPtr<RenderTexture> RenderTexture::create(int width, int height, PixelFormat, bool depthStencil) {
    RefPtr<RenderTexture> node = createNode<RenderTexture>();
    if (!node || !node->initWithSize(width, height, depthStencil)) return nullptr;
    return node;
}

bool RenderTexture::initWithSize(int width, int height, bool depthStencil) {
    texture_ = Texture2D::createRenderTarget(width, height, depthStencil);
    if (!texture_) return false;
    sprite_ = Sprite::createWithTexture(texture_.get());
    addChild(sprite_);
    return true;
}

Renderer& RenderTexture::renderer() const {
    return renderer_ ? *renderer_ : Director::instance().renderer();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    if (drawing_) {
        // Mid-drawing: finish what was drawn, clear, and go on drawing.
        end();
        // The end() above has reset drawing_; otherwise this call would return at once and clear
        // nothing.
        beginWithClear(r, g, b, a);
        return;
    }
    // The target holds premultiplied colour, so red 1 at alpha 0.5 is stored as 0.5.
    renderer().clearRenderTarget(*texture_, Color4F{r * a, g * a, b * a, a});
}

void RenderTexture::begin() {
    if (drawing_) return;
    renderer().beginRenderTarget(*texture_);
    drawing_ = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    if (drawing_) return;
    renderer().beginRenderTarget(*texture_, Color4F{r * a, g * a, b * a, a});
    drawing_ = true;
}

void RenderTexture::render(Node* node) {
    if (!node) return;
    const Node* parent = node->getParent();
    // Only the parent's transform is passed, because visit applies the node's own on top of it.
    render(node, parent ? parent->getNodeToWorldTransform() : AffineTransform::identity());
}

void RenderTexture::render(Node* node, const AffineTransform& parentToWorld) {
    if (!drawing_ || !node) return;
    node->visit(renderer(), parentToWorld);
}

void RenderTexture::end() {
    if (!drawing_) return;
    drawing_ = false;
    renderer().endRenderTarget();
}

std::optional<Image> RenderTexture::newImage() {
    if (drawing_) end();
    auto image = renderer().readRenderTarget(*texture_);
    if (image) unpremultiplyAlpha(*image);
    return image;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA) {
    if (fileName.empty()) return false;
    if (drawing_) end();
    // The pixels are read now, on this thread; encoding and writing happen
    // on the writer thread.
    FileUtils& files = FileUtils::instance();
    // Waiting comes before the read, so this call holds no copy of the pixels while the writer is
    // full.
    files.backgroundWriter().waitForRoom();
    auto image = renderer().readRenderTarget(*texture_);
    if (!image) return false;
    // A texture loaded from the earlier file would show the old picture.
    TextureCache::instance().removeTextureForKey(files.writablePathFor(fileName));
    // The task owns the pixels by move, so the node can be redrawn or destroyed while the writer
    // works.
    return files.writeFileInBackground(fileName,
                                       [picture = std::move(*image), isRGBA](std::string* error) mutable {
                                           unpremultiplyAlpha(picture);
                                           // Alpha is overwritten only after unpremultiplying,
                                           // which needs the real values. Pixels are four bytes
                                           // each, so alpha sits at 3, 7, 11 and so on.
                                           if (!isRGBA)
                                               for (std::size_t i = 3; i < picture.pixels.size(); i += 4)
                                                   picture.pixels[i] = 255;
                                           return encodePng(std::move(picture), error);
                                       });
}

} // namespace engine
