/*
 * Fixed colour tables indexed by small integers, each lookup giving a usable colour for whatever
 * index it receives.
 */
#include "tools/assetgen/Palette.h"

#include <array>

namespace assetgen {

Colour familyColour(int index) {
    static constexpr std::array<Colour, 12> family = {
        palette::pink, palette::sky,  palette::mint, palette::peach,  palette::lavender, palette::lemon,
        palette::rose, palette::blue, palette::teal, palette::orange, palette::violet,   palette::green,
    };
    const int n = static_cast<int>(family.size());
    // The second modulo wraps negative indices too: -1 % 12 is -1, adding 12 gives 11, so the last
    // entry, green, is returned. Index 12 starts again at pink.
    return family[static_cast<std::size_t>(((index % n) + n) % n)];
}

Colour hairColour(int colour) {
    static constexpr std::array<Colour, 8> hair = {
        hex(0x5D4037), // natural brown
        hex(0xF2C46D), // honey blonde
        hex(0xC1502E), // copper red
        hex(0xF06292), // rose pink
        hex(0x9575CD), // lavender
        hex(0x1E88E5), // ocean blue
        hex(0x26A69A), // mint green
        hex(0xCFD8DC), // silver
    };
    // Out-of-range values fall back to entry 0 instead of wrapping, so both 8 and -1 give natural
    // brown.
    return hair[static_cast<std::size_t>(colour < 0 || colour > 7 ? 0 : colour)];
}

// Girl 1 has no case of her own; she shares the default with unknown numbers.
Colour skinColour(int girl) {
    switch (girl) {
    case 2:
        return hex(0xE0AC84);
    case 3:
        return hex(0xA86F4C);
    default:
        return hex(0xFAD7C0);
    }
}

Colour outfitColour(int girl) {
    switch (girl) {
    case 2:
        return palette::lavender;
    case 3:
        return palette::mint;
    default:
        return palette::pink;
    }
}

} // namespace assetgen
