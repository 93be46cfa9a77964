/*
 * Checks the conversions between numbers and the forms they take on the host side: decimal text,
 * doubles and 32-bit seconds. Parsing is strict and gives no value for text it cannot take whole,
 * while float conversion saturates and has an int for each input. Each test runs a table of inputs
 * or a few edge values.
 */
#include "bridge/HostNumbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace salon {
namespace {

TEST(HostNumbers, DecimalTextParsesOnlyWholeNumbersInRange) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {"180000", 180000},
        {"0", 0},
        {"-42", -42},
        {"1798545780000", 1798545780000}, // a deadline in ms: beyond 32 bits
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"12x", std::nullopt},
        {" 12", std::nullopt},
        {"+12", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseDecimal64(c.text), c.value) << '"' << c.text << '"';
    }
    // The int parser refuses what an int cannot hold instead of wrapping: 2147483648 is one past
    // INT_MAX and gives nullopt, although parseDecimal64 would accept it.
    EXPECT_EQ(parseDecimalInt("2147483647"), INT_MAX);
    EXPECT_EQ(parseDecimalInt("2147483648"), std::nullopt);
    EXPECT_EQ(parseDecimalInt("99999999999"), std::nullopt);
}

TEST(HostNumbers, DecimalTextRoundTripsEvery64BitValue) {
    const std::int64_t values[] = {0,
                                   -1,
                                   180000,
                                   1798545780000,
                                   std::numeric_limits<std::int64_t>::max(),
                                   std::numeric_limits<std::int64_t>::min()};
    for (std::int64_t v : values) {
        EXPECT_EQ(parseDecimal64(decimalText(v)), v) << v;
    }
    EXPECT_EQ(decimalText(1798545780000), "1798545780000");
}

TEST(HostNumbers, FloatToIntTruncatesAndSaturates) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int expected;
    };
    // Truncation goes toward zero, so -2.9 gives -2 and not -3. NaN becomes 0, and the two int
    // limits, which a double holds exactly, map to themselves.
    const Case cases[] = {
        {877.5, 877},    {-2.9, -2},     {168.75, 168},   {std::nan(""), 0},       {inf, INT_MAX},
        {-inf, INT_MIN}, {3e9, INT_MAX}, {-3e9, INT_MIN}, {2147483647.0, INT_MAX}, {-2147483648.0, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(truncateToInt(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(truncateToInt64(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(truncateToInt64(std::nan("")), 0);
}

TEST(HostNumbers, StoredSecondsKeepTheLow32Bits) {
    EXPECT_EQ(storedSeconds(1798545600), 1798545600);
    // Seconds wrap here rather than saturate: 2^32 has 32 zero low bits and gives 0, and 2^32 + 5
    // gives 5.
    EXPECT_EQ(storedSeconds(std::int64_t{1} << 32), 0);
    EXPECT_EQ(storedSeconds((std::int64_t{1} << 32) + 5), 5);
    EXPECT_EQ(storedSeconds(-1), -1);
}

} // namespace
} // namespace salon
