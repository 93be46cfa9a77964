// The portable deflate codec beside libdeflate and zlib: the same pictures
// from every PNG the game ships and the fuzz corpus, the same refusals of
// broken streams, and pictures it writes that the native reader reads back.
#include "engine/resources/Decompress.h"
#include "engine/resources/Image.h"
#include "engine/resources/Zlib.h"
#include "tests/portable/PortableTestFiles.h"
#include "tests/resources/Fixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>

namespace {

using engine::Image;
using engine::Inflated;
using portabletest::Bytes;
namespace native = engine::native;
namespace portable = engine::portable;

// Both decoders give the same picture, or both refuse.
void expectSamePicture(const Bytes& png, const std::string& name) {
    SCOPED_TRACE(name);
    std::string nativeWhy, portableWhy;
    const auto a = engine::decodePng(png, native::zlib(), &nativeWhy);
    const auto b = engine::decodePng(png, portable::zlib(), &portableWhy);
    ASSERT_EQ(a.has_value(), b.has_value()) << "native: " << nativeWhy << "; portable: " << portableWhy;
    if (!a) {
        // A shared refusal must also be worded alike, unlike the property list errors, where the
        // text may differ.
        EXPECT_EQ(nativeWhy, portableWhy);
        return;
    }
    EXPECT_EQ(a->width, b->width);
    EXPECT_EQ(a->height, b->height);
    EXPECT_TRUE(a->pixels == b->pixels);
}

TEST(ZlibBackend, SamePicturesFromTheWholeAssetSetAndTheFuzzCorpus) {
    int pictures = 0;
    for (const auto& path : portabletest::filesBelow(portabletest::assetDir(), ".png")) {
        expectSamePicture(portabletest::readBytes(path), path.filename().string());
        ++pictures;
    }
    // More than fifty pictures must have been met, or a missing asset folder would pass as
    // agreement.
    EXPECT_GT(pictures, 50);
    for (const char* corpus : {"png", "png_vs_libpng"})
        for (const auto& path : portabletest::filesBelow(portabletest::corpusDir(corpus), ""))
            expectSamePicture(portabletest::readBytes(path), path.filename().string());
}

Bytes zlibAt(const Bytes& data, int level) {
    // compressBound() gives the largest size the packed data can take. compress2() reads size as
    // the room available and overwrites it with the length used, to which the vector is then cut.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    // EXPECT and not ASSERT, because an ASSERT can be used only in a function that returns void.
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level), Z_OK);
    out.resize(size);
    return out;
}

// Stored, fixed-code and dynamic-code blocks, long matches and short data.
std::vector<std::pair<std::string, Bytes>> samples() {
    Bytes text = fixtures::bytesOf("salon salon salon, the hair spa and the hair spa again; ");
    for (int i = 0; i < 10; ++i)
        text.insert(text.end(), text.begin(), text.end());
    // At 70000 bytes this is longer than one stored block can hold (65535) and than deflate's 32
    // KiB window, so level 0 needs several blocks and a match near the end cannot reach back to
    // the start.
    Bytes noise(70000);
    // The seed is fixed and mt19937 is fully specified, so the bytes are the same on each run.
    // About one in seven takes a random value; the rest are a, b or c, which gives plenty of short
    // repeats.
    std::mt19937 random(3);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random() % 7 == 0 ? random() : 'a' + random() % 3);
    return {{"empty", {}}, {"one byte", {42}}, {"text", text}, {"noise", noise}};
}

TEST(ZlibBackend, InflatesIntoAKnownSizeAsTheNativeOneDoes) {
    for (const auto& [name, data] : samples())
        for (const int level : {0, 1, 9}) {
            SCOPED_TRACE(name + " at level " + std::to_string(level));
            const Bytes packed = zlibAt(data, level);
            Bytes padded = data;
            padded.insert(padded.end(), 100, 'x');
            // This stream holds 100 bytes more than the data, so it overruns both output sizes
            // tried below.
            Bytes paddedStream = zlibAt(padded, level);
            Bytes badAdler = packed;
            // A zlib stream ends in its four-byte Adler-32, so flipping a bit of the last byte
            // leaves the deflate data itself intact.
            badAdler.back() ^= 1;
            // Up to seven bytes go, which takes the checksum and the end of the deflate data, but
            // the two header bytes stay. Empty data packs to 8 bytes at level 9, so there min(6,
            // 7) = 6 are cut.
            const Bytes cut(packed.begin(), packed.end() - std::min<std::size_t>(packed.size() - 2, 7));
            const std::pair<const char*, Bytes> streams[] = {{"whole", packed},
                                                             {"holding more", paddedStream},
                                                             {"bad Adler-32", badAdler},
                                                             {"cut off", cut}};
            for (const auto& [what, stream] : streams) {
                SCOPED_TRACE(what);
                // The exact size, then one byte more: with the second, even the whole stream ends
                // before the buffer is full.
                for (const std::size_t size : {data.size(), data.size() + 1}) {
                    Bytes a(size, 0xee), b(size, 0xee);
                    const Inflated ra = native::zlib().inflateInto(stream, a);
                    const Inflated rb = portable::zlib().inflateInto(stream, b);
                    EXPECT_EQ(static_cast<int>(ra), static_cast<int>(rb)) << "into " << size << " bytes";
                    // Contents are compared for a complete result alone; after another result the
                    // two buffers may hold different remains.
                    if (ra == Inflated::Complete) {
                        EXPECT_TRUE(a == b);
                    }
                }
            }
        }
    // A stream that ends, whole, before the picture is full.
    Bytes out(64);
    EXPECT_EQ(portable::zlib().inflateInto(zlibAt(Bytes(10, 1), 6), out), Inflated::Short);
}

TEST(ZlibBackend, DecompressesGzipAndZlibAsZlibDoes) {
    for (const auto& [name, data] : samples()) {
        const Bytes gz = fixtures::gzip(data);
        // A gzip header with every optional field: extra, name, comment, header CRC.
        Bytes full = {0x1f, 0x8b, 8, 2 | 4 | 8 | 16, 0, 0, 0, 0, 0, 3, 3, 0, 'a', 'b', 'c'};
        for (const char* text : {"name.tif", "a comment"})
            full.insert(full.end(), text, text + std::strlen(text) + 1);
        // The header checksum is the low 16 bits of the CRC-32 over the header bytes so far, low
        // byte first. It has to be taken before its own two bytes are added.
        const std::uint32_t headerCrc =
            static_cast<std::uint32_t>(crc32(0, full.data(), static_cast<uInt>(full.size())));
        full.push_back(static_cast<std::uint8_t>(headerCrc));
        full.push_back(static_cast<std::uint8_t>(headerCrc >> 8));
        // The fixture's first ten bytes are taken to be a plain header and are replaced by the one
        // built here; the deflate data and the trailer follow unchanged.
        full.insert(full.end(), gz.begin() + 10, gz.end());
        Bytes badHeaderCrc = full;
        // This is the header's last byte. The header has 15 + 9 + 10 + 2 = 36 bytes, so the index
        // is 35, the high byte of its checksum.
        badHeaderCrc[full.size() - (gz.size() - 10) - 1] ^= 1;
        Bytes badCrc = gz;
        // The last eight bytes are the CRC-32 and then the length, four each and low byte first.
        // So size - 6 falls in the CRC, and size - 2 in the length, where the flip changes it by
        // 65536.
        badCrc[gz.size() - 6] ^= 1;
        Bytes badLength = gz;
        badLength[gz.size() - 2] ^= 1;
        Bytes trailing = gz;
        trailing.insert(trailing.end(), {1, 2, 3});
        Bytes reserved = gz;
        reserved[3] |= 0x80;
        const std::pair<const char*, Bytes> cases[] = {
            {"gzip", gz},
            {"gzip with every header field", full},
            {"gzip with a bad header CRC", badHeaderCrc},
            {"gzip with a bad CRC", badCrc},
            {"gzip with a bad length", badLength},
            {"gzip with bytes after it", trailing},
            {"gzip with a reserved flag", reserved},
            {"gzip cut in its trailer", Bytes(gz.begin(), gz.end() - 3)},
            {"gzip cut in its header", Bytes(gz.begin(), gz.begin() + 6)},
            {"zlib", zlibAt(data, 6)},
            {"zlib stored", zlibAt(data, 0)},
            {"zlib cut off",
             [&] {
                 Bytes z = zlibAt(data, 6);
                 z.resize(z.size() - 5);
                 return z;
             }()},
        };
        // Each stream is tried under three limits: 64 MiB, far above the samples, the exact size,
        // and one byte too few. For empty data the last stays 0, since 0 - 1 would wrap round to
        // the largest size.
        for (const auto& [what, stream] : cases)
            for (const std::size_t limit :
                 {std::size_t{64} << 20, data.size(), data.size() ? data.size() - 1 : 0}) {
                SCOPED_TRACE(name + ", " + what + ", limit " + std::to_string(limit));
                std::string nativeWhy, portableWhy;
                const auto a = engine::decompress(stream, native::zlib(), limit, &nativeWhy);
                const auto b = engine::decompress(stream, portable::zlib(), limit, &portableWhy);
                ASSERT_EQ(a.has_value(), b.has_value())
                    << "native: " << nativeWhy << "; portable: " << portableWhy;
                if (a) {
                    EXPECT_TRUE(*a == *b);
                } else if (limit == std::size_t{64} << 20 &&
                           nativeWhy.find("inflate:") == std::string::npos) {
                    // With a limit in reach, which of two faults is met first may differ.
                    EXPECT_EQ(nativeWhy, portableWhy);
                }
            }
    }
}

// Single bits flipped all over small PNGs' image data: where both decoders
// read a damaged file they read the same pixels, and they take or refuse
// nearly every one alike. (libdeflate refuses a few streams that run past
// the end of their data a little earlier than zlib's rules do.)
TEST(ZlibBackend, AgreeOnDamagedImageData) {
    std::mt19937 random(11);
    int tried = 0, disagreed = 0, decoded = 0;
    for (const auto& [w, h] : {std::pair{24, 20}, std::pair{200, 50}, std::pair{7, 3}}) {
        const Bytes good = *engine::encodePng(fixtures::patternImage(w, h), native::zlib());
        for (int i = 0; i < 2000; ++i) {
            Bytes bad = good;
            // Offset 41 is where the image data begins: 8 bytes of signature, 25 of IHDR chunk and
            // 8 of IDAT length and type. The 16 at the end are the IDAT checksum and the 12-byte
            // IEND chunk. This counts on encodePng() writing a single IDAT right after IHDR.
            const std::size_t at = 41 + random() % (bad.size() - 41 - 16); // inside the IDAT body
            bad[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            // The chunk's CRC made right again, so that the inflater sees the damage.
            const std::size_t length =
                std::size_t{bad[33]} << 24 | std::size_t{bad[34]} << 16 | std::size_t{bad[35]} << 8 | bad[36];
            // A chunk's CRC covers its four type bytes, which start at 37, and its data, but not
            // the length field. It is stored after the data, high byte first.
            const std::uint32_t crc = native::zlib().crc32(0, {bad.data() + 37, length + 4});
            for (int k = 0; k < 4; ++k)
                bad[41 + length + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
            const auto a = engine::decodePng(bad, native::zlib());
            const auto b = engine::decodePng(bad, portable::zlib());
            ++tried;
            if (a.has_value() != b.has_value()) {
                ++disagreed;
            } else if (a) {
                ++decoded;
                ASSERT_TRUE(a->pixels == b->pixels) << w << " x " << h << ", bit flipped at " << at;
            }
        }
    }
    // Agreement on refusals alone would say little, so more than 100 of the 6000 files must have
    // decoded and had their pixels compared.
    EXPECT_GT(decoded, 100);
    // With 6000 files tried, at most 30 disagreements pass: 30 * 200 = 6000.
    EXPECT_LE(disagreed * 200, tried)
        << disagreed << " of " << tried << " damaged files taken by one decoder only";
}

TEST(ZlibBackend, PicturesItWritesReadBackTheSameEverywhere) {
    std::vector<Image> pictures = {fixtures::patternImage(1, 1), fixtures::patternImage(31, 17),
                                   fixtures::patternImage(640, 96)};
    Image premultiplied = fixtures::patternImage(40, 30);
    engine::premultiplyAlpha(premultiplied);
    pictures.push_back(premultiplied);
    int assets = 0;
    for (const auto& path : portabletest::filesBelow(portabletest::assetDir(), ".png")) {
        // The count rises after it is tested, so assets 0, 10, 20 and so on are kept.
        if (assets++ % 10) continue; // every tenth asset: flat art, gradients, text
        if (auto picture = engine::decodePng(portabletest::readBytes(path), native::zlib()))
            pictures.push_back(*picture);
    }
    for (const Image& picture : pictures) {
        SCOPED_TRACE(std::to_string(picture.width) + " x " + std::to_string(picture.height));
        const auto viaNative = engine::encodePng(picture, native::zlib());
        const auto viaPortable = engine::encodePng(picture, portable::zlib());
        ASSERT_TRUE(viaNative && viaPortable);
        const auto a = engine::decodePng(*viaPortable, native::zlib());
        const auto b = engine::decodePng(*viaPortable, portable::zlib());
        const auto c = engine::decodePng(*viaNative, native::zlib());
        ASSERT_TRUE(a && b && c);
        // The native round trip serves as the reference instead of the picture itself, so a change
        // that comes from storing it as PNG would not count against the portable codec.
        EXPECT_TRUE(a->pixels == c->pixels);
        EXPECT_TRUE(b->pixels == c->pixels);
    }
}

TEST(ZlibBackend, SameChecksums) {
    // Starting from a value other than 0 checks that a checksum can be carried on from an earlier
    // part.
    for (const auto& [name, data] : samples())
        for (const std::uint32_t start : {0u, 0x12345678u})
            EXPECT_EQ(native::zlib().crc32(start, data), portable::zlib().crc32(start, data)) << name;
}

} // namespace
