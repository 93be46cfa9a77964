/*
 * Chooses a picture decoder from the leading bytes, reads a PNG's size without decoding it, and
 * converts pixels between straight and premultiplied alpha in place. The image's `premultiplied`
 * flag guards both conversions, so repeating one changes nothing.
 */
#include "engine/resources/Image.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

// The backend is fixed at build time; an undefined macro counts as 0 and selects the native one.
std::optional<Image> decodeTiff(std::span<const std::uint8_t> data, std::string* error) {
#if SALON_PORTABLE_BACKENDS
    return portable::decodeTiff(data, error);
#else
    return native::decodeTiff(data, error);
#endif
}

std::optional<Image> decodeImage(std::span<const std::uint8_t> data, std::string* error) {
    // The length is checked first, so short or empty data is never compared. `n` is passed
    // explicitly because the TIFF marks contain a zero byte.
    auto starts = [&](const char* magic, std::size_t n) {
        return data.size() >= n && std::memcmp(data.data(), magic, n) == 0;
    };
    if (starts("\x89PNG", 4)) return decodePng(data, error);
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return decodeTiff(data, error);
    if (error) {
        if (data.empty())
            *error = "empty file";
        else if (starts("\xff\xd8\xff", 3))
            *error = "JPEG pictures are not supported; convert to PNG";
        else if (starts("GIF8", 4))
            *error = "GIF pictures are not supported; convert to PNG";
        else
            *error = "unknown picture format";
    }
    return std::nullopt;
}

// Needs only the first 24 bytes: 8 of signature, 4 of length, 4 of type and 4 for each side.
std::optional<std::pair<int, int>> pngSize(std::span<const std::uint8_t> data) {
    // Signature, then the IHDR chunk: length, type, width, height (big endian).
    if (data.size() < 24 || std::memcmp(data.data(), "\x89PNG\r\n\x1a\n", 8) != 0 ||
        std::memcmp(data.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    // Bytes are widened before shifting, so a high top byte cannot land in an int's sign bit.
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
               (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
    };
    const std::uint32_t w = be32(16), h = be32(20);
    // Checked while still unsigned, before the casts to int.
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide) return std::nullopt;
    return std::pair{static_cast<int>(w), static_cast<int>(h)};
}

void premultiplyAlpha(Image& image) {
    if (image.premultiplied) return;
    std::uint8_t* p = image.pixels.data();
    const std::size_t n = image.pixels.size() / 4;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes, the same rounding as below;
    // groups of opaque pixels are left as they are.
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    // Copies each pixel's alpha across its four lanes, then multiplies and rounds. The largest
    // sum, 255 * 255 + 128 + 254 = 65407, still fits 16 bits.
    auto scale = [&](__m128i c) {
        const __m128i a =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i v = _mm_add_epi16(_mm_mullo_epi16(c, a), half);
        return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    };
    for (; i + 4 <= n; i += 4, p += 16) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(px, alpha), alpha)) == 0xffff) continue;
        const __m128i scaled =
            _mm_packus_epi16(scale(_mm_unpacklo_epi8(px, zero)), scale(_mm_unpackhi_epi8(px, zero)));
        // `scale` multiplied alpha by itself as well (128 would become 64), so the original alpha
        // is put back.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                         _mm_or_si128(_mm_andnot_si128(alpha, scaled), _mm_and_si128(alpha, px)));
    }
#endif
    // Continues with the up to three pixels left over, or does them all without SSE2.
    for (; i < n; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        // Exact rounding of c * a / 255 without a division.
        for (int c = 0; c < 3; ++c) {
            // For 200 at alpha 128, v is 25728, v >> 8 is 100, and 25828 >> 8 gives 100.
            unsigned v = p[c] * a + 128;
            p[c] = static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
        }
    }
    image.premultiplied = true;
}

// `in` and `out` may be the same buffer, as each value is read before it is overwritten.
void unpremultiplyRow(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i, in += 4, out += 4) {
        const unsigned a = in[3];
        if (a == 255) {
            if (out != in) std::memcpy(out, in, 4);
            continue;
        }
        // Adding a / 2 rounds to nearest: 100 at alpha 128 gives 25564 / 128 = 199. The cap
        // handles colours above their alpha, and alpha 0 gives black.
        for (int c = 0; c < 3; ++c)
            out[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (in[c] * 255u + a / 2) / a));
        out[3] = static_cast<std::uint8_t>(a);
    }
}

void unpremultiplyAlpha(Image& image) {
    if (!image.premultiplied) return;
    unpremultiplyRow(image.pixels.data(), image.pixels.data(), image.pixels.size() / 4);
    image.premultiplied = false;
}

} // namespace engine
