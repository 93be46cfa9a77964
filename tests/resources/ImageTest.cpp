/*
 * Checks image decoding, PNG encoding and alpha conversion against exact bytes. Decoder input
 * comes from fixtures written directly with libpng and libtiff, so the decoders are not judged by
 * the engine's own encoder alone; encoder output is read back and compared with its source. Broken
 * files are made by patching valid ones at known header offsets, so each spoils one thing. Pixels
 * are compared exactly, save in one premultiplied round trip where rounding may cost a little.
 */
#include "engine/resources/Image.h"
#include "Fixtures.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <string>

using engine::Image;
using fixtures::Bytes;

namespace {

Bytes rgbaOf(const Image& image) {
    return image.pixels;
}

// Fills in the fields common to the PNG cases. Palette and transparency stay empty, so writePng
// emits no such chunks unless the caller adds them to the shape.
fixtures::PngShape pngShape(int w, int h, int type, int depth, bool interlaced, Bytes rows) {
    fixtures::PngShape shape;
    shape.width = w, shape.height = h, shape.colourType = type, shape.bitDepth = depth,
    shape.interlaced = interlaced;
    shape.rows = std::move(rows);
    return shape;
}

struct PngCase {
    const char* name;
    fixtures::PngShape shape;
    Bytes expected; // RGBA, top row first
};

// Small images of every colour type and depth, with the RGBA each must decode to.
std::vector<PngCase> pngCases() {
    std::vector<PngCase> cases;
    // The second pixel has alpha 0 and a colour, which must survive: straight alpha keeps the
    // colour of invisible pixels.
    cases.push_back({"rgba8",
                     pngShape(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {1, 2, 3, 4, 250, 251, 252, 0}),
                     {1, 2, 3, 4, 250, 251, 252, 0}});
    // Formats without alpha must decode as opaque, with 255 put in after each pixel.
    cases.push_back({"rgb8",
                     pngShape(2, 1, PNG_COLOR_TYPE_RGB, 8, false, {10, 20, 30, 40, 50, 60}),
                     {10, 20, 30, 255, 40, 50, 60, 255}});
    cases.push_back({"grey8",
                     pngShape(2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0, 200}),
                     {0, 0, 0, 255, 200, 200, 200, 255}});
    cases.push_back({"greyAlpha8",
                     pngShape(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {9, 128, 77, 0}),
                     {9, 9, 9, 128, 77, 77, 77, 0}});
    // 1-bit grey: 8 pixels in one byte, most significant bit first.
    cases.push_back({"grey1", pngShape(8, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0b10100000}), {}});
    // The byte 0b10100000 has its first and third bits set, so pixels 0 and 2 are white and the
    // rest black.
    for (int i = 0; i < 8; ++i) {
        std::uint8_t v = (i == 0 || i == 2) ? 255 : 0;
        cases.back().expected.insert(cases.back().expected.end(), {v, v, v, 255});
    }
    // The byte holds the samples 0, 1, 2 and 3. Two-bit values stretch to eight bits by a factor
    // of 85, giving 0, 85, 170 and 255.
    cases.push_back({"grey2",
                     pngShape(4, 1, PNG_COLOR_TYPE_GRAY, 2, false, {0b00011011}),
                     {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}});
    {
        // The indices 2, 0, 1 are out of order on purpose of the lookup: they give opaque blue,
        // fully transparent red and green at alpha 128.
        PngCase c{"palette8tRNS", pngShape(3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {2, 0, 1}), {}};
        c.shape.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
        c.shape.transparentIndices = {0, 128}; // index 2 has no entry: opaque
        c.expected = {0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 128};
        cases.push_back(c);
    }
    {
        // Two indices share a byte, the high half first: 0x10 is entry 1 then 0, and 0x20 is entry
        // 2 followed by padding, as the row has three pixels.
        PngCase c{"palette4", pngShape(3, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {0x10, 0x20}), {}};
        c.shape.palette = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        c.expected = {4, 5, 6, 255, 1, 2, 3, 255, 7, 8, 9, 255};
        cases.push_back(c);
    }
    {
        // The key must match in all three channels: the second pixel differs by one in blue and
        // stays opaque. The first turns transparent but keeps its colour.
        PngCase c{"rgb8ColourKey", pngShape(2, 1, PNG_COLOR_TYPE_RGB, 8, false, {5, 6, 7, 5, 6, 8}), {}};
        c.shape.transparentColour = {5, 6, 7};
        c.expected = {5, 6, 7, 0, 5, 6, 8, 255};
        cases.push_back(c);
    }
    {
        // Here the key is a single grey value, so the pixel of value 1 gets alpha 0 and the pixel
        // of value 0 stays opaque.
        PngCase c{"grey8ColourKey", pngShape(2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0, 1}), {}};
        c.shape.transparentColour = {1};
        c.expected = {0, 0, 0, 255, 1, 1, 1, 0};
        cases.push_back(c);
    }
    // 16-bit samples v * 257 must come back as exactly v.
    cases.push_back({"rgba16",
                     pngShape(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, false,
                              {0x12, 0x12, 0xab, 0xab, 0xff, 0xff, 0x80, 0x80}),
                     {0x12, 0xab, 0xff, 0x80}});
    // Grey is widened to three channels and cut to 8 bits: 0x4040 becomes 0x40 in red, green and
    // blue.
    cases.push_back({"grey16",
                     pngShape(2, 1, PNG_COLOR_TYPE_GRAY, 16, false, {0x40, 0x40, 0xff, 0xff}),
                     {0x40, 0x40, 0x40, 255, 255, 255, 255, 255}});
    // Interlaced, odd size so that some Adam7 passes are empty or partial.
    {
        // For 8-bit RGBA the stored rows and the decoded pixels have the same layout, so one
        // buffer is both input and expectation.
        Image source = fixtures::patternImage(7, 5);
        PngCase c{"rgba8Interlaced", pngShape(7, 5, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, source.pixels),
                  source.pixels};
        cases.push_back(c);
    }
    {
        // Five pixels take the top five bits of each row byte, and the low three are padding.
        // Index 0 has a zero alpha entry; index 1 has none and is opaque.
        PngCase c{"palette1Interlaced",
                  pngShape(5, 3, PNG_COLOR_TYPE_PALETTE, 1, true, {0b10101000, 0b01010000, 0b11111000}),
                  {}};
        c.shape.palette = {0, 0, 0, 255, 255, 255};
        c.shape.transparentIndices = {0};
        // The same rows as above, one number per pixel, so the expected RGBA does not depend on
        // any bit unpacking.
        const std::uint8_t bits[3][5] = {{1, 0, 1, 0, 1}, {0, 1, 0, 1, 0}, {1, 1, 1, 1, 1}};
        for (auto& row : bits)
            for (std::uint8_t b : row)
                c.expected.insert(c.expected.end(),
                                  b ? std::initializer_list<std::uint8_t>{255, 255, 255, 255}
                                    : std::initializer_list<std::uint8_t>{0, 0, 0, 0});
        cases.push_back(c);
    }
    return cases;
}

TEST(PngDecode, EveryColourTypeBecomesStraightRgba8) {
    for (const PngCase& c : pngCases()) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto image = engine::decodePng(fixtures::writePng(c.shape), &error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->width, c.shape.width);
        EXPECT_EQ(image->height, c.shape.height);
        // The flag matters as well as the bytes: later code uses it to decide whether colours
        // still need multiplying by alpha.
        EXPECT_FALSE(image->premultiplied);
        EXPECT_EQ(rgbaOf(*image), c.expected);
    }
}

// An opaque picture is written as RGB, any other as RGBA; both read back
// pixel for pixel. The one translucent pixel of a picture otherwise opaque
// is its last: in the last row, and for most widths past the row's last
// whole 16 bytes. A premultiplied opaque picture is written as it stands.
// A picture handed over (filtered in its own memory when opaque) gives the
// same bytes and is left empty.
TEST(PngEncode, RoundTripKeepsEveryPixelAndAlpha) {
    enum class Alpha {
        pattern,
        opaque,
        oneTranslucentAtTheEnd,
        oneTranslucentAtTheStart,
        opaquePremultiplied
    };
    // 1024 x 513 and 128 x 4096 are large enough to be scanned and filtered
    // in two halves.
    for (auto [w, h] : {std::pair{1, 1},
                        {1, 3},
                        {2, 1},
                        {2, 5},
                        {3, 2},
                        {17, 3},
                        {64, 64},
                        {640, 2},
                        {1024, 513},
                        {128, 4096}})
        for (Alpha alpha : {Alpha::pattern, Alpha::opaque, Alpha::oneTranslucentAtTheEnd,
                            Alpha::oneTranslucentAtTheStart, Alpha::opaquePremultiplied}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " case " + std::to_string(int(alpha)));
            Image source = fixtures::patternImage(w, h);
            // patternImage makes its first pixel opaque, which alone would leave the 1 x 1 picture
            // fully opaque; setting 128 makes this case translucent at every size.
            if (alpha == Alpha::pattern)
                source.pixels[3] = 128; // translucent from the first pixel on
            else
                for (std::size_t i = 3; i < source.pixels.size(); i += 4)
                    source.pixels[i] = 255;
            // The last byte of the buffer is the last pixel's alpha. 254 is the smallest step away
            // from opaque, so a check that is not exact would miss it.
            if (alpha == Alpha::oneTranslucentAtTheEnd) source.pixels.back() = 254;
            if (alpha == Alpha::oneTranslucentAtTheStart) source.pixels[3] = 254;
            // With alpha 255 a premultiplied colour equals the straight one, so the pixels can
            // still be compared with the source unchanged.
            source.premultiplied = alpha == Alpha::opaquePremultiplied;
            const bool opaque = alpha == Alpha::opaque || alpha == Alpha::opaquePremultiplied;
            std::string error;
            auto png = engine::encodePng(source, &error);
            ASSERT_TRUE(png) << error;
            // The signature takes 8 bytes and the chunk length and type 8 more, so IHDR data
            // starts at 16: width to 19, height to 23, bit depth at 24 and colour type at 25. Type
            // 2 is RGB and 6 is RGBA.
            EXPECT_EQ((*png)[25], opaque ? 2 : 6); // the header's colour type
            auto back = engine::decodeImage(*png, &error);
            ASSERT_TRUE(back) << error;
            EXPECT_EQ(back->width, w);
            EXPECT_EQ(back->height, h);
            EXPECT_EQ(back->pixels, source.pixels);

            Image handedOver = source;
            auto fromOwned = engine::encodePng(std::move(handedOver), &error);
            ASSERT_TRUE(fromOwned) << error;
            EXPECT_EQ(*fromOwned, *png);
            EXPECT_TRUE(handedOver.pixels.empty());
        }
}

TEST(PngEncode, PremultipliedRowsOpaqueOrNotAreWrittenStraightInAnyOrder) {
    // Opaque rows are written as they are, the others un-premultiplied; the
    // "up" filter must see the right row above either way. 37 and 1021
    // pixels a row leave a tail beyond whole groups of four; 1021 x 514 is
    // filtered in two halves, split between two translucent rows (256, 257).
    const bool opaqueRow[] = {true, true, false, true, false, false, true};
    // The row pattern repeats every 7 rows: 256 % 7 is 4 and 257 % 7 is 5, both translucent, as
    // the split between the halves requires.
    for (auto [w, h] : {std::pair{37, 7}, {1021, 514}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Image pre;
        pre.width = w;
        pre.height = h;
        for (int y = 0; y < pre.height; ++y)
            for (int x = 0; x < pre.width; ++x) {
                // Every fifth pixel is opaque even in translucent rows, so both kinds meet within
                // a row. Other alphas run from 45 to 235: x = 1 gives 45, and x = 41 wraps back to
                // 45.
                const auto a =
                    static_cast<std::uint8_t>(opaqueRow[y % 7] || x % 5 == 0 ? 255 : 40 + 5 * x % 200);
                // Scaling by a / 255 keeps each colour at or below its alpha, as premultiplied
                // data must be.
                for (int c = 0; c < 3; ++c)
                    pre.pixels.push_back(
                        static_cast<std::uint8_t>((x * 7 + y * 31 + c * 50) % 256 * a / 255));
                pre.pixels.push_back(a);
            }
        pre.premultiplied = true;
        // The expectation comes from the engine's own conversion, so the encoder must agree with
        // unpremultiplyAlpha to the last bit.
        Image expected = pre;
        engine::unpremultiplyAlpha(expected);
        auto png = engine::encodePng(pre);
        ASSERT_TRUE(png);
        auto back = engine::decodePng(*png);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->pixels == expected.pixels);
    }
}

TEST(PngEncode, PremultipliedImageIsWrittenStraight) {
    Image straight;
    straight.width = 4;
    straight.height = 1;
    // Four pixels with alpha 255, 128, 0 and 51: unchanged, rounded, colour lost, and one that
    // divides evenly, as 10 * 51 / 255 is 2.
    straight.pixels = {200, 100, 50, 255, 200, 100, 50, 128, 255, 255, 255, 0, 10, 20, 30, 51};
    Image pre = straight;
    engine::premultiplyAlpha(pre);
    // Byte 4 is the second pixel's red; 200 * 128 / 255 is about 100.4.
    EXPECT_EQ(pre.pixels[4], 100); // 200 * 128 / 255 rounded
    auto png = engine::encodePng(pre);
    ASSERT_TRUE(png);
    auto back = engine::decodePng(*png);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->premultiplied);
    // Colours were rounded once when multiplied and again when divided, so they may come back
    // slightly off; hence the tolerance of 2.
    for (int i = 0; i < 16; ++i) {
        // Bytes 8 to 10 are skipped, while byte 11, the zero alpha itself, is still checked.
        if (i / 4 == 2 && i % 4 < 3) continue; // colour under zero alpha is lost
        EXPECT_NEAR(back->pixels[i], straight.pixels[i], 2) << "byte " << i;
    }
}

TEST(PngEncode, RejectsEmptyOrInconsistentImages) {
    Image none;
    EXPECT_FALSE(engine::encodePng(none));
    Image shortPixels;
    shortPixels.width = 2;
    shortPixels.height = 2;
    // A 2 x 2 picture needs 16 bytes and has 4, so the encoder must compare the buffer with the
    // dimensions before reading rows.
    shortPixels.pixels.resize(4);
    std::string error;
    EXPECT_FALSE(engine::encodePng(shortPixels, &error));
    EXPECT_FALSE(error.empty());
}

TEST(Premultiply, ExactRoundingAndInverse) {
    // Every (colour, alpha) pair: premultiply matches round(c * a / 255), and
    // un-premultiplying returns a colour that premultiplies to the same value.
    Image all;
    all.width = 256;
    all.height = 256;
    all.pixels.resize(256 * 256 * 4);
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
            // The row number is the alpha and the column the colour, so the 256 x 256 picture
            // holds each pair once.
            std::uint8_t* p = all.row(a) + c * 4;
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(c);
            p[3] = static_cast<std::uint8_t>(a);
        }
    Image pre = all;
    engine::premultiplyAlpha(pre);
    EXPECT_TRUE(pre.premultiplied);
    Image again = pre;
    engine::premultiplyAlpha(again); // already premultiplied: unchanged
    EXPECT_EQ(again.pixels, pre.pixels);
    Image back = pre;
    engine::unpremultiplyAlpha(back);
    EXPECT_FALSE(back.premultiplied);
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
            // Rounds in whole numbers: adding 255 before dividing by 510 adds one half to c * a /
            // 255. For 200 and 128, 51455 / 510 gives 100. The divisor 255 is odd, so exact halves
            // do not occur.
            int expected = (c * a * 2 + 255) / 510;
            ASSERT_EQ(pre.row(a)[c * 4], expected) << "c=" << c << " a=" << a;
            // The recovered colour need not equal c, because low alphas merge many colours: at
            // alpha 1, 128 to 255 all become 1. So it is multiplied again and that result
            // compared.
            Image one;
            one.width = one.height = 1;
            one.pixels = {back.row(a)[c * 4], 0, 0, static_cast<std::uint8_t>(a)};
            engine::premultiplyAlpha(one);
            ASSERT_EQ(one.pixels[0], expected) << "c=" << c << " a=" << a;
        }
    // The same pairs with alpha changing from pixel to pixel along each row
    // (and rows of 255 pixels, so rows end part way through a group).
    Image mixed;
    mixed.width = 255;
    mixed.height = 257;
    for (int i = 0; i < 255 * 257; ++i) {
        // The index is split into colour and alpha: i = 513 gives colour 2, alpha 1. Alpha thus
        // changes at each step, and 65535 pixels cover every pair but (255, 255).
        const auto c = static_cast<std::uint8_t>(i / 256), a = static_cast<std::uint8_t>(i % 256);
        // Green holds the inverted colour, so a mix-up between neighbouring channels shows in the
        // checks below.
        mixed.pixels.insert(mixed.pixels.end(), {c, static_cast<std::uint8_t>(255 - c), c, a});
    }
    engine::premultiplyAlpha(mixed);
    for (int i = 0; i < 255 * 257; ++i) {
        const int c = i / 256, a = i % 256;
        const std::uint8_t* p = mixed.pixels.data() + i * 4;
        ASSERT_EQ(p[0], (c * a * 2 + 255) / 510) << "c=" << c << " a=" << a;
        ASSERT_EQ(p[1], ((255 - c) * a * 2 + 255) / 510) << "c=" << 255 - c << " a=" << a;
        ASSERT_EQ(p[3], a);
    }
}

TEST(PngDecode, CorruptInputFailsWithAReason) {
    const Bytes good = *engine::encodePng(fixtures::patternImage(16, 16));
    // Each case changes its own copy, so damage does not carry over to the next.
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    // IHDR claiming 100000 x 100000 with a correct CRC.
    Bytes huge = fixtures::writePng(pngShape(1, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0}));
    // PNG stores its numbers with the highest byte first, so the shift goes 24, 16, 8, 0.
    auto put32 = [](Bytes& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put32(huge, 16, 100000);
    put32(huge, 20, 100000);
    // The checksum covers the chunk type and its 13 data bytes, 17 in all from offset 12, and is
    // stored right behind them at 29. Without this update the file could be refused for its
    // checksum before the dimensions are looked at.
    put32(huge, 29, static_cast<std::uint32_t>(crc32(0, huge.data() + 12, 17)));
    Bytes cgbi = good;
    // A chunk placed right after the 8-byte signature, ahead of IHDR: a length of 4, the type,
    // four data bytes and a zero checksum.
    cgbi.insert(cgbi.begin() + 8, {0, 0, 0, 4, 'C', 'g', 'B', 'I', 0x50, 0, 0x20, 6, 0, 0, 0, 0});

    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"signature only", Bytes(good.begin(), good.begin() + 8)},
        {"truncated in IHDR", Bytes(good.begin(), good.begin() + 20)},
        {"truncated in IDAT", Bytes(good.begin(), good.begin() + good.size() / 2)},
        {"IHDR CRC broken", with([](Bytes& b) { b[29] ^= 0xff; })},
        {"width zero", with([](Bytes& b) { b[16] = b[17] = b[18] = b[19] = 0; })},
        {"bad signature", with([](Bytes& b) { b[1] = 'Q'; })},
        {"IDAT data scrambled", with([](Bytes& b) {
             // Signature and IHDR take 33 bytes and the next chunk's length and type 8 more, so 41
             // is the first byte of that chunk's data. The last 20 bytes, which include the
             // 12-byte IEND chunk, stay intact.
             for (std::size_t i = 41; i < b.size() - 20; i += 3)
                 b[i] ^= 0x5a;
         })},
        {"huge dimensions", huge},
        {"CgBI", cgbi},
        {"text", fixtures::bytesOf("hello, this is not a picture at all")},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(engine::decodePng(bytes, &error));
        EXPECT_FALSE(error.empty());
        // The general decoder must refuse the same bytes, here without an error string, which
        // callers may leave out.
        EXPECT_FALSE(engine::decodeImage(bytes));
    }
    std::string error;
    (void)engine::decodePng(cgbi, &error);
    // The message must name this variant, so that a user can tell it from a damaged file.
    EXPECT_NE(error.find("CgBI"), std::string::npos) << error;
}

TEST(TiffDecode, AcceptedLayouts) {
    // Seven rows do not divide by 2 or 3, so both strip layouts below end in a strip of a single
    // row.
    Image source = fixtures::patternImage(9, 7);
    struct Case {
        const char* name;
        fixtures::TiffSpec shape;
    };
    const Case cases[] = {
        {"big-endian RGBA straight", {true, 4, 8, false, COMPRESSION_NONE, 0}},
        {"little-endian RGBA straight", {false, 4, 8, false, COMPRESSION_NONE, 0}},
        {"associated alpha, strips of 2 rows", {true, 4, 8, true, COMPRESSION_NONE, 2}},
        {"RGB without alpha, strips of 3 rows", {false, 3, 8, false, COMPRESSION_NONE, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto image = engine::decodeImage(fixtures::writeTiff(source, c.shape), &error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(image->width, 9);
        EXPECT_EQ(image->height, 7);
        // The alpha kind is passed on through the flag and the bytes are left as stored, which is
        // why one expectation serves both kinds.
        EXPECT_EQ(image->premultiplied, c.shape.associatedAlpha);
        Bytes expected = source.pixels;
        // The fixture dropped alpha for three samples, so the decoder must supply 255.
        if (c.shape.samples == 3)
            for (std::size_t i = 3; i < expected.size(); i += 4)
                expected[i] = 255;
        EXPECT_EQ(image->pixels, expected);
    }
}

// Points the first strip of a big-endian one-strip TIFF elsewhere.
Bytes withStripOffset(Bytes tiff, std::uint32_t offset) {
    // Reads n bytes with the highest first, which is why the input has to be big-endian.
    auto get = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | tiff[at + i];
        return v;
    };
    // Bytes 4 to 7 of the header hold the directory's offset. The directory starts with a 2-byte
    // entry count.
    const std::uint32_t ifd = get(4, 4);
    for (std::uint32_t i = 0, count = get(ifd, 2); i < count; ++i) {
        // Entries follow the count at 12 bytes each: tag, type, number of values, then the value
        // at offset 8.
        const std::size_t entry = ifd + 2 + 12 * i;
        if (get(entry, 2) != TIFFTAG_STRIPOFFSETS) continue;
        // With one strip the offset itself sits in the entry; with several, the field would point
        // to a list and this would redirect the list instead.
        for (int k = 0; k < 4; ++k)
            tiff[entry + 8 + k] = static_cast<std::uint8_t>(offset >> (24 - 8 * k));
        return tiff;
    }
    // Reached when no entry matched: the test is marked as failed, since an unchanged file would
    // prove nothing.
    ADD_FAILURE() << "no strip offsets tag";
    return tiff;
}

TEST(TiffDecode, RefusedOrBrokenInputFailsCleanly) {
    Image source = fixtures::patternImage(8, 8);
    // The default layout is big-endian with a single strip, as withStripOffset needs.
    const Bytes good = fixtures::writeTiff(source);
    // The pixels take 8 * 8 * 4 = 256 bytes, so the file cut at 100 lacks part of them, and a
    // strip starting 16 bytes before the end runs 240 bytes short. The compressed and 16-bit files
    // are well formed but of kinds the decoder must refuse.
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"header only", Bytes(good.begin(), good.begin() + 8)},
        {"truncated before the directory", Bytes(good.begin(), good.begin() + 100)},
        {"strip offset past the end", withStripOffset(good, 0x7fff0000)},
        {"strip cut short by the end of the file", withStripOffset(good, static_cast<std::uint32_t>(good.size() - 16))},
        {"LZW compressed", fixtures::writeTiff(source, {true, 4, 8, false, COMPRESSION_LZW, 0})},
        {"deflate compressed",
         fixtures::writeTiff(source, {true, 4, 8, false, COMPRESSION_ADOBE_DEFLATE, 0})},
        {"16 bits per sample", fixtures::writeTiff(source, {true, 4, 16, false, COMPRESSION_NONE, 0})},
        {"directory offset past the end",
         [&] {
             Bytes b = good;
             // Sets the two high bytes of the directory offset, which puts it about 2 GB into a
             // file of a few hundred bytes.
             b[4] = b[5] = 0x7f;
             return b;
         }()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(engine::decodeTiff(bytes, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(DecodeImage, NamesUnsupportedFormats) {
    // The first bytes decide: the JPEG and GIF beginnings must be named in the error although they
    // cannot be decoded, while "BM" is reported as unknown.
    const std::pair<Bytes, const char*> cases[] = {
        {{0xff, 0xd8, 0xff, 0xe0, 0, 0x10}, "JPEG"},
        {fixtures::bytesOf("GIF89a...."), "GIF"},
        {fixtures::bytesOf("BM......"), "unknown"},
    };
    for (const auto& [bytes, word] : cases) {
        std::string error;
        EXPECT_FALSE(engine::decodeImage(bytes, &error));
        EXPECT_NE(error.find(word), std::string::npos) << error;
    }
}

} // namespace
