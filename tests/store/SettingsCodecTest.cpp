/*
 * Checks the text form of the settings store: what is written reads back equal, with the same
 * types, and damaged or irregular text is refused. Encoding gives a body of one typed entry per
 * line, sealed with a checksum, and decoding verifies the seal before the entries count. The
 * refusal tests therefore come in two kinds, damage that the seal must catch and wrong entries
 * under a valid seal that the parser must catch. Strings that are not valid UTF-8 are the
 * exception: they load with replacements and notes.
 */
#include "engine/store/SettingsCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::SettingsCodec;
using engine::SettingsMap;

namespace {

// Collects extremes of each type and text that is hard to write as markup. The round trip and the
// damage test share it, so a value added here is covered by both. The s suffix makes the values
// real strings, leaving no conversion from a char pointer to choose the variant's type.
SettingsMap awkwardValues() {
    using namespace std::string_literals;
    SettingsMap m;
    m["isMusicOn"] = true;
    m["off"] = false;
    m["PrvDate"] = 22122026;
    m["min"] = std::numeric_limits<int>::min();
    m["max"] = std::numeric_limits<int>::max();
    m["AdScale"] = 0.1f;
    // The smallest positive float, lost if the text form rounds it to zero.
    m["tiny"] = std::numeric_limits<float>::denorm_min();
    m["negzero"] = -0.0f;
    // Infinity equals itself and can be compared after the round trip. A NaN would not, and would
    // break the equality check on the whole map.
    m["inf"] = std::numeric_limits<float>::infinity();
    m["pi"] = 3.141592653589793;
    m["big"] = 1e300;
    m[""] = "empty key"s;
    m["markup <&>\"'"] = "a <b> & \"c\" 'd'"s;
    // The suffix keeps the full length: the key has 7 characters, where a plain literal would stop
    // at "nul". The value's control bytes have to be escaped.
    m["nul\0key"s] = "nul\0value\x01\x1f\x7f\t\n\r"s;
    m["utf8 é"] = "日本語 ü"s;
    m["nextAdmobTime"] = "1766400000000"s;
    m["blank"] = ""s;
    // Text made only of blanks has to survive, so the reader may not trim it.
    m["spaces"] = "  "s;
    m[" "] = " "s;
    return m;
}

TEST(SettingsCodec, RoundTripsEveryTypeAndAwkwardText) {
    const SettingsMap values = awkwardValues();
    const std::string text = SettingsCodec::encode(values);
    const auto decoded = SettingsCodec::decode(text);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    // Equality treats -0.0 and 0.0 as the same, which is why the sign of negzero is checked
    // separately.
    EXPECT_EQ(decoded.values, values);
    // Bit-exact floats, sign of zero included.
    EXPECT_TRUE(std::signbit(std::get<float>(decoded.values.at("negzero"))));
    // What was read writes back to the same bytes.
    EXPECT_EQ(SettingsCodec::encode(decoded.values), text);
    // The text stays one line per entry and readable.
    EXPECT_NE(text.find("  <float key=\"AdScale\">0.1</float>\n"), std::string::npos);
    EXPECT_NE(text.find("  <int key=\"PrvDate\">22122026</int>\n"), std::string::npos);
    // The NULs in the key and value above appear only in escaped form.
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST(SettingsCodec, EmptyStoreRoundTrips) {
    const auto decoded = SettingsCodec::decode(SettingsCodec::encode({}));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_TRUE(decoded.values.empty());
}

TEST(SettingsCodec, RefusesEveryTruncationAndEveryBitFlip) {
    const std::string text = SettingsCodec::encode(awkwardValues());
    // Each proper prefix is tried, from the empty text up to one byte short of the whole.
    for (std::size_t n = 0; n < text.size(); ++n)
        EXPECT_FALSE(SettingsCodec::decode(text.substr(0, n)).ok) << "truncated to " << n;
    for (std::size_t i = 0; i < text.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = text;
            // The shift selects one bit and the XOR turns it over: bit 1 of 'A' (0x41) gives 0x43.
            // The result is an int and is cast back to a char.
            flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
            const auto decoded = SettingsCodec::decode(flipped);
            EXPECT_FALSE(decoded.ok) << "byte " << i << " bit " << bit;
            // A refused file yields no entries at all, so a caller never receives a partly read
            // map.
            EXPECT_TRUE(decoded.values.empty());
        }
    }
}

// Bodies with a valid checksum whose content is still wrong: the parser
// itself has to refuse them.
TEST(SettingsCodec, RefusesSealedFilesWithWrongContent) {
    using namespace std::string_literals;
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings format=\"1\">\n";
    const std::string tail = "</settings>\n";
    struct Case {
        const char* what;
        std::string entries;
    };
    // Each case departs from the accepted form in one respect. Some carry a readable value, such
    // as 05 or 0.10000000, and are refused because the writer would spell it differently.
    // 4294967296 is 2 to the power of 32, beyond what an int holds.
    const Case cases[] = {
        {"bool holding a number", "  <bool key=\"a\">1</bool>\n"},
        {"int holding a bool", "  <int key=\"a\">true</int>\n"},
        {"int out of range", "  <int key=\"a\">4294967296</int>\n"},
        {"int with a plus sign", "  <int key=\"a\">+5</int>\n"},
        {"int with leading zero", "  <int key=\"a\">05</int>\n"},
        {"float with text", "  <float key=\"a\">abc</float>\n"},
        {"float not shortest", "  <float key=\"a\">0.10000000</float>\n"},
        {"double empty", "  <double key=\"a\"></double>\n"},
        {"unknown type", "  <blob key=\"a\">x</blob>\n"},
        {"mismatched close", "  <int key=\"a\">1</bool>\n"},
        {"raw NUL in a string", "  <string key=\"a\">x\0y</string>\n"s},
        {"raw tab in a string", "  <string key=\"a\">x\ty</string>\n"},
        {"raw markup in a string", "  <string key=\"a\">x<y</string>\n"},
        {"unknown entity", "  <string key=\"a\">&nbsp;</string>\n"},
        {"escape of a printable byte", "  <string key=\"a\">&#x41;</string>\n"},
        {"upper-case escape", "  <string key=\"a\">&#x1F;</string>\n"},
        {"repeated key", "  <int key=\"a\">1</int>\n  <int key=\"a\">2</int>\n"},
        {"keys out of order", "  <int key=\"b\">1</int>\n  <int key=\"a\">2</int>\n"},
        {"missing indent", "<int key=\"a\">1</int>\n"},
        {"text between entries", "  <int key=\"a\">1</int>\nhello\n"},
    };
    for (const auto& c : cases) {
        // Sealing again after the change makes the checksum right, so the refusal has to come from
        // the content.
        const auto decoded = SettingsCodec::decode(SettingsCodec::seal(head + c.entries + tail));
        EXPECT_FALSE(decoded.ok) << c.what;
        EXPECT_FALSE(decoded.error.empty()) << c.what;
    }
    // The same frame with a good entry is accepted, so the cases above fail
    // for their entry and not for the frame.
    EXPECT_TRUE(SettingsCodec::decode(SettingsCodec::seal(head + "  <int key=\"a\">1</int>\n" + tail)).ok);
    // Here the frame itself is wrong: first the opening lines lack the declaration and the format,
    // then the closing tag is absent.
    EXPECT_FALSE(SettingsCodec::decode(SettingsCodec::seal("<settings>\n" + tail)).ok);
    EXPECT_FALSE(SettingsCodec::decode(SettingsCodec::seal(head)).ok);
}

} // namespace

namespace {

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings format=\"1\">\n";
const std::string kTail = "</settings>\n";

// The bytes of files written before: the writer must keep producing them, so
// that files already on players' phones read back and write back unchanged.
TEST(SettingsCodec, WritesTheSameBytesAsEver) {
    using namespace std::string_literals;
    // The bodies are spelled out by hand, so a change in the writer cannot alter the expectation
    // with it. Entries follow the byte order of their keys, capitals first, whatever order they
    // are listed in. Quotes and markup become named entities, an apostrophe stays as it is, and
    // tab, NUL and DEL become two-digit lower-case hex escapes.
    const std::pair<SettingsMap, std::string> cases[] = {
        {{}, kHead + kTail},
        {{{"isMusicOn", true}, {"PrvDate", 22122026}, {"AdScale", 1.0f}, {"nextAdmobTime", "1766400000000"s}},
         kHead +
             "  <float key=\"AdScale\">1</float>\n"
             "  <int key=\"PrvDate\">22122026</int>\n"
             "  <bool key=\"isMusicOn\">true</bool>\n"
             "  <string key=\"nextAdmobTime\">1766400000000</string>\n" +
             kTail},
        {{{"a\"<&>", "x\"<&>'\t\0\x7f"s}, {"d", 0.1}, {"e", ""s}},
         kHead +
             "  <string key=\"a&quot;&lt;&amp;&gt;\">x&quot;&lt;&amp;&gt;'&#x09;&#x00;&#x7f;</string>\n"
             "  <double key=\"d\">0.1</double>\n"
             "  <string key=\"e\"></string>\n" +
             kTail},
    };
    for (const auto& [values, body] : cases) {
        EXPECT_EQ(SettingsCodec::encode(values), SettingsCodec::seal(body));
        // Reading starts from the handwritten body, not from the encoder's output, so it is tested
        // independently of the writer.
        const auto decoded = SettingsCodec::decode(SettingsCodec::seal(body));
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(decoded.values, values);
    }
}

// A sealed file whose strings are not UTF-8 (written by an older build or by
// hand) loads, with the broken bytes replaced and a note per entry.
TEST(SettingsCodec, InvalidUtf8LoadsReplacedAndNoted) {
    using namespace std::string_literals;
    // Entry a has one stray byte, b an overlong two-byte form, and the key of c an encoded
    // surrogate. Entry d is valid, with a two-byte and a four-byte character, and must pass
    // untouched.
    const std::string body = kHead +
                             "  <string key=\"a\">x\xffy</string>\n"
                             "  <string key=\"b\">\xc0\xaf</string>\n"
                             "  <string key=\"c\xed\xa0\x80\">ok</string>\n"
                             "  <string key=\"d\">caf\xc3\xa9 \xf0\x9f\x98\x80</string>\n" +
                             kTail;
    const auto decoded = SettingsCodec::decode(SettingsCodec::seal(body));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const std::string bad = "\xEF\xBF\xBD";
    // Every broken byte is replaced by its own mark: one in a, two in b, three in the key of c.
    const SettingsMap expected = {{"a", "x" + bad + "y"},
                                  {"b", bad + bad},
                                  {"c" + bad + bad + bad, "ok"s},
                                  {"d", "caf\xc3\xa9 \xf0\x9f\x98\x80"s}};
    EXPECT_EQ(decoded.values, expected);
    // Notes are counted by entry, not by byte: a, b and c give one each and d gives none.
    ASSERT_EQ(decoded.notes.size(), 3u);
    EXPECT_NE(decoded.notes[0].find("'a'"), std::string::npos) << decoded.notes[0];
    // What it writes back is valid UTF-8 and reads back without notes.
    const auto again = SettingsCodec::decode(SettingsCodec::encode(decoded.values));
    // The marks are themselves valid UTF-8, so saving the repaired values settles the matter for
    // later loads.
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(again.notes.empty());
}

} // namespace
