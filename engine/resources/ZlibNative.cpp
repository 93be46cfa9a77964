// The deflate codec on the machine's libraries: libdeflate inflates a PNG's
// image data in one call and compresses saved pictures; zlib reads the rare
// stream that holds more than the picture needs, and gzip and zlib data of
// unknown size.
#include "engine/resources/Zlib.h"

#include "engine/base/Threading.h"

#include <libdeflate.h>
#include <zlib.h>
#if SALON_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>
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

// From this size on (a window's screenshot, a photo) the data is compressed
// in parts at once, each on a thread of its own at the fastest level of the
// fastest compressor the build has: ISA-L's igzip (several times zlib's
// speed at its fastest level, for streams as small), else zlib. Every part
// but the last ends on a sync flush (an empty stored block, byte aligned and
// not the last), the last closes the stream, so the raw streams joined make
// one. A part is at least kPartBytes, and there are no more parts than the
// cores the process may use, nor than kMostParts. Smaller data goes to
// libdeflate in one call, which packs tighter but on one core.
constexpr std::size_t kLargeFrom = std::size_t{2} << 20;
#if SALON_HAVE_ISAL
constexpr std::size_t kPartBytes = std::size_t{2} << 20;
#else
constexpr std::size_t kPartBytes = std::size_t{1} << 20;
#endif
constexpr int kMostParts = 4;

int partsFor(std::size_t bytes) {
    static const int cores = std::clamp(usableCores(), 1, kMostParts);
    if (bytes < kLargeFrom) return 0;
    return std::clamp(static_cast<int>(bytes / kPartBytes), 1, cores);
}

// Room for one part as raw deflate: zlib's bound (which counts a header and
// trailer a raw stream leaves out, and more than igzip's stored blocks add
// to data that does not compress) and the sync flush's empty block.
std::size_t partBound(std::size_t bytes) {
    return compressBound(static_cast<uLong>(bytes)) + 8;
}

// `in` as raw deflate into `out`, ending on a sync flush or (last) closing
// the stream; its size, or 0 when it does not fit.
std::size_t deflatePart(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t capacity,
                        bool last) {
    if (in.size() > UINT32_MAX) return 0;
    const auto room = static_cast<std::uint32_t>(std::min<std::size_t>(capacity, UINT32_MAX));
#if SALON_HAVE_ISAL
    // The stream's state holds its history window: too large for a stack.
    auto z = std::make_unique<isal_zstream>();
    isal_deflate_init(z.get());
    std::unique_ptr<std::uint8_t[]> levelBuffer(new std::uint8_t[ISAL_DEF_LVL1_DEFAULT]);
    z->level = 1;
    z->level_buf = levelBuffer.get();
    z->level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    z->gzip_flag = IGZIP_DEFLATE;
    z->flush = last ? NO_FLUSH : SYNC_FLUSH;
    z->end_of_stream = last ? 1 : 0;
    z->next_in = const_cast<std::uint8_t*>(in.data());
    z->avail_in = static_cast<std::uint32_t>(in.size());
    z->next_out = out;
    z->avail_out = room;
    // igzip takes in all of the input whether or not the output has room:
    // the part is whole only when its state has come back to a new block
    // (after the sync flush) or to the stream's end.
    const int rc = isal_deflate(z.get());
    const bool whole =
        rc == COMP_OK && z->avail_in == 0 && z->internal_state.state == (last ? ZSTATE_END : ZSTATE_NEW_HDR);
    return whole ? z->total_out : 0;
#else
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out;
    z.avail_out = room;
    const int rc = ::deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool whole = last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_in == 0 && z.avail_out > 0;
    const std::size_t size = z.total_out;
    deflateEnd(&z);
    return whole ? size : 0;
#endif
}

struct Part {
    std::size_t from = 0, bytes = 0; // of the input
    std::size_t at = 0, size = 0;    // where its room starts in the output, and what it packed
    std::uint32_t adler = 0;
};

// `bytes` of input in `parts` nearly equal parts, each with room of its own
// in the output behind the stream's 2-byte header.
std::vector<Part> splitInto(std::size_t bytes, int parts) {
    std::vector<Part> out(static_cast<std::size_t>(parts));
    std::size_t from = 0, at = 2;
    for (int i = 0; i < parts; ++i) {
        const std::size_t to = bytes / static_cast<std::size_t>(parts) * static_cast<std::size_t>(i + 1) +
                               (i + 1 == parts ? bytes % static_cast<std::size_t>(parts) : 0);
        Part& p = out[static_cast<std::size_t>(i)];
        p.from = from, p.bytes = to - from, p.at = at;
        at += partBound(p.bytes);
        from = to;
    }
    return out;
}

// The room deflateInParts() needs: every part's, and the 4-byte trailer.
std::size_t partsBound(std::size_t bytes, int parts) {
    const Part last = splitInto(bytes, parts).back();
    return last.at + partBound(last.bytes) + 4;
}

} // namespace

std::size_t deflateInParts(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t capacity,
                           int parts) {
    if (parts < 1 || in.size() < static_cast<std::size_t>(parts) || capacity < partsBound(in.size(), parts))
        return 0;
    std::vector<Part> split = splitInto(in.size(), parts);
    // Each part is packed into room of its own, then moved up behind the one before.
    eachAtOnce(parts, [&](int i) {
        Part& p = split[static_cast<std::size_t>(i)];
        const auto piece = in.subspan(p.from, p.bytes);
        p.size = deflatePart(piece, out + p.at, partBound(p.bytes), i + 1 == parts);
        p.adler = libdeflate_adler32(1, piece.data(), piece.size());
    });
    out[0] = 0x78, out[1] = 0x01; // deflate, 32 KiB window, fastest level
    std::size_t end = 2;
    std::uint32_t adler = 1;
    for (const Part& p : split) {
        if (p.size == 0) return 0;
        std::memmove(out + end, out + p.at, p.size);
        end += p.size;
        adler = static_cast<std::uint32_t>(adler32_combine(adler, p.adler, static_cast<z_off_t>(p.bytes)));
    }
    out[end] = static_cast<std::uint8_t>(adler >> 24), out[end + 1] = static_cast<std::uint8_t>(adler >> 16);
    out[end + 2] = static_cast<std::uint8_t>(adler >> 8), out[end + 3] = static_cast<std::uint8_t>(adler);
    return end + 4;
}

namespace {

std::size_t deflateBound(std::size_t bytes) {
    libdeflate_compressor* c = compressor();
    if (!c) return 0;
    const std::size_t whole = libdeflate_zlib_compress_bound(c, bytes);
    const int parts = partsFor(bytes);
    return parts == 0 ? whole : std::max(whole, partsBound(bytes, parts));
}

std::size_t deflate(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t capacity) {
    if (const int parts = partsFor(in.size()); parts > 0) return deflateInParts(in, out, capacity, parts);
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
