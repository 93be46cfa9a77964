/*
 * Copies a framebuffer's RGBA bytes into an image marked as premultiplied, puts the caller's
 * framebuffer binding back, and on request reverses the row order.
 */
#include "engine/render/GlReadback.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <vector>

namespace engine {

std::optional<Image> readGlFramebuffer(unsigned framebuffer, int width, int height, bool bottomUp) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return std::nullopt;
    Image image;
    image.width = width;
    image.height = height;
    image.premultiplied = true;
    // The cast comes first so that the whole product is computed in size_t rather than int.
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // Drains errors left by earlier calls, so that the check after the read does not blame it for
    // them.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Rows must be packed tightly: at an alignment of 8, a row 3 pixels wide would take 16 bytes
    // instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    const bool ok = glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!ok) return std::nullopt;

    if (bottomUp) {
        const std::size_t stride = static_cast<std::size_t>(width) * 4;
        std::vector<std::uint8_t> swap(stride);
        // Swaps rows from the outside in; with a height of 5, rows 0 and 4 then 1 and 3 trade
        // places, and row 2 stays.
        for (int y = 0; y < height / 2; ++y) {
            std::uint8_t* a = image.row(y);
            std::uint8_t* b = image.row(height - 1 - y);
            std::memcpy(swap.data(), a, stride);
            std::memcpy(a, b, stride);
            std::memcpy(b, swap.data(), stride);
        }
    }
    return image;
}

} // namespace engine
