// The deflate codec under PNG reading and writing, decompress() and the
// settings file's checksum. Natively it is libdeflate and zlib
// (ZlibNative.cpp); the portable one (ZlibPortable.cpp) is an inflater of our
// own and stb_image_write's deflater, for the web build.
#pragma once

#include "engine/resources/Decompress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class Inflated {
    Complete, // the output is full (a stream that holds more is read no further)
    Short,    // the stream ends, whole, before the output is full
    Corrupt,  // broken, cut off, or its checksum does not match
};

struct ZlibCodec {
    // Inflates the zlib stream `in` into exactly out.size() bytes.
    Inflated (*inflateInto)(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
    // Inflates a whole gzip or zlib stream into at most maxBytes; nullopt,
    // with a reason, for a broken, cut off or larger one.
    std::optional<std::vector<std::uint8_t>> (*inflateWhole)(std::span<const std::uint8_t> in,
                                                             CompressionKind kind, std::size_t maxBytes,
                                                             std::string* error);
    // The most bytes deflate() writes for `bytes` bytes of input.
    std::size_t (*deflateBound)(std::size_t bytes);
    // A zlib stream of `in` at a fast level, into `out`; its size, or 0 when
    // it does not fit or cannot be made.
    std::size_t (*deflate)(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t capacity);
    // CRC-32 (as zlib's crc32) of `data`, continuing from `crc` (0 to start).
    std::uint32_t (*crc32)(std::uint32_t crc, std::span<const std::uint8_t> data);
};

namespace native {
[[nodiscard]] const ZlibCodec& zlib();
// One zlib stream of `in` made of `parts` raw deflate streams packed at
// once, which is what deflate() does with large data; its size, or 0 when
// it does not fit or cannot be made.
std::size_t deflateInParts(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t capacity,
                           int parts);
} // namespace native
namespace portable {
[[nodiscard]] const ZlibCodec& zlib();
}

// The build's codec.
[[nodiscard]] inline const ZlibCodec& zlib() {
#if SALON_PORTABLE_BACKENDS
    return portable::zlib();
#else
    return native::zlib();
#endif
}

} // namespace engine
