/*
 * Two private templates do the integer work, one accepting text only when all of it parses and one
 * clamping a double before the cast, and the public functions fix the integer type.
 */
#include "bridge/HostNumbers.h"

#include "engine/base/Chars.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace salon {

namespace {

template <class T> std::optional<T> parseWhole(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = engine::fromChars(text.data(), end, value);
    // Parsing "12x" yields 12 but stops at the x, so the end check rejects it.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

template <class T> T truncateSaturated(double value) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // The bounds as doubles: min is exact (a power of two), max + 1 is too.
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    // The int64 maximum has no exact double, so the upper bound is 2^63 itself, tested with >=.
    constexpr double hiExclusive = -lo;
    if (value <= lo) return std::numeric_limits<T>::min();
    if (value >= hiExclusive) return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

} // namespace

std::optional<std::int64_t> parseDecimal64(std::string_view text) {
    return parseWhole<std::int64_t>(text);
}

std::optional<int> parseDecimalInt(std::string_view text) {
    return parseWhole<int>(text);
}

std::string decimalText(std::int64_t value) {
    // The longest value, "-9223372036854775808", takes 20 characters, so the conversion cannot run
    // out of room.
    char buffer[24];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ptr);
}

int truncateToInt(double value) {
    return truncateSaturated<int>(value);
}

std::int64_t truncateToInt64(double value) {
    return truncateSaturated<std::int64_t>(value);
}

int storedSeconds(std::int64_t seconds) {
    // Going through unsigned keeps the low bits: 4294967297 becomes 1, and 2147483648 becomes
    // -2147483648.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds)));
}

std::string floatText(float value) {
    char buffer[32];
    auto [ptr, ec] = engine::toChars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ptr);
}

} // namespace salon
