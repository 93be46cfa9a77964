// The deflate codec on the machine's libraries: libdeflate inflates a PNG's
// image data in one call and compresses saved pictures; zlib reads the rare
// stream that holds more than the picture needs, and gzip and zlib data of
// unknown size.
#include "engine/resources/Zlib.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace engine::native {
namespace {

// Screenshots and photos are written while the game runs: a fast level that
// still packs flat art and gradients well.
constexpr int kCompressionLevel = 3;

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

libdeflate_decompressor* decompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> d(
        libdeflate_alloc_decompressor());
    return d.get();
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

libdeflate_compressor* compressor() {
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> c(
        libdeflate_alloc_compressor(kCompressionLevel));
    return c.get();
}

// The first `size` bytes of a zlib stream that holds more than the image
// needs (some writers pad it): zlib stops where the picture is complete.
bool inflatePrefix(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t size) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out;
    z.avail_out = static_cast<uInt>(size);
    int rc = Z_OK;
    while (z.avail_out > 0 && rc == Z_OK)
        rc = inflate(&z, Z_NO_FLUSH);
    const bool full = z.avail_out == 0 && (rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR);
    inflateEnd(&z);
    return full;
}

Inflated inflateInto(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    // No count of the bytes produced: a stream that ends early is SHORT_OUTPUT.
    const libdeflate_result rc =
        libdeflate_zlib_decompress(decompressor(), in.data(), in.size(), out.data(), out.size(), nullptr);
    if (rc == LIBDEFLATE_SUCCESS) return Inflated::Complete;
    if (rc == LIBDEFLATE_INSUFFICIENT_SPACE)
        return inflatePrefix(in, out.data(), out.size()) ? Inflated::Complete : Inflated::Corrupt;
    if (rc == LIBDEFLATE_SHORT_OUTPUT) return Inflated::Short;
    return Inflated::Corrupt;
}

std::optional<std::vector<std::uint8_t>> inflateWhole(std::span<const std::uint8_t> data,
                                                      CompressionKind kind, std::size_t maxBytes,
                                                      std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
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

std::size_t deflateBound(std::size_t bytes) {
    libdeflate_compressor* c = compressor();
    return c ? libdeflate_zlib_compress_bound(c, bytes) : 0;
}

std::size_t deflate(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t capacity) {
    libdeflate_compressor* c = compressor();
    return c ? libdeflate_zlib_compress(c, in.data(), in.size(), out, capacity) : 0;
}

std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> data) {
    return data.empty() ? crc : libdeflate_crc32(crc, data.data(), data.size());
}

} // namespace

const ZlibCodec& zlib() {
    static const ZlibCodec codec{inflateInto, inflateWhole, deflateBound, deflate, crc32};
    return codec;
}

} // namespace engine::native
