/*
 * Rebuilds PNG rows by adding back the prediction each byte was filtered against, with sums
 * wrapping at 256. The entry point copies or adds the row above itself, and sends sub, average and
 * Paeth either to the SSE2 routine or to the scalar one, depending on pixel size, row length and
 * whether a row above exists. Those three filters read pixels they have just written, so they run
 * strictly left to right. Rows go top to bottom, because each needs the finished row above it.
 */
#include "engine/resources/PngFilters.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::png {
namespace {

// With the estimate a + b - c, its distance to a is |b - c|, to b |a - c| and to c |a + b - 2c|.
// For a=10, b=20, c=12 these are 8, 2 and 6, so b wins. Ties go to a, then b, then c; another
// order would decode different pixels.
inline std::uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

void unfilterScalar(std::uint8_t filter, std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* prev,
                    std::size_t n, std::size_t bpp) {
    // A row shorter than one pixel ends inside the head loop; the loops starting at bpp then do
    // not run.
    const std::size_t head = bpp < n ? bpp : n;
    switch (filter) {
    case 1:
        for (std::size_t i = 0; i < head; ++i)
            dst[i] = src[i];
        for (std::size_t i = bpp; i < n; ++i)
            dst[i] = static_cast<std::uint8_t>(src[i] + dst[i - bpp]);
        return;
    case 3:
        // Without a row above, its byte counts as 0 and the average is just half the left byte.
        if (!prev) {
            for (std::size_t i = 0; i < head; ++i)
                dst[i] = src[i];
            for (std::size_t i = bpp; i < n; ++i)
                dst[i] = static_cast<std::uint8_t>(src[i] + (dst[i - bpp] >> 1));
            return;
        }
        for (std::size_t i = 0; i < head; ++i)
            dst[i] = static_cast<std::uint8_t>(src[i] + (prev[i] >> 1));
        // The sum is taken in int, so its carry survives the shift: 200 and 101 give 150. Only the
        // final addition wraps to a byte.
        for (std::size_t i = bpp; i < n; ++i)
            dst[i] = static_cast<std::uint8_t>(src[i] + ((dst[i - bpp] + prev[i]) >> 1));
        return;
    case 4:
        if (!prev) { // Paeth with a zero row above is Sub
            for (std::size_t i = 0; i < head; ++i)
                dst[i] = src[i];
            for (std::size_t i = bpp; i < n; ++i)
                dst[i] = static_cast<std::uint8_t>(src[i] + dst[i - bpp]);
            return;
        }
        // The first pixel has zeros to the left and above left, for which the Paeth choice is the
        // byte above.
        for (std::size_t i = 0; i < head; ++i)
            dst[i] = static_cast<std::uint8_t>(src[i] + prev[i]);
        for (std::size_t i = bpp; i < n; ++i)
            dst[i] = static_cast<std::uint8_t>(src[i] + paeth(dst[i - bpp], prev[i], prev[i - bpp]));
        return;
    default:
        return;
    }
}

#if defined(__SSE2__)
// One pixel of 3 or 4 bytes in the low lane of a register.
template <int Bpp> inline __m128i load(const std::uint8_t* p) {
    // Starting from zero clears the fourth byte for 3-byte pixels, and copying only Bpp bytes
    // never reads past the row's end.
    int v = 0;
    std::memcpy(&v, p, Bpp);
    return _mm_cvtsi32_si128(v);
}
// Writes exactly Bpp bytes: when unfiltering in place, a fourth one would overwrite the next
// filtered pixel before it is read.
template <int Bpp> inline void store(std::uint8_t* p, __m128i v) {
    const int x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, Bpp);
}

inline __m128i absolute16(__m128i x) {
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}
// Each mask lane must be all ones or all zeros, as the compare instructions produce.
inline __m128i choose(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Pixels of 3 or 4 bytes: sub, average and Paeth one whole pixel at a time.
template <int Bpp>
void unfilterPixels(std::uint8_t filter, std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* prev,
                    std::size_t n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero; // the pixel to the left, unfiltered
    std::size_t i = 0;
    switch (filter) {
    case 1:
        // Only whole pixels are handled, so the caller must pass a row length divisible by Bpp.
        // The zero start value of a covers the first pixel without a special case.
        for (; i + Bpp <= n; i += Bpp) {
            a = _mm_add_epi8(a, load<Bpp>(src + i));
            store<Bpp>(dst + i, a);
        }
        return;
    case 3:
        for (; i + Bpp <= n; i += Bpp) {
            // For a=3, b=4 the rounding-up average is 4 and the odd bit is 1, which leaves 3, the
            // same as 7 >> 1.
            const __m128i b = load<Bpp>(prev + i);
            // Rounding-down average: the rounding-up one less the odd bit.
            const __m128i avg =
                _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
            a = _mm_add_epi8(avg, load<Bpp>(src + i));
            store<Bpp>(dst + i, a);
        }
        return;
    case 4: {
        // Works in 16-bit lanes, because differences reach ±255 and their sum ±510.
        __m128i c = zero; // above left
        __m128i a16 = zero;
        for (; i + Bpp <= n; i += Bpp) {
            const __m128i b = _mm_unpacklo_epi8(load<Bpp>(prev + i), zero);
            const __m128i p = _mm_sub_epi16(b, c);   // pa = |b - c|
            const __m128i q = _mm_sub_epi16(a16, c); // pb = |a - c|
            const __m128i pa = absolute16(p), pb = absolute16(q), pc = absolute16(_mm_add_epi16(p, q));
            const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
            // Later choices override earlier ones, so b beats c here and a beats both below: the
            // same tie order as in paeth.
            __m128i nearest = choose(_mm_cmpeq_epi16(pb, smallest), b, c);
            nearest = choose(_mm_cmpeq_epi16(pa, smallest), a16, nearest);
            const __m128i x = _mm_add_epi8(_mm_packus_epi16(nearest, nearest), load<Bpp>(src + i));
            store<Bpp>(dst + i, x);
            a16 = _mm_unpacklo_epi8(x, zero);
            c = b;
        }
        return;
    }
    default:
        return;
    }
}
#endif

} // namespace

bool unfilterRow(std::uint8_t filter, std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* prev,
                 std::size_t n, int bpp) {
    switch (filter) {
    case 0:
        // The two rows may overlap, which memmove allows and memcpy does not.
        if (dst != src) std::memmove(dst, src, n);
        return true;
    case 2:
        if (!prev) {
            if (dst != src) std::memmove(dst, src, n);
        } else {
            std::size_t i = 0;
#if defined(__SSE2__)
            // Each 16 bytes are loaded before they are stored, so a row that
            // moves up within its buffer is safe here too.
            for (; i + 16 <= n; i += 16) {
                const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_add_epi8(s, b));
            }
#endif
            // Finishes the last bytes after the 16-byte blocks, or the whole row without SSE2.
            for (; i < n; ++i)
                dst[i] = static_cast<std::uint8_t>(src[i] + prev[i]);
        }
        return true;
    case 1:
    case 3:
    case 4:
#if defined(__SSE2__)
        // The first row has no row above; the scalar code knows that case.
        if (prev || filter == 1) {
            if (bpp == 4 && n % 4 == 0) {
                unfilterPixels<4>(filter, dst, src, prev, n);
                return true;
            }
            if (bpp == 3 && n % 3 == 0) {
                unfilterPixels<3>(filter, dst, src, prev, n);
                return true;
            }
        }
#endif
        unfilterScalar(filter, dst, src, prev, n, static_cast<std::size_t>(bpp));
        return true;
    default:
        return false;
    }
}

} // namespace engine::png
