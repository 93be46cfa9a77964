// Blend factors as the GL enum values that sprite sheets, particle files and
// game code use, so a pair read from a file can be passed straight through.
// The colour written is src * srcFactor + dst * dstFactor.
#pragma once

#include <cstdint>

namespace engine {

namespace blend {
inline constexpr std::uint32_t ZERO = 0;
inline constexpr std::uint32_t ONE = 1;
inline constexpr std::uint32_t SRC_COLOR = 0x300;
inline constexpr std::uint32_t ONE_MINUS_SRC_COLOR = 0x301;
inline constexpr std::uint32_t SRC_ALPHA = 0x302;
inline constexpr std::uint32_t ONE_MINUS_SRC_ALPHA = 0x303;
inline constexpr std::uint32_t DST_ALPHA = 0x304;
inline constexpr std::uint32_t ONE_MINUS_DST_ALPHA = 0x305;
inline constexpr std::uint32_t DST_COLOR = 0x306;
inline constexpr std::uint32_t ONE_MINUS_DST_COLOR = 0x307;
inline constexpr std::uint32_t SRC_ALPHA_SATURATE = 0x308;

// Whether the value is one of the factors above.
[[nodiscard]] constexpr bool isFactor(std::uint32_t value) {
    return value == ZERO || value == ONE || (value >= SRC_COLOR && value <= SRC_ALPHA_SATURATE);
}
} // namespace blend

struct BlendFunc {
    std::uint32_t src = blend::ONE;
    std::uint32_t dst = blend::ONE_MINUS_SRC_ALPHA;

    constexpr bool operator==(const BlendFunc&) const = default;

    // Normal blending of premultiplied colour (every texture's default).
    static const BlendFunc ALPHA_PREMULTIPLIED;
    // Normal blending of straight colour.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
    // Source replaces destination.
    static const BlendFunc DISABLE;
};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADDITIVE{blend::SRC_ALPHA, blend::ONE};
inline constexpr BlendFunc BlendFunc::DISABLE{blend::ONE, blend::ZERO};

// The pair to hand to GL for colour that is already premultiplied: a source
// factor of SRC_ALPHA would apply alpha twice, so it becomes ONE (same result
// for straight colour multiplied by its alpha). Unknown factors fall back to
// normal blending.
[[nodiscard]] constexpr BlendFunc effectiveBlendForPremultiplied(BlendFunc f) {
    if (!blend::isFactor(f.src) || !blend::isFactor(f.dst)) return BlendFunc::ALPHA_PREMULTIPLIED;
    if (f.src == blend::SRC_ALPHA) f.src = blend::ONE;
    return f;
}

} // namespace engine
