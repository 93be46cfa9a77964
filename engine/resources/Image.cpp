#include "engine/resources/Image.h"

#include <algorithm>
#include <cstring>

namespace engine {

std::optional<Image> decodeImage(std::span<const std::uint8_t> data, std::string* error) {
    auto starts = [&](const char* magic, std::size_t n) {
        return data.size() >= n && std::memcmp(data.data(), magic, n) == 0;
    };
    if (starts("\x89PNG", 4)) return decodePng(data, error);
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return decodeTiff(data, error);
    if (error) {
        if (starts("\xff\xd8\xff", 3))
            *error = "JPEG pictures are not supported; convert to PNG";
        else if (starts("GIF8", 4))
            *error = "GIF pictures are not supported; convert to PNG";
        else
            *error = "unknown picture format";
    }
    return std::nullopt;
}

void premultiplyAlpha(Image& image) {
    if (image.premultiplied) return;
    std::uint8_t* p = image.pixels.data();
    for (std::size_t i = 0, n = image.pixels.size() / 4; i < n; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        // Exact rounding of c * a / 255 without a division.
        for (int c = 0; c < 3; ++c) {
            unsigned v = p[c] * a + 128;
            p[c] = static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
        }
    }
    image.premultiplied = true;
}

void unpremultiplyAlpha(Image& image) {
    if (!image.premultiplied) return;
    std::uint8_t* p = image.pixels.data();
    for (std::size_t i = 0, n = image.pixels.size() / 4; i < n; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c)
            p[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
    }
    image.premultiplied = false;
}

} // namespace engine
