// Mending a PNG's chunk checksums, so that a fuzzer's mutations reach what
// the chunks say rather than stopping at their CRCs.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

inline std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The file with the CRC of each chunk that lies whole inside it recomputed;
// false when there was nothing to mend.
inline bool mendCrcs(std::vector<std::uint8_t>& png) {
    bool mended = false;
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = be32(png.data() + at);
        if (length > png.size() - at - 12) break;
        const auto crc = static_cast<std::uint32_t>(crc32(0, png.data() + at + 4, length + 4));
        std::uint8_t* stored = png.data() + at + 8 + length;
        if (be32(stored) != crc) {
            for (int k = 0; k < 4; ++k)
                stored[k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
            mended = true;
        }
        at += std::size_t{length} + 12;
    }
    return mended;
}

} // namespace fuzz
