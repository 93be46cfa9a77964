/*
 * Recognises the gzip or zlib wrapper from the first two bytes and hands the stream to a deflate
 * codec, either the caller's or the build's default.
 */
#include "engine/resources/Decompress.h"

#include "engine/resources/Zlib.h"

namespace engine {

// The bytes 78 9C pass as zlib: the method is 8, the window field is 7, and 0x789C is 30876, which
// is 996 times 31. Data shorter than two bytes gives None.
CompressionKind detectCompression(std::span<const std::uint8_t> data) {
    if (data.size() >= 2 && data[0] == 0x1f && data[1] == 0x8b) return CompressionKind::Gzip;
    // zlib: deflate method, window <= 32K, header check bits, no preset dictionary.
    if (data.size() >= 2 && (data[0] & 0x0f) == 8 && (data[0] >> 4) <= 7 &&
        (data[0] * 256 + data[1]) % 31 == 0 && !(data[1] & 0x20))
        return CompressionKind::Zlib;
    return CompressionKind::None;
}

std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> data, const ZlibCodec& zlib,
                                                    std::size_t maxBytes, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    const CompressionKind kind = detectCompression(data);
    // Refused here, so the codec is only ever called with Gzip or Zlib as the kind.
    if (kind == CompressionKind::None) return fail("not a gzip or zlib stream");
    return zlib.inflateWhole(data, kind, maxBytes, error);
}

std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> data, std::size_t maxBytes,
                                                    std::string* error) {
    return decompress(data, zlib(), maxBytes, error);
}

} // namespace engine
