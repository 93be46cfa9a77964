// TIFF reading through libtiff, from memory.
//
// Only the layout that particle editors embed is accepted: 8-bit RGB(A),
// chunky samples, no compression, top-left orientation. Anything else is
// refused with a reason rather than guessed at.
#include "engine/resources/Image.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace engine::native {
namespace {

// An in-memory file with a read cursor, handed to libtiff as the client handle of the procs below
// and as the user data of the error handler. It borrows the bytes, and it must outlive the TIFF
// handle that points to it.
struct TiffSource {
    const std::uint8_t* data = nullptr;
    toff_t size = 0;
    toff_t offset = 0;
    // The first error libtiff reported; empty while there has been none.
    std::string message;
};

// Copies what is left when less than `length` remains: with size 100 and offset 90, a request for
// 20 returns 10 and leaves the cursor at 100.
tmsize_t readProc(thandle_t handle, void* out, tmsize_t length) {
    auto* s = static_cast<TiffSource*>(handle);
    // This test must precede the subtraction below: seekProc may have left the cursor past the
    // end, and the unsigned difference would wrap to a huge count.
    if (length <= 0 || s->offset >= s->size) return 0;
    toff_t n = std::min<toff_t>(static_cast<toff_t>(length), s->size - s->offset);
    std::memcpy(out, s->data + s->offset, n);
    s->offset += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<TiffSource*>(handle);
    toff_t base = whence == SEEK_CUR ? s->offset : whence == SEEK_END ? s->size : 0;
    // Tested before adding, because the unsigned sum would wrap round to a small, plausible
    // offset.
    if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
    s->offset = base + offset; // past the end is allowed; reads there return 0
    return s->offset;
}

// Nothing to release: the bytes belong to decodeTiff's caller.
int closeProc(thandle_t) {
    return 0;
}
toff_t sizeProc(thandle_t handle) {
    return static_cast<TiffSource*>(handle)->size;
}
int mapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void unmapProc(thandle_t, void*, toff_t) {}

// Keeps only the first message, so a later error cannot replace the one that started the trouble.
// decodeTiff puts it into its failure text.
int onTiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* s = static_cast<TiffSource*>(user);
    if (s->message.empty()) {
        char text[200];
        // Cuts long messages to 199 characters plus the terminator.
        std::vsnprintf(text, sizeof text, format, args);
        s->message = text;
    }
    // Nonzero marks the error as handled, so libtiff does not go on to its global handler.
    return 1;
}

// Warnings are dropped and do not make decoding fail.
int onTiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

} // namespace

std::optional<Image> decodeTiff(std::span<const std::uint8_t> data, std::string* error) {
    // The length test comes first so that memcmp has its four bytes; eight is the size of a
    // classic TIFF header. BigTIFF carries 43 instead of 42 ('*') and is refused here.
    if (data.size() < 8 ||
        (std::memcmp(data.data(), "II*\0", 4) != 0 && std::memcmp(data.data(), "MM\0*", 4) != 0)) {
        setError(error, "not a TIFF file (bad signature)");
        return std::nullopt;
    }
    // Declared before `tiff`, hence destroyed after it: TIFFClose still runs with this handle.
    TiffSource source;
    source.data = data.data();
    source.size = data.size();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // Caps any single libtiff allocation at the size of the largest accepted RGBA image, so a
    // corrupt count in the file cannot demand more.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxImagePixels * 4));
    TIFFOpenOptionsSetErrorHandlerExtR(options, onTiffError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onTiffWarning, &source);
    // "m": our procs serve the bytes; libtiff must not try to map a file.
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("embedded", "rm", &source, readProc, writeProc,
                                                             seekProc, closeProc, sizeProc, mapProc,
                                                             unmapProc, options));
    // The options are only needed during the open call, so they are freed whether or not it
    // succeeded.
    TIFFOpenOptionsFree(options);
    auto fail = [&](const std::string& why) {
        setError(error, "unsupported or broken TIFF: " + why);
        return std::nullopt;
    };
    if (!tiff) return fail(source.message.empty() ? "cannot read the header" : source.message);
    TIFF* t = tiff.get();

    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, compression = 0,
                  orientation = ORIENTATION_TOPLEFT;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height))
        return fail("missing image size");
    // Absent tags get the standard's defaults, which then face the same checks: a file without
    // bits per sample counts as 1 bit and is refused. Photometric has no default, so its absence
    // is an error of its own.
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &orientation);
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric))
        return fail("missing photometric interpretation");

    // The sides are bounded before the product is formed, and in 64 bits: 65536 x 65536 would be 0
    // in 32.
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
        std::int64_t{width} * height > kMaxImagePixels)
        return fail("image size " + std::to_string(width) + "x" + std::to_string(height) + " out of range");
    if (compression != COMPRESSION_NONE)
        return fail("compression " + std::to_string(compression) + " (only none)");
    if (photometric != PHOTOMETRIC_RGB)
        return fail("photometric " + std::to_string(photometric) + " (only RGB)");
    if (bits != 8) return fail(std::to_string(bits) + " bits per sample (only 8)");
    if (samples != 3 && samples != 4)
        return fail(std::to_string(samples) + " samples per pixel (only 3 or 4)");
    if (planar != PLANARCONFIG_CONTIG) return fail("planar sample layout (only chunky)");
    if (orientation != ORIENTATION_TOPLEFT) return fail("orientation " + std::to_string(orientation));
    if (TIFFIsTiled(t)) return fail("tiled layout (only strips)");

    // Stays false when the fourth sample's kind is not declared; the alpha then counts as not
    // premultiplied.
    bool associated = false;
    if (samples == 4) {
        std::uint16_t extraCount = 0;
        std::uint16_t* extraKinds = nullptr;
        if (TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraCount >= 1 && extraKinds)
            associated = extraKinds[0] == EXTRASAMPLE_ASSOCALPHA;
    }

    std::uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // The default is the largest 32-bit value, meaning one strip for the whole image. Clamping to
    // the height keeps the strip buffer no larger than the image.
    if (rowsPerStrip == 0 || rowsPerStrip > height) rowsPerStrip = height;
    const std::size_t rowBytes = std::size_t{width} * samples;
    // The buffer size and the row copies below rest on rowBytes, so libtiff has to agree on it.
    if (static_cast<std::size_t>(TIFFScanlineSize64(t)) != rowBytes) return fail("unexpected scanline size");

    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.premultiplied = associated;
    image.pixels.resize(std::size_t{width} * height * 4);
    // One buffer serves all strips, sized for a full one.
    std::vector<std::uint8_t> strip(rowBytes * rowsPerStrip);
    const std::uint32_t strips = TIFFNumberOfStrips(t);
    for (std::uint32_t y0 = 0, index = 0; y0 < height; y0 += rowsPerStrip, ++index) {
        // The last strip may be shorter: height 10 with 4 rows per strip gives 4, 4 and 2.
        const std::uint32_t rows = std::min(rowsPerStrip, height - y0);
        if (index >= strips) return fail("fewer strips than rows need");
        tmsize_t got = TIFFReadEncodedStrip(t, index, strip.data(), static_cast<tmsize_t>(rowBytes * rows));
        // The comparison is signed, so libtiff's -1 for a failed read lands here as well as a
        // short count.
        if (got < static_cast<tmsize_t>(rowBytes * rows))
            return fail(source.message.empty() ? "strip " + std::to_string(index) + " is truncated"
                                               : source.message);
        for (std::uint32_t r = 0; r < rows; ++r) {
            const std::uint8_t* in = strip.data() + r * rowBytes;
            std::uint8_t* out = image.row(static_cast<int>(y0 + r));
            // Four-sample rows already have the layout of the image's rows and are copied whole;
            // RGB rows are widened with opaque alpha.
            if (samples == 4) {
                std::memcpy(out, in, rowBytes);
            } else {
                for (std::uint32_t x = 0; x < width; ++x, in += 3, out += 4)
                    out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
            }
        }
    }
    return image;
}

} // namespace engine::native
