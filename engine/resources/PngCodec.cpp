// PNG writing through libpng.
//
// libpng reports fatal errors by longjmp. Every function that calls into it
// below keeps its state in a struct owned by the caller and declares no local
// object with a destructor, so the jump skips nothing that needs unwinding.
#include "engine/resources/Image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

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

struct MemoryWriter {
    std::vector<std::uint8_t> bytes;
};

void writeToMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* w = static_cast<MemoryWriter*>(png_get_io_ptr(png));
    w->bytes.insert(w->bytes.end(), data, data + length);
}

void flushMemory(png_structp) {}

struct EncodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngMessages messages;
    MemoryWriter writer;
    const Image* image = nullptr;
    std::vector<png_bytep> rows;
};

bool writePng(EncodeState& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    const Image& image = *s.image;
    png_set_write_fn(s.png, &s.writer, writeToMemory, flushMemory);
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Screenshots and photos are written while the game runs: favour speed
    // over the last few percent of size.
    png_set_compression_level(s.png, 3);
    png_set_filter(s.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(s.png, s.info);
    png_write_image(s.png, s.rows.data());
    png_write_end(s.png, nullptr);
    return true;
}

} // namespace

std::optional<std::vector<std::uint8_t>> encodePng(const Image& image, std::string* error) {
    if (image.empty() || image.width > kMaxImageSide || image.height > kMaxImageSide ||
        image.pixels.size() != std::size_t(image.width) * image.height * 4) {
        setError(error, "cannot encode an empty or inconsistent image");
        return std::nullopt;
    }
    Image straight;
    const Image* source = &image;
    if (image.premultiplied) {
        straight = image;
        unpremultiplyAlpha(straight);
        source = &straight;
    }

    EncodeState s;
    s.image = source;
    s.rows.resize(static_cast<std::size_t>(source->height));
    for (int y = 0; y < source->height; ++y)
        s.rows[y] = const_cast<png_bytep>(source->row(y));
    s.writer.bytes.reserve(std::size_t(source->width) * source->height + 1024);
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.messages, onPngError, onPngWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) {
        png_destroy_write_struct(s.png ? &s.png : nullptr, nullptr);
        setError(error, "libpng could not allocate its state");
        return std::nullopt;
    }
    bool ok = writePng(s);
    png_destroy_write_struct(&s.png, &s.info);
    if (!ok) {
        setError(error, std::string("PNG encoding failed: ") + s.messages.text);
        return std::nullopt;
    }
    return std::move(s.writer.bytes);
}

} // namespace engine
