// Decoded pictures in memory: 8-bit RGBA, rows from top to bottom.
//
// The decoders never throw and never crash on bad bytes: they return nullopt
// and, when `error` is given, a one-line reason.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct ZlibCodec;

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes, RGBA, top row first
    bool premultiplied = false;       // colour already multiplied by alpha

    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
    [[nodiscard]] std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
    [[nodiscard]] const std::uint8_t* row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * width * 4;
    }
};

// Largest picture a decoder accepts, per side and in total pixels; anything
// bigger is rejected before memory is reserved for it.
inline constexpr int kMaxImageSide = 8192;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{8192} * 8192;
// Largest picture file the decoders read, per side: the game draws nothing
// bigger, and a larger file is refused with its size in the reason.
inline constexpr int kMaxPictureSide = 4096;

// PNG of any colour type and bit depth (tRNS, interlacing) to straight RGBA;
// 16-bit samples are rounded to 8 bits. nullopt with a reason in `error` for
// anything that is not a valid PNG: a bad signature, a chunk running past the
// end of the data, a CRC error in a chunk it reads, image data that is corrupt
// or short, or a side beyond kMaxPictureSide. Ancillary chunks other than
// tRNS (text, colour profiles, ...) are skipped unread.
[[nodiscard]] std::optional<Image> decodePng(std::span<const std::uint8_t> data,
                                             std::string* error = nullptr);
// The same with a given deflate codec instead of the build's.
[[nodiscard]] std::optional<Image> decodePng(std::span<const std::uint8_t> data, const ZlibCodec& zlib,
                                             std::string* error = nullptr);
// Uncompressed 8-bit RGB or RGBA TIFF (either byte order, chunky samples,
// top-left orientation), the kind that particle files embed. Associated alpha
// yields an image marked premultiplied; unassociated alpha a straight one.
[[nodiscard]] std::optional<Image> decodeTiff(std::span<const std::uint8_t> data,
                                              std::string* error = nullptr);
// The two readers behind it: libtiff natively, the engine's own on the web.
namespace native {
[[nodiscard]] std::optional<Image> decodeTiff(std::span<const std::uint8_t> data,
                                              std::string* error = nullptr);
}
namespace portable {
[[nodiscard]] std::optional<Image> decodeTiff(std::span<const std::uint8_t> data,
                                              std::string* error = nullptr);
}
// Any picture the engine reads (PNG, TIFF), chosen by its magic bytes.
[[nodiscard]] std::optional<Image> decodeImage(std::span<const std::uint8_t> data,
                                               std::string* error = nullptr);
// The pixel size a PNG's header states, without decoding it; nullopt when
// the bytes do not start like a PNG.
[[nodiscard]] std::optional<std::pair<int, int>> pngSize(std::span<const std::uint8_t> data);
// RGBA PNG with alpha; a premultiplied image is written straight.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> encodePng(const Image& image,
                                                                 std::string* error = nullptr);
[[nodiscard]] std::optional<std::vector<std::uint8_t>> encodePng(const Image& image, const ZlibCodec& zlib,
                                                                 std::string* error = nullptr);
// The same bytes from a picture handed over, which is left empty: an opaque
// one is filtered in its own memory, so a screenshot being written holds
// little more than itself.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> encodePng(Image&& image, std::string* error = nullptr);

// Both are no-ops when the image already is in the requested state.
void premultiplyAlpha(Image& image);
void unpremultiplyAlpha(Image& image);
// One row of `pixels` RGBA pixels from premultiplied to straight; `out` may be `in`.
void unpremultiplyRow(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels);

} // namespace engine
