/*
 * Answers read-backs with zeroed pictures, refusing sides outside 1 to kMaxImageSide.
 */
#include "engine/render/NullRenderBackend.h"

namespace engine {

std::optional<Image> NullRenderBackend::readPixels(Texture2D*, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return std::nullopt;
    Image image;
    image.width = width;
    image.height = height;
    // Casting first makes the whole product size_t, so it is not computed in int.
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    image.premultiplied = true;
    return image;
}

} // namespace engine
