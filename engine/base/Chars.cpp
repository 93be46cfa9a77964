/*
 * Converts between text and float or double on top of strtod and printf. Reading takes two passes:
 * scan() marks how far the accepted grammar reaches, then parse() converts just that stretch and
 * sorts out range errors. Printing looks for the fewest digits that read back, lays them out both
 * fixed and scientific, and copies the better text into the caller's buffer. No state is kept
 * between calls.
 */
#include "engine/base/Chars.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine::portable {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// `word` must be lower-case letters, since `| 0x20` folds just the input. Input that runs out
// before the word does is a mismatch.
bool startsWithNoCase(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || (*p | 0x20) != *word) return false;
    return true;
}

// The end of the longest general-format number at `first` (first when there
// is none), and whether its digits hold anything but zeros.
struct Scanned {
    const char* end;
    bool special = false; // inf or nan
    bool nonZero = false;
};

Scanned scan(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    // The longer word goes first: testing "inf" first would end "infinity" after three letters.
    if (startsWithNoCase(p, last, "infinity")) return {p + 8, true};
    if (startsWithNoCase(p, last, "inf")) return {p + 3, true};
    if (startsWithNoCase(p, last, "nan")) {
        p += 3;
        // nan(letters, digits and underscores), taken only when closed.
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (isDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_'))
                ++q;
            // An unclosed "nan(ab" is still a number, but it ends after "nan".
            if (q != last && *q == ')') p = q + 1;
        }
        return {p, true};
    }
    Scanned s{first};
    bool digits = false;
    for (; p != last && isDigit(*p); ++p)
        digits = true, s.nonZero |= *p != '0';
    if (p != last && *p == '.') {
        ++p;
        for (; p != last && isDigit(*p); ++p)
            digits = true, s.nonZero |= *p != '0';
    }
    // For a lone "-" or "." the end goes back to `first`, so the minus is not consumed either.
    if (!digits) return {first};
    s.end = p;
    // An exponent counts only with a digit in it: "1e+" ends after the 1, "1e+5" is taken whole.
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && isDigit(*q)) {
            while (q != last && isDigit(*q))
                ++q;
            s.end = q;
        }
    }
    return s;
}

template <class T> std::from_chars_result parse(const char* first, const char* last, T& value) {
    const Scanned s = scan(first, last);
    if (s.end == first) return {first, std::errc::invalid_argument};
    // The copy gives strtod a terminated string and holds it to the scanned grammar: of "0x10" it
    // sees just "0", not a hex number.
    const std::string text(first, s.end);
    char* end = nullptr;
    T v;
    if constexpr (std::is_same_v<T, float>)
        v = std::strtof(text.c_str(), &end);
    else
        v = std::strtod(text.c_str(), &end);
    // strtod turns "1e999" into infinity and "1e-999" into zero; the scan's flags tell these from
    // a spelled-out "inf" and a true "0.00". The returned end still points past the number.
    if (!s.special && (std::isinf(v) || (v == 0 && s.nonZero)))
        return {s.end, std::errc::result_out_of_range};
    value = v;
    return {s.end, std::errc()};
}

template <class T> bool readsBack(const char* text, T value) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, nullptr) == value;
    else
        return std::strtod(text, nullptr) == value;
}

template <class T> std::to_chars_result format(char* first, char* last, T value) {
    std::string out;
    // signbit rather than `< 0`, so that negative zero prints as "-0".
    if (std::signbit(value)) out += '-';
    if (std::isnan(value)) {
        out += "nan";
    } else if (std::isinf(value)) {
        out += "inf";
    } else if (value == 0) {
        out += '0';
    } else {
        // The fewest significant digits that read back as the value; at that
        // count printf's rounding gives the nearest such digits.
        constexpr int kMost = std::is_same_v<T, float> ? 9 : 17;
        char sci[48];
        for (int precision = 0; precision < kMost; ++precision) {
            // The text is read back as T, so 0.1f stops at one digit. If no earlier precision
            // matches, the last pass leaves 9 or 17 digits, enough for any value of the type.
            std::snprintf(sci, sizeof sci, "%.*e", precision, static_cast<double>(std::fabs(value)));
            if (readsBack(sci, std::fabs(value))) break;
        }
        // sci is d[.ddd]e±XX: the digits and the decimal exponent.
        std::string digits;
        const char* p = sci;
        for (; *p && *p != 'e'; ++p)
            if (isDigit(*p)) digits += *p;
        const int exponent = std::atoi(p + 1);
        while (digits.size() > 1 && digits.back() == '0')
            digits.pop_back();
        const int n = static_cast<int>(digits.size());

        std::string fixed;
        if (exponent >= 0) {
            if (exponent + 1 >= n) {
                // A whole number: of the texts of that length, its exact digits
                // are the nearest.
                char whole[400];
                // 123456792.0f has the shortest digits 12345679; padding them with a zero would
                // give 123456790, so the value is printed afresh. The buffer holds the 309 digits
                // of the largest double.
                std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
                fixed = whole;
            } else {
                fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                        digits.substr(static_cast<std::size_t>(exponent + 1));
            }
        } else {
            fixed.assign("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
        }
        std::string scientific = digits.substr(0, 1);
        if (n > 1) scientific.append(1, '.').append(digits, 1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        scientific += tail;
        // Only a strictly shorter scientific text wins: 100000 becomes 1e+05, while 0.001 ties
        // with 1e-03 and stays fixed.
        out += scientific.size() < fixed.size() ? scientific : fixed;
    }
    // Nothing is written when the text does not fit, and no terminator is added when it does.
    if (out.size() > static_cast<std::size_t>(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc()};
}

} // namespace

std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return parse(first, last, value);
}

std::from_chars_result fromChars(const char* first, const char* last, float& value) {
    return parse(first, last, value);
}

std::to_chars_result toChars(char* first, char* last, double value) {
    return format(first, last, value);
}

std::to_chars_result toChars(char* first, char* last, float value) {
    return format(first, last, value);
}

} // namespace engine::portable
