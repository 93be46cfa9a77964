/*
 * Turns Base64 text into bytes by gathering four 6-bit values into 24 bits and writing them out as
 * three bytes, with a table built at compile time to classify characters.
 */
#include "engine/resources/Base64.h"

#include <array>

namespace engine {
namespace {

constexpr std::array<std::int8_t, 256> makeTable() {
    std::array<std::int8_t, 256> t{};
    // -1 marks characters outside the alphabet; zero cannot, because it is the value of 'A'.
    for (auto& v : t)
        v = -1;
    const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(abc[i])] = static_cast<std::int8_t>(i);
    return t;
}
constexpr auto kTable = makeTable();

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text, std::size_t maxBytes,
                                                      std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::nullopt;
    };
    std::vector<std::uint8_t> out;
    // Capped by maxBytes so that long input cannot reserve more than the permitted output.
    out.reserve(std::min(maxBytes, text.size() / 4 * 3 + 3));
    std::uint32_t bits = 0;
    int count = 0;
    bool padded = false;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
        const int v = kTable[static_cast<unsigned char>(c)];
        if (v < 0) return fail("Base64: character outside the alphabet");
        if (padded) return fail("Base64: data after '=' padding");
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        // "TWFu" gives 19, 22, 5 and 46, which pack into the bytes 77, 97 and 110. The limit is
        // checked before writing, so the output never exceeds it.
        if (++count == 4) {
            if (out.size() + 3 > maxBytes) return fail("Base64: decoded data exceeds the size limit");
            out.push_back(static_cast<std::uint8_t>(bits >> 16));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // One leftover character carries only 6 bits, too few for a byte.
    if (count == 1) return fail("Base64: truncated group");
    if (count > 1) {
        if (out.size() + count - 1 > maxBytes) return fail("Base64: decoded data exceeds the size limit");
        // Moves a short group to where a full one would sit: "TQ" gives 1232, shifted by 12 bits,
        // and its top byte is 77.
        bits <<= 6 * (4 - count);
        out.push_back(static_cast<std::uint8_t>(bits >> 16));
        if (count == 3) out.push_back(static_cast<std::uint8_t>(bits >> 8));
    }
    return out;
}

} // namespace engine
