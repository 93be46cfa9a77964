// The engine's own floating-point text conversions (the web build's) against
// the C++ library's: the same spelling out, the same values and errors in.
#include "engine/base/Chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace engine {
namespace {

// The reference spelling: to_chars without a format or precision gives the shortest text that
// reads back to the same value. The longest double, such as -2.2250738585072014e-308, takes 24
// characters, so 64 are ample. No terminating null is written, so the string must end at r.ptr.
template <class T> std::string libraryText(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class T> std::string portableText(T v) {
    char buf[64];
    auto r = portable::toChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

template <class T> std::vector<T> interestingValues() {
    using L = std::numeric_limits<T>;
    std::vector<T> values = {0,
                             -T(0),
                             1,
                             -1,
                             T(0.1),
                             T(0.7),
                             T(1) / 3,
                             T(100),
                             T(1e5),
                             T(123456),
                             T(1e-5),
                             T(2.5e-3),
                             T(1e15),
                             T(1e16),
                             T(1e21),
                             T(1e22),
                             T(9.5),
                             T(22122026),
                             L::max(),
                             L::lowest(),
                             L::min(),
                             L::denorm_min(),
                             L::epsilon(),
                             L::infinity(),
                             -L::infinity(),
                             T(1766400000000.0),
                             T(0.00001234),
                             T(4.35),
                             T(1e-7)};
    // Random bit patterns of every magnitude, from a fixed seed.
    std::mt19937_64 random(7);
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    while (values.size() < 4000) {
        // Random bits spread the exponents evenly, so tiny and huge values turn up as often as
        // those near one. For float the cast keeps the low 32 bits of each draw.
        const T v = std::bit_cast<T>(static_cast<Bits>(random()));
        // Rejected draws do not count towards the 4000. A NaN would have no dependable spelling or
        // bit pattern to compare, and both infinities are already listed.
        if (std::isfinite(v)) values.push_back(v);
    }
    return values;
}

// Writes each value both ways, then reads the text back. An ASSERT leaves this helper at the first
// mismatch, yet the caller still goes on to the next type.
template <class T> void expectSameAsLibrary() {
    for (const T v : interestingValues<T>()) {
        const std::string text = libraryText(v);
        ASSERT_EQ(portableText(v), text) << "writing " << text;
        T back = 0;
        auto r = portable::fromChars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(r.ec, std::errc()) << text;
        ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
        // Comparing bits rather than values tells -0 from 0. Widening float to double is exact, so
        // one 64-bit comparison serves both types.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(double(back)), std::bit_cast<std::uint64_t>(double(v)))
            << "reading " << text;
    }
}

TEST(Chars, ShortestTextAndReadingBackMatchTheLibraryForFloatAndDouble) {
    expectSameAsLibrary<double>();
    expectSameAsLibrary<float>();
}

// Texts that are not numbers, or only partly, or out of range: the same
// error, the same end and the same value (untouched on error) as the library.
TEST(Chars, ReadingStopsAndFailsWhereTheLibraryDoes) {
    const std::string_view texts[] = {
        "",       "+1",  " 1",   "-",        ".",   "1.",       ".5",     "1e",    "1e+",    "1e5x",
        "0x10",   "inf", "-INF", "Infinity", "nan", "nan(123)", "nan(",   "1e400", "-1e400", "1e-400",
        "4e-320", "abc", "1,5",  "00012.50", "1E2", "3.4e38",   "3.5e38", "1e-46", "--1",    "e5"};
    for (const std::string_view t : texts) {
        SCOPED_TRACE(std::string(t));
        // Both start at 42, so a value written despite an error shows up as a difference.
        double expectedD = 42, gotD = 42;
        auto a = std::from_chars(t.data(), t.data() + t.size(), expectedD);
        auto b = portable::fromChars(t.data(), t.data() + t.size(), gotD);
        EXPECT_EQ(a.ec, b.ec);
        EXPECT_EQ(a.ptr - t.data(), b.ptr - t.data());
        // NaN is unequal even to itself, so for such texts only the error and the end are
        // compared.
        if (!std::isnan(expectedD)) {
            EXPECT_EQ(expectedD, gotD);
        }
        // Float needs its own pass because its range is narrower: 3.5e38 is an ordinary double but
        // exceeds the float maximum of about 3.4028e38, and 1e-46 lies below the smallest float.
        float expectedF = 42, gotF = 42;
        auto c = std::from_chars(t.data(), t.data() + t.size(), expectedF);
        auto d = portable::fromChars(t.data(), t.data() + t.size(), gotF);
        EXPECT_EQ(c.ec, d.ec);
        EXPECT_EQ(c.ptr - t.data(), d.ptr - t.data());
        if (!std::isnan(expectedF)) {
            EXPECT_EQ(expectedF, gotF);
        }
    }
}

} // namespace
} // namespace engine
