// Conversions between the game's UTF-8 text and the UTF-16 of Java strings.
// Neither fails: a byte sequence that is not UTF-8 (or a lone surrogate on the
// way back) becomes U+FFFD, one per offending byte or code unit; NUL passes
// through as an ordinary character.
#pragma once

#include <string>
#include <string_view>

namespace salon::jni {

[[nodiscard]] std::u16string utf8ToUtf16(std::string_view utf8);
[[nodiscard]] std::string utf16ToUtf8(std::u16string_view utf16);

// Why text from Java cannot name a file ("a NUL", "an unpaired surrogate"),
// or null when it can.
[[nodiscard]] const char* unusableAsPath(std::u16string_view utf16);

} // namespace salon::jni
