// Number text in the spelling of <charconv>: from_chars and the shortest
// round-trip to_chars, for integers and for float and double. Where the C++
// library has no floating-point <charconv> (Emscripten's libc++), the
// floating-point ones are the engine's own, built on strtod and printf and
// giving the same results; the portable ones are always there for the tests
// that compare the two.
#pragma once

#include <charconv>
#include <concepts>
#include <system_error>

namespace engine {

namespace portable {
// General format, as std::from_chars: an optional '-', digits with an
// optional point and exponent, or inf, infinity, nan, nan(...); no '+', no
// space, no hex. Out of range (a finite text beyond the type, or a non-zero
// one that rounds to zero) leaves `value` alone.
std::from_chars_result fromChars(const char* first, const char* last, double& value);
std::from_chars_result fromChars(const char* first, const char* last, float& value);
// The shortest text that reads back to the same value, fixed or scientific
// whichever is shorter (fixed on a tie), as std::to_chars without a format.
std::to_chars_result toChars(char* first, char* last, double value);
std::to_chars_result toChars(char* first, char* last, float value);
} // namespace portable

template <std::integral T> std::from_chars_result fromChars(const char* first, const char* last, T& value) {
    return std::from_chars(first, last, value);
}
template <std::integral T> std::to_chars_result toChars(char* first, char* last, T value) {
    return std::to_chars(first, last, value);
}

template <std::floating_point T>
std::from_chars_result fromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return portable::fromChars(first, last, value);
#endif
}
template <std::floating_point T> std::to_chars_result toChars(char* first, char* last, T value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    return portable::toChars(first, last, value);
#endif
}

} // namespace engine
