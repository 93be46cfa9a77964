#include "Fixtures.h"
#include "engine/resources/Base64.h"
#include "engine/resources/Decompress.h"

#include <gtest/gtest.h>

using fixtures::Bytes;

namespace {

TEST(Base64, DecodesWithWhitespaceAndOptionalPadding) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"TQ==", "M"},
        {"TQ", "M"},
        {"TWE=", "Ma"},
        {"TWE", "Ma"},
        {"TWFu", "Man"},
        {"  TW\r\n\tFu\n ZGF0\nYQ==\n", "Mandata"},
        {"+/+/", "\xfb\xff\xbf"},
    };
    for (const auto& [text, expected] : cases) {
        auto bytes = engine::decodeBase64(text);
        ASSERT_TRUE(bytes) << text;
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), expected) << text;
    }
    Bytes blob = fixtures::patternImage(13, 7).pixels;
    for (int line : {0, 60, 76})
        EXPECT_EQ(engine::decodeBase64(fixtures::base64(blob, line)), blob);
}

TEST(Base64, RejectsMalformedTextAndOversizedOutput) {
    for (const char* text : {"TW=Fu", "TWFu!", "T", "TWFuT", "TW-u", "\x80\x81"}) {
        std::string error;
        EXPECT_FALSE(engine::decodeBase64(text, 1024, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(engine::decodeBase64("TWFu", 3));
    EXPECT_FALSE(engine::decodeBase64("TWFu", 2));
    EXPECT_FALSE(engine::decodeBase64("TWFuTQ", 3));
}

TEST(Decompress, GzipAndZlibRoundTrip) {
    Bytes data = fixtures::patternImage(64, 64).pixels;
    data.insert(data.end(), 100000, 0x42); // compresses far beyond the first output chunk
    EXPECT_EQ(engine::detectCompression(fixtures::gzip(data)), engine::CompressionKind::Gzip);
    EXPECT_EQ(engine::detectCompression(fixtures::zlibCompress(data)), engine::CompressionKind::Zlib);
    EXPECT_EQ(engine::decompress(fixtures::gzip(data)), data);
    EXPECT_EQ(engine::decompress(fixtures::zlibCompress(data)), data);
    EXPECT_EQ(engine::decompress(fixtures::gzip({})), Bytes{});
}

TEST(Decompress, LimitIsExactAndBadStreamsFail) {
    const Bytes data(5000, 7);
    const Bytes gz = fixtures::gzip(data);
    EXPECT_TRUE(engine::decompress(gz, 5000));
    std::string error;
    EXPECT_FALSE(engine::decompress(gz, 4999, &error));
    EXPECT_NE(error.find("limit"), std::string::npos) << error;

    Bytes corrupt = gz;
    corrupt[corrupt.size() - 6] ^= 0xff; // the CRC32 trailer
    const std::pair<const char*, Bytes> bad[] = {
        {"empty", {}},
        {"plain bytes", fixtures::bytesOf("not compressed")},
        {"truncated gzip", Bytes(gz.begin(), gz.begin() + static_cast<long>(gz.size() / 2))},
        {"gzip header only", Bytes(gz.begin(), gz.begin() + 10)},
        {"bad CRC", corrupt},
        {"zlib header with garbage", {0x78, 0x9c, 0xff, 0xff, 0xff, 0xff}},
    };
    for (const auto& [name, bytes] : bad) {
        std::string why;
        EXPECT_FALSE(engine::decompress(bytes, 1 << 20, &why)) << name;
        EXPECT_FALSE(why.empty()) << name;
    }
}

} // namespace
