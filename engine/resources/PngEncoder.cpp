// PNG writing: 8-bit RGBA, every row filtered with "up", the whole image
// compressed by libdeflate in one call into a single IDAT chunk.
#include "engine/resources/Image.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>

namespace engine {
namespace {

// Screenshots and photos are written while the game runs: a fast level that
// still packs flat art and gradients well.
constexpr int kCompressionLevel = 3;

void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24), p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8), p[3] = static_cast<std::uint8_t>(v);
}

// Appends a chunk whose body is already in place after an 8-byte gap at `at`.
void closeChunk(std::vector<std::uint8_t>& out, std::size_t at, const char* type) {
    const std::size_t length = out.size() - at - 8;
    put32(out.data() + at, static_cast<std::uint32_t>(length));
    std::memcpy(out.data() + at + 4, type, 4);
    const std::uint32_t crc = libdeflate_crc32(0, out.data() + at + 4, length + 4);
    out.resize(out.size() + 4);
    put32(out.data() + out.size() - 4, crc);
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

} // namespace

std::optional<std::vector<std::uint8_t>> encodePng(const Image& image, std::string* error) {
    if (image.empty() || image.width > kMaxImageSide || image.height > kMaxImageSide ||
        image.pixels.size() != std::size_t(image.width) * image.height * 4) {
        if (error) *error = "cannot encode an empty or inconsistent image";
        return std::nullopt;
    }
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(kCompressionLevel));
    if (!compressor) {
        if (error) *error = "the compressor could not be made";
        return std::nullopt;
    }

    // Filtered rows: a filter byte (2, "up") and the row less the one above,
    // straight alpha; a premultiplied picture is un-premultiplied row by row.
    const std::size_t stride = std::size_t(image.width) * 4;
    std::vector<std::uint8_t> filtered(image.height * (stride + 1));
    std::vector<std::uint8_t> rows[2];
    if (image.premultiplied) rows[0].resize(stride), rows[1].resize(stride);
    const std::uint8_t* above = nullptr;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.row(y);
        if (image.premultiplied) {
            unpremultiplyRow(row, rows[y & 1].data(), std::size_t(image.width));
            row = rows[y & 1].data();
        }
        std::uint8_t* out = filtered.data() + std::size_t(y) * (stride + 1);
        out[0] = above ? 2 : 0;
        if (above)
            for (std::size_t i = 0; i < stride; ++i)
                out[1 + i] = static_cast<std::uint8_t>(row[i] - above[i]);
        else
            std::memcpy(out + 1, row, stride);
        above = row;
    }

    // Compressed into memory that is not cleared first, so only the pages
    // the compressor writes are ever touched; then copied behind the header.
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filtered.size());
    const std::unique_ptr<std::uint8_t[]> packedData(new std::uint8_t[bound]);
    const std::size_t packed =
        libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(), packedData.get(), bound);
    std::vector<std::uint8_t>().swap(filtered);
    if (packed == 0) {
        if (error) *error = "PNG encoding failed: the compressor ran out of room";
        return std::nullopt;
    }

    // Signature, IHDR, IDAT and IEND, each chunk's body put in place before
    // its length, type and CRC are filled in.
    std::vector<std::uint8_t> png(8 + 8 + 13);
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::memcpy(png.data(), signature, 8);
    std::uint8_t* ihdr = png.data() + 16;
    put32(ihdr, static_cast<std::uint32_t>(image.width));
    put32(ihdr + 4, static_cast<std::uint32_t>(image.height));
    ihdr[8] = 8, ihdr[9] = 6, ihdr[10] = ihdr[11] = ihdr[12] = 0; // 8-bit RGBA, not interlaced
    closeChunk(png, 8, "IHDR");

    std::size_t at = png.size();
    png.resize(at + 8 + packed);
    std::memcpy(png.data() + at + 8, packedData.get(), packed);
    closeChunk(png, at, "IDAT");

    at = png.size();
    png.resize(at + 8);
    closeChunk(png, at, "IEND");
    return png;
}

} // namespace engine
