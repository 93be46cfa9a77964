// The portable TIFF reader beside libtiff: the same pictures from every
// layout the engine accepts and from the textures the generator embeds in
// particle files, and the same refusal of every other kind of file.
#include "engine/resources/Base64.h"
#include "engine/resources/Decompress.h"
#include "engine/resources/Image.h"
#include "engine/resources/PropertyList.h"
#include "tests/portable/PortableTestFiles.h"
#include "tests/resources/Fixtures.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <random>

namespace {

using engine::Image;
using portabletest::Bytes;

void expectSameTiff(const Bytes& tiff, const std::string& name, bool good) {
    SCOPED_TRACE(name);
    std::string nativeWhy, portableWhy;
    const auto a = engine::native::decodeTiff(tiff, &nativeWhy);
    const auto b = engine::portable::decodeTiff(tiff, &portableWhy);
    ASSERT_EQ(a.has_value(), b.has_value()) << "native: " << nativeWhy << "; portable: " << portableWhy;
    EXPECT_EQ(a.has_value(), good) << nativeWhy;
    if (!a) {
        EXPECT_FALSE(portableWhy.empty());
        return;
    }
    EXPECT_EQ(a->width, b->width);
    EXPECT_EQ(a->height, b->height);
    EXPECT_EQ(a->premultiplied, b->premultiplied);
    EXPECT_TRUE(a->pixels == b->pixels);
}

// Points every strip of a one-strip TIFF elsewhere, or cuts its byte count.
Bytes withStripField(Bytes tiff, std::uint16_t tag, std::uint32_t value) {
    const bool big = tiff[0] == 'M';
    auto get = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= std::uint32_t{tiff[at + i]} << (big ? 8 * (n - 1 - i) : 8 * i);
        return v;
    };
    const std::uint32_t ifd = get(4, 4);
    for (std::uint32_t i = 0, count = get(ifd, 2); i < count; ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        if (get(entry, 2) != tag) continue;
        const bool isShort = get(entry + 2, 2) == 3;
        for (int k = 0; k < (isShort ? 2 : 4); ++k) {
            const int shift = big ? 8 * ((isShort ? 1 : 3) - k) : 8 * k;
            tiff[entry + 8 + k] = static_cast<std::uint8_t>(value >> shift);
        }
    }
    return tiff;
}

TEST(TiffBackend, SamePicturesAndRefusalsAsLibtiff) {
    const Image source = fixtures::patternImage(9, 7);
    struct Case {
        const char* name;
        fixtures::TiffSpec shape;
        bool good;
    };
    const Case layouts[] = {
        {"big-endian RGBA straight", {true, 4, 8, false, COMPRESSION_NONE, 0}, true},
        {"little-endian RGBA straight", {false, 4, 8, false, COMPRESSION_NONE, 0}, true},
        {"associated alpha, strips of 2 rows", {true, 4, 8, true, COMPRESSION_NONE, 2}, true},
        {"RGB without alpha, strips of 3 rows", {false, 3, 8, false, COMPRESSION_NONE, 3}, true},
        {"LZW compressed", {true, 4, 8, false, COMPRESSION_LZW, 0}, false},
        {"deflate compressed", {false, 4, 8, false, COMPRESSION_ADOBE_DEFLATE, 0}, false},
        {"PackBits compressed", {true, 3, 8, false, COMPRESSION_PACKBITS, 0}, false},
        {"16 bits per sample", {true, 4, 16, false, COMPRESSION_NONE, 0}, false},
    };
    for (const Case& c : layouts)
        expectSameTiff(fixtures::writeTiff(source, c.shape), c.name, c.good);

    const Bytes good = fixtures::writeTiff(source);
    const std::pair<const char*, Bytes> broken[] = {
        {"empty", {}},
        {"header only", Bytes(good.begin(), good.begin() + 8)},
        {"truncated before the directory", Bytes(good.begin(), good.begin() + 100)},
        {"strip offset past the end", withStripField(good, TIFFTAG_STRIPOFFSETS, 0x7fff0000)},
        {"strip cut short by the end of the file",
         withStripField(good, TIFFTAG_STRIPOFFSETS, static_cast<std::uint32_t>(good.size() - 16))},
        {"directory offset past the end",
         [&] {
             Bytes b = good;
             b[4] = b[5] = 0x7f;
             return b;
         }()},
        {"not a TIFF", fixtures::bytesOf("MM\0+ not a tiff at all")},
    };
    for (const auto& [name, bytes] : broken)
        expectSameTiff(bytes, name, false);
    // libtiff works out its own byte count for an uncompressed strip whose count is too small.
    expectSameTiff(withStripField(good, TIFFTAG_STRIPBYTECOUNTS, 10), "byte count shorter than the rows",
                   true);
}

// Every texture the generated particle files embed, as the engine unpacks it.
TEST(TiffBackend, SameTexturesFromTheGeneratedParticleFiles) {
    int textures = 0;
    for (const auto& path : portabletest::filesBelow(portabletest::assetDir(), ".plist")) {
        const Bytes file = portabletest::readBytes(path);
        const auto parsed =
            engine::PropertyList::parse({reinterpret_cast<const char*>(file.data()), file.size()});
        if (!parsed.value || parsed.value->text("textureImageData").empty()) continue;
        const auto packed = engine::decodeBase64(parsed.value->text("textureImageData"));
        ASSERT_TRUE(packed) << path;
        const auto bytes = engine::detectCompression(*packed) == engine::CompressionKind::None
                               ? packed
                               : engine::decompress(*packed);
        ASSERT_TRUE(bytes && !bytes->empty()) << path;
        if ((*bytes)[0] != 'M' && (*bytes)[0] != 'I') continue; // an embedded PNG
        expectSameTiff(*bytes, path.filename().string(), true);
        ++textures;
    }
    EXPECT_GE(textures, 2);
    for (const auto& path : portabletest::filesBelow(portabletest::corpusDir("embedded_texture"), ".tif"))
        expectSameTiff(portabletest::readBytes(path), path.filename().string(), true);
}

// Single bytes changed all over a small TIFF's directory: where both readers
// take a damaged file they read the same picture, and they take or refuse
// nearly all alike (libtiff reads a picture taller than its strips cover,
// which the portable reader refuses).
TEST(TiffBackend, AgreeOnDamagedDirectories) {
    const Bytes good =
        fixtures::writeTiff(fixtures::patternImage(6, 5), {false, 4, 8, true, COMPRESSION_NONE, 2});
    std::mt19937 random(5);
    const std::size_t pixelBytes = 6 * 5 * 4;
    int tried = 0, disagreed = 0, decoded = 0;
    for (int i = 0; i < 3000; ++i) {
        Bytes bad = good;
        // Past the pixels, which libtiff writes first, into the directory.
        const std::size_t at = 8 + pixelBytes + random() % (bad.size() - 8 - pixelBytes);
        bad[at] = static_cast<std::uint8_t>(random());
        const auto a = engine::native::decodeTiff(bad);
        const auto b = engine::portable::decodeTiff(bad);
        ++tried;
        if (a.has_value() != b.has_value()) {
            ++disagreed;
        } else if (a) {
            ++decoded;
            ASSERT_TRUE(a->pixels == b->pixels && a->premultiplied == b->premultiplied)
                << "byte " << at << " to " << int(bad[at]) << " pixels " << (a->pixels == b->pixels)
                << " premultiplied " << a->premultiplied << b->premultiplied;
        }
    }
    EXPECT_GT(decoded, 100);
    EXPECT_LE(disagreed * 50, tried) << disagreed << " of " << tried
                                     << " damaged files taken by one reader only";
}

} // namespace
