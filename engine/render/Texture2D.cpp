#include "engine/render/Texture2D.h"

namespace engine {

namespace {
std::int64_t g_liveTextures = 0;
} // namespace

Texture2D::Texture2D() {
    ++g_liveTextures;
}

Texture2D::~Texture2D() {
    // The device data may call into the backend; drop it while the rest of
    // the texture is still whole.
    device_.reset();
    --g_liveTextures;
}

std::int64_t Texture2D::liveCount() {
    return g_liveTextures;
}

RefPtr<Texture2D> Texture2D::createWithImage(Image image) {
    if (image.empty() || image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4)
        return nullptr;
    premultiplyAlpha(image);
    RefPtr<Texture2D> texture(new Texture2D(), adoptRef);
    texture->width_ = image.width;
    texture->height_ = image.height;
    texture->image_ = std::move(image);
    return texture;
}

RefPtr<Texture2D> Texture2D::createRenderTarget(int width, int height, bool depthStencil) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return nullptr;
    RefPtr<Texture2D> texture(new Texture2D(), adoptRef);
    texture->width_ = width;
    texture->height_ = height;
    texture->renderTarget_ = true;
    texture->depthStencil_ = depthStencil;
    return texture;
}

} // namespace engine
