#include "platform/jni/Utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using salon::jni::utf16ToUtf8;
using salon::jni::utf8ToUtf16;

struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Text that is valid on both sides maps one to one, each way.
TEST(Utf16, ValidTextRoundTrips) {
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii", "HairSpaStart", u"HairSpaStart"},
        {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two-byte", "H\xC3\xB6he", u"H\u00F6he"},
        {"three-byte", "\xE2\x9C\x93", u"\u2713"},
        {"last BMP scalar", "\xEF\xBF\xBF", u"\uFFFF"},
        {"four-byte (surrogate pair)", "\xF0\x9D\x84\x9E", u"\U0001D11E"},
        {"highest scalar", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.name;
    }
}

// Every byte that cannot start or continue a scalar becomes one U+FFFD, and
// decoding picks up again at the next byte, so valid text after garbage
// survives.
TEST(Utf16, MalformedUtf8IsReplacedBytewise) {
    const Case cases[] = {
        {"lone continuation", "a\x80z", u"a\uFFFDz"},
        {"invalid lead bytes", "\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated at the end", "ok\xE2\x9C", u"ok\uFFFD\uFFFD"},
        {"lead followed by ASCII", "\xE2z", u"\uFFFDz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.name;
}

TEST(Utf16, LoneSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(utf16ToUtf8(u"x" + std::u16string(1, char16_t(0xDC00))), "x\xEF\xBF\xBD");
    // A low surrogate before a high one is two lone surrogates, not a pair.
    EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t(0xDC00), char16_t(0xD800)}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// A folder from Java is taken only when UTF-8 can say it, whole.
TEST(Utf16, PathsWithANulOrAnUnpairedSurrogateAreUnusable) {
    const char16_t high = 0xD83D, low = 0xDE00;
    struct PathCase {
        const char* name;
        std::u16string path;
        const char* why; // null: usable
    };
    const PathCase cases[] = {
        {"plain", u"/data/user/0/app/files", nullptr},
        {"empty", u"", nullptr},
        {"a pair outside the BMP", u"/sd/" + std::u16string{high, low}, nullptr},
        {"a NUL in the middle", std::u16string(u"/data\0/evil", 11), "a NUL"},
        {"a NUL at the end", std::u16string(u"/data\0", 6), "a NUL"},
        {"a lone high surrogate at the end", u"/sd/" + std::u16string{high}, "an unpaired surrogate"},
        {"a lone high surrogate before text", u"/" + std::u16string{high} + u"x", "an unpaired surrogate"},
        {"a lone low surrogate", u"/" + std::u16string{low}, "an unpaired surrogate"},
        {"a reversed pair", std::u16string{low, high}, "an unpaired surrogate"},
        {"two highs then a low", std::u16string{high, high, low}, "an unpaired surrogate"},
    };
    for (const PathCase& c : cases) {
        const char* why = salon::jni::unusableAsPath(c.path);
        if (c.why == nullptr)
            EXPECT_EQ(why, nullptr) << c.name;
        else
            EXPECT_STREQ(why, c.why) << c.name;
    }
}

} // namespace
