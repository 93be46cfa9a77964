// Any bytes through the PNG decoder; what decodes is re-encoded and decoded
// again. The same bytes go in a second time with every chunk's CRC made
// right, so that mutations reach what the chunks say rather than stopping at
// their checksums.
#include "engine/resources/Image.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The file with the CRC of each chunk that lies whole inside it recomputed;
// false when there was nothing to mend.
bool mendCrcs(std::vector<std::uint8_t>& png) {
    bool mended = false;
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = be32(png.data() + at);
        if (length > png.size() - at - 12) break;
        const auto crc = static_cast<std::uint32_t>(crc32(0, png.data() + at + 4, length + 4));
        std::uint8_t* stored = png.data() + at + 8 + length;
        if (be32(stored) != crc) {
            stored[0] = static_cast<std::uint8_t>(crc >> 24);
            stored[1] = static_cast<std::uint8_t>(crc >> 16);
            stored[2] = static_cast<std::uint8_t>(crc >> 8);
            stored[3] = static_cast<std::uint8_t>(crc);
            mended = true;
        }
        at += std::size_t{length} + 12;
    }
    return mended;
}

void roundTrip(const std::uint8_t* data, std::size_t size) {
    auto image = engine::decodePng({data, size});
    if (!image || std::int64_t{image->width} * image->height > 1 << 20) return;
    auto png = engine::encodePng(*image);
    if (!png) std::abort();
    auto again = engine::decodePng(*png);
    if (!again || again->pixels != image->pixels) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    roundTrip(data, size);
    std::vector<std::uint8_t> mended(data, data + size);
    if (mendCrcs(mended)) roundTrip(mended.data(), mended.size());
    return 0;
}
