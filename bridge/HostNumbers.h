// Number conversions at the edge to the host and the store, where text and
// floats may be anything: exact 64-bit decimal text both ways, and float to
// int conversions that never overflow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace salon {

// The whole text as a decimal 64-bit integer (optional leading '-'); nullopt
// when empty, not a number throughout, or out of range.
[[nodiscard]] std::optional<std::int64_t> parseDecimal64(std::string_view text);
// The same for int.
[[nodiscard]] std::optional<int> parseDecimalInt(std::string_view text);
// The value as decimal text, the same on every ABI ("%ld" of a 64-bit long).
[[nodiscard]] std::string decimalText(std::int64_t value);
// Truncation toward zero, saturated to the int range; NaN gives 0.
[[nodiscard]] int truncateToInt(double value);
// Truncation toward zero, saturated to the int64 range; NaN gives 0.
[[nodiscard]] std::int64_t truncateToInt64(double value);
// Seconds since the epoch as the store keeps them: the low 32 bits.
[[nodiscard]] int storedSeconds(std::int64_t seconds);
// Shortest text that reads back as the same float ("0.9", "120", "nan").
[[nodiscard]] std::string floatText(float value);

} // namespace salon
