// The PNG reader the engine used before its own: libpng, every colour type
// normalised to 8-bit RGBA by libpng's transformations. Tests compare the
// engine's decoder against it pixel for pixel.
//
// libpng reports fatal errors by longjmp. Every function that calls into it
// below keeps its state in a struct owned by the caller and declares no local
// object with a destructor, so the jump skips nothing that needs unwinding.
#include "tests/support/LibpngReference.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace reference {
namespace {

using engine::Image;
using engine::kMaxImagePixels;
using engine::kMaxImageSide;

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

struct PngMessages {
    char text[200] = {};
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    if (auto* m = static_cast<PngMessages*>(png_get_error_ptr(png)))
        std::snprintf(m->text, sizeof m->text, "%s", message ? message : "unknown libpng error");
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > r->size - r->offset) png_error(png, "file is truncated");
    std::memcpy(out, r->data + r->offset, length);
    r->offset += length;
}

struct DecodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngMessages messages;
    MemoryReader reader{};
    Image image;
    std::vector<png_bytep> rows;
    const char* failure = nullptr; // a reason found outside libpng
};

// Returns false on any failure; the reason is in state.messages or state.failure.
bool readPng(DecodeState& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_read_fn(s.png, &s.reader, readFromMemory);
    png_set_user_limits(s.png, kMaxImageSide, kMaxImageSide);
    // Text and profile chunks are skipped unread, as the engine's reader
    // skips them: libpng would reserve whatever length one claims (up to 2 GB).
    static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT";
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 5);
    png_read_info(s.png, s.info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (std::int64_t{width} * height > kMaxImagePixels) {
        s.failure = "image is too large";
        return false;
    }

    // Normalise every colour type and depth to 8-bit RGBA in libpng itself, so
    // rows land directly in the output buffer.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
    if (png_get_valid(s.png, s.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s.png);
    if (depth == 16) png_set_scale_16(s.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(s.png);
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(s.png, s.info, PNG_INFO_tRNS))
        png_set_filler(s.png, 0xff, PNG_FILLER_AFTER);
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);

    if (png_get_rowbytes(s.png, s.info) != std::size_t{width} * 4) {
        s.failure = "unexpected row layout after conversion";
        return false;
    }
    s.image.width = static_cast<int>(width);
    s.image.height = static_cast<int>(height);
    s.image.pixels.resize(std::size_t{width} * height * 4);
    s.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        s.rows[y] = s.image.row(static_cast<int>(y));
    png_read_image(s.png, s.rows.data());
    png_read_end(s.png, nullptr);
    return true;
}

} // namespace

std::optional<Image> decodePngWithLibpng(std::span<const std::uint8_t> data, std::string* error) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data.size() < 8 || std::memcmp(data.data(), kSignature, 8) != 0) {
        setError(error, "not a PNG file (bad signature)");
        return std::nullopt;
    }
    if (data.size() >= 16 && std::memcmp(data.data() + 12, "CgBI", 4) == 0) {
        setError(error, "iOS-optimised PNG (CgBI chunk) is not supported; use the original PNG");
        return std::nullopt;
    }

    DecodeState s;
    s.reader = {data.data(), data.size()};
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.messages, onPngError, onPngWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) {
        png_destroy_read_struct(s.png ? &s.png : nullptr, nullptr, nullptr);
        setError(error, "libpng could not allocate its state");
        return std::nullopt;
    }
    bool ok = readPng(s);
    png_destroy_read_struct(&s.png, &s.info, nullptr);
    if (!ok) {
        setError(error, std::string("broken PNG: ") + (s.failure ? s.failure : s.messages.text));
        return std::nullopt;
    }
    return std::move(s.image);
}

} // namespace reference
