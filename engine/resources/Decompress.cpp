#include "engine/resources/Decompress.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace engine {

CompressionKind detectCompression(std::span<const std::uint8_t> data) {
    if (data.size() >= 2 && data[0] == 0x1f && data[1] == 0x8b) return CompressionKind::Gzip;
    // zlib: deflate method, window <= 32K, header check bits, no preset dictionary.
    if (data.size() >= 2 && (data[0] & 0x0f) == 8 && (data[0] >> 4) <= 7 &&
        (data[0] * 256 + data[1]) % 31 == 0 && !(data[1] & 0x20))
        return CompressionKind::Zlib;
    return CompressionKind::None;
}

std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> data, std::size_t maxBytes,
                                                    std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    const CompressionKind kind = detectCompression(data);
    if (kind == CompressionKind::None) return fail("not a gzip or zlib stream");
    if (data.size() > std::numeric_limits<uInt>::max()) return fail("compressed data too large");

    z_stream z{};
    if (inflateInit2(&z, kind == CompressionKind::Gzip ? 15 + 16 : 15) != Z_OK)
        return fail("zlib init failed");
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());

    const std::size_t limit = maxBytes == std::numeric_limits<std::size_t>::max() ? maxBytes : maxBytes + 1;
    std::vector<std::uint8_t> out;
    std::size_t chunk = std::clamp<std::size_t>(data.size() * 4, 4096, std::size_t{1} << 20);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const std::size_t have = out.size();
        // One byte beyond the limit tells "exactly maxBytes" from "more".
        const std::size_t room = std::min(chunk, limit - have);
        out.resize(have + room);
        z.next_out = out.data() + have;
        z.avail_out = static_cast<uInt>(room);
        rc = inflate(&z, Z_NO_FLUSH);
        out.resize(have + (room - z.avail_out));
        if (out.size() > maxBytes) {
            inflateEnd(&z);
            return fail("inflated data exceeds the size limit");
        }
        if (rc == Z_BUF_ERROR && z.avail_in == 0) {
            inflateEnd(&z);
            return fail("compressed stream is truncated");
        }
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            std::string why = z.msg ? z.msg : "corrupt compressed stream";
            inflateEnd(&z);
            return fail("inflate: " + why);
        }
        chunk = std::min<std::size_t>(chunk * 2, std::size_t{16} << 20);
    }
    inflateEnd(&z);
    return out;
}

} // namespace engine
