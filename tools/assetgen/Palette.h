// The colours of the placeholder art: one soft salon palette shared by every
// picture, plus the hair colours and skin tones the figures use.
#pragma once

#include <cstdint>

namespace assetgen {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;

    [[nodiscard]] Colour withAlpha(double alpha) const { return {r, g, b, alpha}; }
    // Mixes towards `other` by t in [0, 1].
    [[nodiscard]] Colour mix(const Colour& other, double t) const {
        return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t, a + (other.a - a) * t};
    }
    [[nodiscard]] Colour lighter(double t) const { return mix({1, 1, 1, a}, t); }
    [[nodiscard]] Colour darker(double t) const { return mix({0, 0, 0, a}, t); }
};

constexpr Colour hex(std::uint32_t rgb, double alpha = 1.0) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

namespace palette {
inline constexpr Colour pink = hex(0xF48FB1);
inline constexpr Colour rose = hex(0xEC407A);
inline constexpr Colour lavender = hex(0xB39DDB);
inline constexpr Colour violet = hex(0x7E57C2);
inline constexpr Colour mint = hex(0x80CBC4);
inline constexpr Colour teal = hex(0x26A69A);
inline constexpr Colour peach = hex(0xFFCC80);
inline constexpr Colour orange = hex(0xFFA726);
inline constexpr Colour sky = hex(0x81D4FA);
inline constexpr Colour blue = hex(0x42A5F5);
inline constexpr Colour cream = hex(0xFFF3E0);
inline constexpr Colour lemon = hex(0xFFF176);
inline constexpr Colour gold = hex(0xFFCA28);
inline constexpr Colour green = hex(0x9CCC65);
inline constexpr Colour red = hex(0xEF5350);
inline constexpr Colour plum = hex(0x4A2545);
inline constexpr Colour grey = hex(0x9E9E9E);
inline constexpr Colour silver = hex(0xCFD8DC);
inline constexpr Colour white = hex(0xFFFFFF);
inline constexpr Colour black = hex(0x000000);
inline constexpr Colour wood = hex(0xA1887F);
} // namespace palette

// A colour picked from the palette by a running index, for item families.
Colour familyColour(int index);
// Hair: 0 is the natural colour before any spray, 1..7 the seven spray colours.
Colour hairColour(int colour);
// Skin of girl 1..3.
Colour skinColour(int girl);
// The signature outfit colour of girl 1..3.
Colour outfitColour(int girl);

} // namespace assetgen
