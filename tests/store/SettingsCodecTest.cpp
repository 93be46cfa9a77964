#include "engine/store/SettingsCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::SettingsCodec;
using engine::SettingsMap;

namespace {

SettingsMap awkwardValues() {
    using namespace std::string_literals;
    SettingsMap m;
    m["isMusicOn"] = true;
    m["off"] = false;
    m["PrvDate"] = 22122026;
    m["min"] = std::numeric_limits<int>::min();
    m["max"] = std::numeric_limits<int>::max();
    m["AdScale"] = 0.1f;
    m["tiny"] = std::numeric_limits<float>::denorm_min();
    m["negzero"] = -0.0f;
    m["inf"] = std::numeric_limits<float>::infinity();
    m["pi"] = 3.141592653589793;
    m["big"] = 1e300;
    m[""] = "empty key"s;
    m["markup <&>\"'"] = "a <b> & \"c\" 'd'"s;
    m["nul\0key"s] = "nul\0value\x01\x1f\x7f\t\n\r"s;
    m["utf8 é"] = "日本語 ü"s;
    m["nextAdmobTime"] = "1766400000000"s;
    m["blank"] = ""s;
    return m;
}

TEST(SettingsCodec, RoundTripsEveryTypeAndAwkwardText) {
    const SettingsMap values = awkwardValues();
    const std::string text = SettingsCodec::encode(values);
    const auto decoded = SettingsCodec::decode(text);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.values, values);
    // Bit-exact floats, sign of zero included.
    EXPECT_TRUE(std::signbit(std::get<float>(decoded.values.at("negzero"))));
    // What was read writes back to the same bytes.
    EXPECT_EQ(SettingsCodec::encode(decoded.values), text);
    // The text stays one line per entry and readable.
    EXPECT_NE(text.find("  <float key=\"AdScale\">0.1</float>\n"), std::string::npos);
    EXPECT_NE(text.find("  <int key=\"PrvDate\">22122026</int>\n"), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST(SettingsCodec, EmptyStoreRoundTrips) {
    const auto decoded = SettingsCodec::decode(SettingsCodec::encode({}));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_TRUE(decoded.values.empty());
}

TEST(SettingsCodec, RefusesEveryTruncationAndEveryBitFlip) {
    const std::string text = SettingsCodec::encode(awkwardValues());
    for (std::size_t n = 0; n < text.size(); ++n)
        EXPECT_FALSE(SettingsCodec::decode(text.substr(0, n)).ok) << "truncated to " << n;
    for (std::size_t i = 0; i < text.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = text;
            flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
            const auto decoded = SettingsCodec::decode(flipped);
            EXPECT_FALSE(decoded.ok) << "byte " << i << " bit " << bit;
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
        const auto decoded = SettingsCodec::decode(SettingsCodec::seal(head + c.entries + tail));
        EXPECT_FALSE(decoded.ok) << c.what;
        EXPECT_FALSE(decoded.error.empty()) << c.what;
    }
    // The same frame with a good entry is accepted, so the cases above fail
    // for their entry and not for the frame.
    EXPECT_TRUE(SettingsCodec::decode(SettingsCodec::seal(head + "  <int key=\"a\">1</int>\n" + tail)).ok);
    EXPECT_FALSE(SettingsCodec::decode(SettingsCodec::seal("<settings>\n" + tail)).ok);
    EXPECT_FALSE(SettingsCodec::decode(SettingsCodec::seal(head)).ok);
}

} // namespace
