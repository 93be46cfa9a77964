#include "Fixtures.h"
#include "engine/resources/Base64.h"
#include "engine/resources/Decompress.h"
#include "engine/resources/Zlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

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

// The build's deflate on pictures of every size: large ones are packed in
// pieces at once and joined into one stream. Whatever the size (around the
// size where packing in pieces starts, odd ones) and the data (noise, which
// fills the bound; long runs; sparse bytes), the stream reads back whole
// through the codec's own inflater and through zlib, fits the bound, and
// with a byte less room than it needs there is no stream at all.
TEST(Deflate, EverySizeReadsBackWholeAndFitsTheBound) {
    const engine::ZlibCodec& codec = engine::zlib();
    std::mt19937 random(7);
    constexpr std::size_t MiB = std::size_t{1} << 20;
    for (const std::size_t size : {std::size_t{1000}, 2 * MiB - 1, 2 * MiB, 2 * MiB + 1, 6 * MiB + 12345})
        for (const char* kind : {"noise", "runs", "sparse"}) {
            SCOPED_TRACE(std::to_string(size) + " bytes of " + kind);
            Bytes data(size);
            for (std::size_t i = 0; i < size; ++i)
                data[i] = kind[0] == 'n'   ? static_cast<std::uint8_t>(random())
                          : kind[0] == 'r' ? static_cast<std::uint8_t>(i / 1000 % 7)
                                           : static_cast<std::uint8_t>(random() % 16 ? 0 : random());
            const std::size_t bound = codec.deflateBound(size);
            Bytes packed(bound);
            const std::size_t used = codec.deflate(data, packed.data(), bound);
            ASSERT_GT(used, 0u);
            ASSERT_LE(used, bound);
            packed.resize(used);

            Bytes back(size);
            EXPECT_EQ(codec.inflateInto(packed, back), engine::Inflated::Complete);
            EXPECT_TRUE(back == data);
            uLongf unpacked = size;
            Bytes viaZlib(size);
            EXPECT_EQ(uncompress(viaZlib.data(), &unpacked, packed.data(), used), Z_OK);
            EXPECT_EQ(unpacked, size);
            EXPECT_TRUE(viaZlib == data);

            Bytes tooSmall(used - 1);
            EXPECT_EQ(codec.deflate(data, tooSmall.data(), tooSmall.size()), 0u);
        }
}

// However many parts a stream is packed in at once (the count follows the
// machine's cores), the parts join into one stream that reads back whole,
// with the parts' checksums combined; fewer bytes than parts, or too little
// room, give no stream.
TEST(Deflate, AnyNumberOfPartsMakesOneStream) {
    std::mt19937 random(11);
    Bytes data(3 * (std::size_t{1} << 20) + 12345);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = i < data.size() / 2 ? static_cast<std::uint8_t>(i / 1000 % 7)
                                      : static_cast<std::uint8_t>(random());
    for (int parts = 1; parts <= 5; ++parts) {
        SCOPED_TRACE(std::to_string(parts) + " parts");
        Bytes packed(engine::zlib().deflateBound(data.size()) + 64 * 1024);
        const std::size_t used = engine::native::deflateInParts(data, packed.data(), packed.size(), parts);
        ASSERT_GT(used, 0u);
        packed.resize(used);
        uLongf unpacked = data.size();
        Bytes back(data.size());
        EXPECT_EQ(uncompress(back.data(), &unpacked, packed.data(), used), Z_OK);
        EXPECT_EQ(unpacked, data.size());
        EXPECT_TRUE(back == data);
        Bytes small(100);
        EXPECT_EQ(engine::native::deflateInParts(data, small.data(), small.size(), parts), 0u);
    }
    const Bytes three{1, 2, 3};
    Bytes room(1024);
    EXPECT_EQ(engine::native::deflateInParts(three, room.data(), room.size(), 4), 0u);
    EXPECT_GT(engine::native::deflateInParts(three, room.data(), room.size(), 3), 0u);
}

} // namespace
