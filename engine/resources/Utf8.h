// UTF-8 conversion for text read from files (property lists, labels).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Appends one code point; NUL, surrogates and values beyond U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);
// Code points of the text; each malformed or truncated sequence becomes U+FFFD.
[[nodiscard]] std::vector<char32_t> decodeUtf8(std::string_view text);

// True when the text is well-formed UTF-8: no stray or missing continuation
// bytes, no overlong forms, no surrogates, nothing beyond U+10FFFF.
[[nodiscard]] bool isValidUtf8(std::string_view text);
// The text with each byte that does not start a well-formed sequence
// replaced by U+FFFD; valid text comes back unchanged, NUL included.
[[nodiscard]] std::string repairUtf8(std::string_view text);

} // namespace engine
