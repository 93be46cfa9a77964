// PNG writing: 8-bit RGB when every pixel is opaque (screenshots of the
// window always are), else RGBA; every row filtered with "up", the whole
// image compressed in one call (engine/resources/Zlib.h) into a single IDAT
// chunk.
#include "engine/base/Threading.h"
#include "engine/resources/Image.h"
#include "engine/resources/Zlib.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace engine {
namespace {

void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24), p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8), p[3] = static_cast<std::uint8_t>(v);
}

// Appends a chunk whose body is already in place after an 8-byte gap at `at`.
void closeChunk(std::vector<std::uint8_t>& out, std::size_t at, const char* type, const ZlibCodec& zlib) {
    const std::size_t length = out.size() - at - 8;
    put32(out.data() + at, static_cast<std::uint32_t>(length));
    std::memcpy(out.data() + at + 4, type, 4);
    const std::uint32_t crc = zlib.crc32(0, {out.data() + at + 4, length + 4});
    out.resize(out.size() + 4);
    put32(out.data() + out.size() - 4, crc);
}

// Sixteen bytes at a time, in the compiler's vector types (SSE2, NEON).
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

Bytes16 load16(const std::uint8_t* p) {
    Bytes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Bytes left uncleared (as std::make_unique_for_overwrite, which not every
// C++ library has yet), so that only the pages written are ever touched.
std::unique_ptr<std::uint8_t[]> uncleared(std::size_t bytes) {
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[bytes]);
}

// The first row of the second half that overRows() hands out; the height
// when it does not halve the picture.
int secondHalfFrom(const Image& image) {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    // Pictures of this many pixels or more (a window's screenshot, a photo)
    // are scanned and filtered in two halves of rows at once, where the
    // build has threads.
    constexpr std::int64_t kHalvesFrom = std::int64_t{1} << 19;
    if (std::int64_t{image.width} * image.height >= kHalvesFrom) return image.height / 2;
#endif
    return image.height;
}

// Runs work(first, last) over rows [0, height): in two halves at once for
// large pictures, the first on a thread of its own.
template <class Work> void overRows(const Image& image, Work work) {
    if (const int half = secondHalfFrom(image); half < image.height)
        bothAtOnce([&] { work(0, half); }, [&] { work(half, image.height); });
    else
        work(0, image.height);
}

// Whether every alpha is 255 in rows [first, last).
bool isOpaque(const Image& image, int first, int last) {
    const std::size_t bytes = std::size_t(image.width) * 4;
    for (int y = first; y < last; ++y) {
        const std::uint8_t* p = image.row(y);
        Bytes16 all = ~Bytes16{};
        std::size_t i = 0;
        for (; i + 16 <= bytes; i += 16)
            all &= load16(p + i);
        std::uint8_t alpha = all[3] & all[7] & all[11] & all[15];
        for (; i < bytes; i += 4)
            alpha &= p[i + 3];
        if (alpha != 255) return false;
    }
    return true;
}

// `count` bytes of `row` less those of `above` (null: the row itself).
void subtractRow(const std::uint8_t* row, const std::uint8_t* above, std::uint8_t* out, std::size_t count) {
    if (!above) {
        std::memcpy(out, row, count);
        return;
    }
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const Bytes16 d = load16(row + i) - load16(above + i);
        std::memcpy(out + i, &d, sizeof d);
    }
    for (; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
}

// RGBA to RGB with one 4-byte store per pixel, each overlapping the next,
// and three bytes for the last: nothing past the row is touched.
void dropAlpha(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    for (std::size_t i = 0; i + 1 < pixels; ++i)
        std::memcpy(out + i * 3, in + i * 4, 4);
    std::memcpy(out + (pixels - 1) * 3, in + (pixels - 1) * 4, 3);
}

// Rows [first, last) filtered into `filtered`, (stride + 1) bytes a row: a
// filter byte (2, "up") and the row less the one above, of straight colour.
void filterRows(const Image& image, bool opaque, int first, int last, std::uint8_t* filtered) {
    const std::size_t width = std::size_t(image.width);
    const std::size_t stride = width * (opaque ? 3 : 4);
    // Opaque: the row's difference, before alpha is dropped. Else two rows
    // made straight, this one and the one above.
    const auto scratch = uncleared(width * 4 * (opaque ? 1 : 2));
    auto straight = [&](int y) {
        std::uint8_t* row = scratch.get() + (y & 1) * stride;
        if (image.premultiplied)
            unpremultiplyRow(image.row(y), row, width);
        else
            std::memcpy(row, image.row(y), stride);
        return row;
    };
    if (!opaque && first > 0) straight(first - 1);
    for (int y = first; y < last; ++y) {
        std::uint8_t* out = filtered + std::size_t(y) * (stride + 1);
        out[0] = y == 0 ? 0 : 2;
        if (opaque) {
            subtractRow(image.row(y), y == 0 ? nullptr : image.row(y - 1), scratch.get(), width * 4);
            dropAlpha(scratch.get(), out + 1, width);
            continue;
        }
        const std::uint8_t* row = straight(y);
        const std::uint8_t* above = y == 0 ? nullptr : scratch.get() + ((y + 1) & 1) * stride;
        subtractRow(row, above, out + 1, stride);
    }
}

// The same for an opaque picture handed over, into its own memory. Filtered
// row y (3w + 1 bytes) lands at y * (3w + 1), never past where source row
// y + 1 begins (at 4wy + 4w), so a half reads each of its rows before it
// writes over it: it copies the row out first and takes the row above from
// its copy. The second half's rows land over the end of the first half's
// source, those rows `kept` holds (and the row above the second half).
struct KeptRows {
    std::vector<std::uint8_t> pixels;
    int first = 0, last = 0;
};

void filterRowsInPlace(const Image& image, int first, int last, std::uint8_t* filtered,
                       const KeptRows& kept) {
    const std::size_t width = std::size_t(image.width), bytes = width * 4, stride = width * 3;
    auto source = [&](int y) {
        return y >= kept.first && y < kept.last ? kept.pixels.data() + std::size_t(y - kept.first) * bytes
                                                : image.row(y);
    };
    // The row's difference, then copies of this row and the one above.
    const auto scratch = uncleared(bytes * 3);
    std::uint8_t* const copies[2] = {scratch.get() + bytes, scratch.get() + 2 * bytes};
    const std::uint8_t* above = nullptr;
    if (first > 0) {
        std::memcpy(copies[(first - 1) & 1], source(first - 1), bytes);
        above = copies[(first - 1) & 1];
    }
    for (int y = first; y < last; ++y) {
        std::uint8_t* row = copies[y & 1];
        std::memcpy(row, source(y), bytes);
        subtractRow(row, above, scratch.get(), bytes);
        std::uint8_t* out = filtered + std::size_t(y) * (stride + 1);
        out[0] = y == 0 ? 0 : 2;
        dropAlpha(scratch.get(), out + 1, width);
        above = row;
    }
}

// `owned`, when given, is `image` handed over: an opaque one holds its own
// filtered rows, and it is let go as soon as they are compressed.
std::optional<std::vector<std::uint8_t>> encode(const Image& image, Image* owned, const ZlibCodec& zlib,
                                                std::string* error) {
    if (image.empty() || image.width > kMaxImageSide || image.height > kMaxImageSide ||
        image.pixels.size() != std::size_t(image.width) * image.height * 4) {
        if (error) *error = "cannot encode an empty or inconsistent image";
        return std::nullopt;
    }
    // Opaque pictures (every screenshot of the window) leave alpha out: a
    // quarter less to compress, and their colour is straight as it stands.
    bool halfOpaque[2] = {true, true};
    overRows(image, [&](int first, int last) { halfOpaque[first > 0] = isOpaque(image, first, last); });
    const bool opaque = halfOpaque[0] && halfOpaque[1];
    const std::size_t stride = std::size_t(image.width) * (opaque ? 3 : 4);
    const std::size_t filteredSize = std::size_t(image.height) * (stride + 1);
    const bool inPlace = owned && opaque;
    std::unique_ptr<std::uint8_t[]> separate;
    if (!inPlace) separate = uncleared(filteredSize);
    std::uint8_t* const filtered = inPlace ? owned->pixels.data() : separate.get();
    KeptRows kept;
    if (const int half = secondHalfFrom(image); inPlace && half < image.height) {
        const std::int64_t bytes = std::int64_t{image.width} * 4;
        const std::int64_t overwritten = std::int64_t{half} * static_cast<std::int64_t>(stride + 1);
        kept.first = static_cast<int>(std::clamp<std::int64_t>(overwritten / bytes, 0, half - 1));
        kept.last = half;
        kept.pixels.assign(image.row(kept.first), image.row(half));
    }
    overRows(image, [&](int first, int last) {
        if (inPlace)
            filterRowsInPlace(image, first, last, filtered, kept);
        else
            filterRows(image, opaque, first, last, filtered);
    });
    std::vector<std::uint8_t>().swap(kept.pixels);

    // Compressed into memory that is not cleared first, so only the pages
    // the compressor writes are ever touched; then copied behind the header.
    const std::size_t bound = zlib.deflateBound(filteredSize);
    if (bound == 0) {
        if (error) *error = "the compressor could not be made";
        return std::nullopt;
    }
    const auto packedData = uncleared(bound);
    const std::size_t packed = zlib.deflate({filtered, filteredSize}, packedData.get(), bound);
    separate.reset();
    const int imageWidth = image.width, imageHeight = image.height;
    if (owned) *owned = Image{}; // `image` is gone from here on
    if (packed == 0) {
        if (error) *error = "PNG encoding failed: the compressor ran out of room";
        return std::nullopt;
    }

    // Signature, IHDR, IDAT and IEND, each chunk's body put in place before
    // its length, type and CRC are filled in.
    std::vector<std::uint8_t> png(8 + 8 + 13);
    png.reserve(png.size() + 4 + 12 + packed + 12);
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::memcpy(png.data(), signature, 8);
    std::uint8_t* ihdr = png.data() + 16;
    put32(ihdr, static_cast<std::uint32_t>(imageWidth));
    put32(ihdr + 4, static_cast<std::uint32_t>(imageHeight));
    ihdr[8] = 8, ihdr[9] = opaque ? 2 : 6; // 8-bit RGB or RGBA
    ihdr[10] = ihdr[11] = ihdr[12] = 0;    // deflate, adaptive filters, not interlaced
    closeChunk(png, 8, "IHDR", zlib);

    std::size_t at = png.size();
    png.resize(at + 8 + packed);
    std::memcpy(png.data() + at + 8, packedData.get(), packed);
    closeChunk(png, at, "IDAT", zlib);

    at = png.size();
    png.resize(at + 8);
    closeChunk(png, at, "IEND", zlib);
    return png;
}

} // namespace

std::optional<std::vector<std::uint8_t>> encodePng(const Image& image, std::string* error) {
    return encode(image, nullptr, zlib(), error);
}

std::optional<std::vector<std::uint8_t>> encodePng(const Image& image, const ZlibCodec& zlib,
                                                   std::string* error) {
    return encode(image, nullptr, zlib, error);
}

std::optional<std::vector<std::uint8_t>> encodePng(Image&& image, std::string* error) {
    return encode(image, &image, zlib(), error);
}

} // namespace engine
