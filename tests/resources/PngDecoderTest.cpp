// The engine's PNG decoder beside the libpng reader it replaced: identical
// pixels on every colour type, depth, interlacing and transparency key, and
// the bounds that keep hostile files from costing memory.
#include "Fixtures.h"
#include "engine/resources/Image.h"
#include "tests/support/LibpngReference.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <string>

using engine::Image;
using fixtures::Bytes;

// Bytes requested from operator new while counting is on: the decoder's
// allocations all go through it. The replacements pair malloc with free,
// which the compiler cannot tell once it inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
// Off except around the measured call, so allocations by gtest and libpng are not added. Both
// variables are constant-initialised, which matters because operator new can run before other
// globals are constructed.
std::atomic<bool> g_counting{false};
// A running total of bytes asked for. Frees are not subtracted, so it is never below the peak in
// use.
std::atomic<std::size_t> g_requested{0};
} // namespace

// Replaces the global operator new for the whole test program, not just for this file. A size of 0
// is raised to 1 because malloc(0) may return null, while operator new has to return a valid
// pointer or throw.
void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_requested += size;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted once.
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
// Must use free, since the memory comes from malloc above. The other three forms have to agree
// with it.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The compiler may call this sized form when it knows the object's size; free has no need of it.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Writes big-endian, as PNG stores its integers: 4000 becomes 00 00 0F A0. The buffer must already
// reach at + 4 bytes, because nothing is grown here.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// A chunk with its length and CRC.
Bytes chunk(const char* type, const Bytes& body) {
    // The first eight bytes are the length and the four-letter type. The length counts the body
    // alone, so an empty chunk is 12 bytes in all.
    Bytes out(8);
    put32(out, 0, static_cast<std::uint32_t>(body.size()));
    std::copy(type, type + 4, out.begin() + 4);
    out.insert(out.end(), body.begin(), body.end());
    // zlib's crc32 answers 0 for a null buffer, so an empty body adds nothing.
    uLong crc = crc32(0, out.data() + 4, 4);
    // The CRC runs over type and body but not over the length, so it starts at offset 4 and
    // carries on through the body.
    if (!body.empty()) crc = crc32(crc, body.data(), static_cast<uInt>(body.size()));
    out.resize(out.size() + 4);
    put32(out, out.size() - 4, static_cast<std::uint32_t>(crc));
    return out;
}

// Returns 33 bytes: the 8-byte signature and a 13-byte header body with 12 bytes around it. The
// last three header bytes, for compression, filter and interlacing, stay 0, which means not
// interlaced.
Bytes signatureAndHeader(std::uint32_t w, std::uint32_t h, int depth, int colour) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr(13);
    put32(ihdr, 0, w);
    put32(ihdr, 4, h);
    ihdr[8] = static_cast<std::uint8_t>(depth);
    ihdr[9] = static_cast<std::uint8_t>(colour);
    const Bytes c = chunk("IHDR", ihdr);
    png.insert(png.end(), c.begin(), c.end());
    return png;
}

// The two arguments must be different buffers, since a vector cannot insert a range of itself.
void append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// With Either the two decoders need only agree with each other; the other two values also fix
// which verdict they must reach.
enum class Outcome { Decodes, Fails, Either };

// Decodes the same bytes with both decoders and compares verdict, size and pixels.
void expectSameAsLibpng(const Bytes& png, const std::string& what, Outcome outcome = Outcome::Decodes) {
    SCOPED_TRACE(what);
    std::string oursWhy, theirsWhy;
    const auto ours = engine::decodePng(png, &oursWhy);
    const auto theirs = reference::decodePngWithLibpng(png, &theirsWhy);
    // Has to be an ASSERT: once the verdicts agree, a picture from one decoder means there is one
    // from the other, and both can be dereferenced below.
    ASSERT_EQ(ours.has_value(), theirs.has_value()) << "ours: " << oursWhy << " / libpng: " << theirsWhy;
    if (outcome != Outcome::Either) {
        EXPECT_EQ(ours.has_value(), outcome == Outcome::Decodes) << oursWhy;
    }
    if (!ours) {
        EXPECT_FALSE(oursWhy.empty());
    }
    if (!ours) return;
    EXPECT_EQ(ours->width, theirs->width);
    EXPECT_EQ(ours->height, theirs->height);
    EXPECT_FALSE(ours->premultiplied);
    // Compares inside EXPECT_TRUE, so a mismatch does not print pixel values.
    EXPECT_TRUE(ours->pixels == theirs->pixels);
}

// Random samples for every colour type and depth, with and without
// interlacing and transparency; libpng's writer picks its filters per row,
// so all five filters occur.
TEST(PngDecoder, SamePixelsAsLibpngOnEveryLayout) {
    struct Layout {
        int colour, depth;
    };
    // These are the fifteen pairs of colour type and bit depth that the PNG format allows.
    const Layout layouts[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                              {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    // A 1x1 picture leaves most interlacing passes empty, and widths such as 9 and 37 leave a
    // partly used last byte at low depths.
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {9, 9}, {37, 19}, {64, 5}};
    std::mt19937 random(7);
    for (const Layout& l : layouts)
        for (auto [w, h] : sizes)
            for (int variant = 0; variant < 4; ++variant) {
                // The two low bits of variant give the four combinations. Types 4 and 6 carry an
                // alpha channel already, so keyed sets nothing for them.
                const bool interlaced = variant & 1, keyed = variant & 2;
                fixtures::PngShape shape;
                shape.width = w, shape.height = h, shape.colourType = l.colour, shape.bitDepth = l.depth;
                shape.interlaced = interlaced;
                const int channels = l.colour == 2 ? 3 : l.colour == 4 ? 2 : l.colour == 6 ? 4 : 1;
                // Rounds up to whole bytes: 9 pixels of 1 bit need (9 + 7) / 8 = 2 bytes.
                const std::size_t rowBytes = (std::size_t(w) * channels * l.depth + 7) / 8;
                // Smooth rows with noise, so that every filter has something to do.
                shape.rows.resize(rowBytes * h);
                for (std::size_t i = 0; i < shape.rows.size(); ++i)
                    shape.rows[i] =
                        static_cast<std::uint8_t>((i * 7 / 3) + (random() % 5 == 0 ? random() : 0));
                if (l.colour == 3) {
                    // Fewer entries than the depth can name: indices past the end occur.
                    const int entries = std::max(1, (1 << l.depth) - 1);
                    // At depth 2 there are 3 entries, so index 3 has no colour and both decoders
                    // must treat it alike.
                    for (int i = 0; i < entries * 3; ++i)
                        shape.palette.push_back(static_cast<std::uint8_t>(random()));
                    // At most five entries get an alpha value, 0, 60, 120, 180 and 240, so longer
                    // palettes have entries without one.
                    if (keyed)
                        for (int i = 0; i < std::min(entries, 5); ++i)
                            shape.transparentIndices.push_back(static_cast<std::uint8_t>(i * 60));
                }
                if (keyed && (l.colour == 0 || l.colour == 2)) {
                    // The key is a sample that occurs: the first pixel's.
                    const int mask = l.depth == 16 ? 0xffff : (1 << l.depth) - 1;
                    for (int c = 0; c < channels; ++c) {
                        // Reads the first pixel in the file's own layout. Two bytes are joined at
                        // depth 16, and below 8 bits the pixel is in the top bits: at depth 2 the
                        // byte 10110000 gives 2.
                        int v = l.depth == 16  ? shape.rows[c * 2] << 8 | shape.rows[c * 2 + 1]
                                : l.depth == 8 ? shape.rows[c]
                                               : shape.rows[0] >> (8 - l.depth);
                        shape.transparentColour.push_back(static_cast<std::uint16_t>(v & mask));
                    }
                }
                expectSameAsLibpng(fixtures::writePng(shape),
                                   "colour " + std::to_string(l.colour) + " depth " +
                                       std::to_string(l.depth) + " " + std::to_string(w) + "x" +
                                       std::to_string(h) + " variant " + std::to_string(variant));
            }
}

TEST(PngDecoder, SamePixelsAsLibpngOnTheFuzzCorpus) {
    const std::filesystem::path corpus = std::filesystem::path(SALON_SOURCE_DIR) / "fuzz/corpus/png";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The files may be whole or damaged, so no verdict is fixed in advance.
        expectSameAsLibpng(bytes, entry.path().filename().string(), Outcome::Either);
        ++files;
    }
    // An empty folder would otherwise pass without comparing anything.
    EXPECT_GT(files, 0);
}

// Files that are odd but whole decode as libpng decodes them; files that are
// broken fail with a reason, as they did with libpng.
TEST(PngDecoder, OddAndBrokenFilesAsLibpng) {
    // One good file is cut into its chunks, and the cases put them together again with one thing
    // changed at a time.
    const Bytes good = *engine::encodePng(fixtures::patternImage(16, 16));
    const std::size_t idat = 33; // encodePng writes IHDR, then one IDAT
    ASSERT_EQ(std::string(good.begin() + idat + 4, good.begin() + idat + 8), "IDAT");
    // Reads just the low two bytes of the length, which is enough while the data stays under 65536
    // bytes. The picture has only 16 * 65 = 1040 bytes before compression.
    const std::size_t idatLength = (std::size_t(good[idat + 2]) << 8) | good[idat + 3];
    const Bytes ihdrOnly(good.begin(), good.begin() + idat);
    // The 12 covers length, type and CRC; body below is the same chunk without them.
    const Bytes idatChunk(good.begin() + idat, good.begin() + idat + 12 + idatLength);
    const Bytes iend(good.begin() + idat + 12 + idatLength, good.end());
    const Bytes body(idatChunk.begin() + 8, idatChunk.end() - 4);
    auto build = [&](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts)
            append(out, p);
        return out;
    };
    const Bytes half1(body.begin(), body.begin() + body.size() / 2),
        half2(body.begin() + body.size() / 2, body.end());
    Bytes badAncillaryCrc = chunk("tEXt", fixtures::bytesOf("Comment\0hi"));
    badAncillaryCrc.back() ^= 1;
    Bytes flippedIdatCrc = idatChunk;
    flippedIdatCrc.back() ^= 1;
    // The last byte belongs to the zlib stream's Adler-32 checksum, so the pixels inflate
    // correctly and the checksum alone is wrong. The chunk's CRC is computed afresh further down
    // and does match.
    Bytes wrongAdler = body;
    wrongAdler.back() ^= 1;
    // Cutting 40 bytes takes away the 4-byte checksum and the end of the compressed data as well.
    Bytes shortData(body.begin(), body.end() - 40);
    // A whole stream that holds only the first half of the rows.
    Bytes rows(16 * (16 * 4 + 1));
    // uncompress takes the buffer's capacity here and writes back the size it produced.
    uLongf rowsSize = static_cast<uLongf>(rows.size());
    ASSERT_EQ(uncompress(rows.data(), &rowsSize, body.data(), static_cast<uLong>(body.size())), Z_OK);
    // Half of 1040 bytes is 520, exactly 8 rows with their filter bytes. The stream is complete
    // and its checksum right, so the shortage shows only when rows are counted.
    const Bytes halfRows = fixtures::zlibCompress(Bytes(rows.begin(), rows.begin() + rows.size() / 2));

    struct Case {
        const char* name;
        Bytes bytes;
        Outcome outcome;
    };
    // In PNG a lower-case first letter marks a chunk as ancillary, so a damaged tEXt can be
    // skipped, while the unknown ABCD is critical and must stop the decoder.
    const Case cases[] = {
        {"image data split over three IDAT chunks",
         build({ihdrOnly, chunk("IDAT", half1), chunk("IDAT", {}), chunk("IDAT", half2), iend}),
         Outcome::Decodes},
        {"text chunks before and after the data",
         build({ihdrOnly, chunk("tEXt", fixtures::bytesOf("Title\0x")), idatChunk,
                chunk("zTXt", fixtures::bytesOf("junk")), iend}),
         Outcome::Decodes},
        {"ancillary chunk with a bad CRC", build({ihdrOnly, badAncillaryCrc, idatChunk, iend}),
         Outcome::Decodes},
        {"IDAT with a bad CRC", build({ihdrOnly, flippedIdatCrc, iend}), Outcome::Fails},
        {"unknown critical chunk", build({ihdrOnly, chunk("ABCD", {1, 2}), idatChunk, iend}), Outcome::Fails},
        {"no IEND", build({ihdrOnly, idatChunk}), Outcome::Fails},
        {"no IDAT", build({ihdrOnly, iend}), Outcome::Fails},
        {"image data short", build({ihdrOnly, chunk("IDAT", shortData), iend}), Outcome::Fails},
        {"image data ending early", build({ihdrOnly, chunk("IDAT", halfRows), iend}), Outcome::Fails},
        {"first chunk not IHDR", build({Bytes(good.begin(), good.begin() + 8), idatChunk, iend}),
         Outcome::Fails},
    };
    for (const Case& c : cases)
        expectSameAsLibpng(c.bytes, c.name, c.outcome);
    std::string why;
    // The wrong checksum is tried on the engine's decoder alone, without a comparison.
    EXPECT_FALSE(engine::decodePng(build({ihdrOnly, chunk("IDAT", wrongAdler), iend}), &why));
    EXPECT_NE(why.find("corrupt"), std::string::npos) << why;
}

// Sets the total to zero before counting starts and stops counting before the first EXPECT, so
// that gtest's own allocations stay out. The text written to why is counted with the rest.
void expectRefusedWithUnderOneMiB(const Bytes& png, std::string& why) {
    g_requested = 0;
    g_counting = true;
    const bool decoded = engine::decodePng(png, &why).has_value();
    g_counting = false;
    EXPECT_FALSE(decoded);
    EXPECT_LT(g_requested.load(), std::size_t{1} << 20);
}

TEST(PngDecoder, HugeChunkClaimIsRefusedWithoutAllocating) {
    // 44 bytes: signature, IHDR, and a text chunk that claims 2 GB.
    Bytes png = signatureAndHeader(1, 1, 8, 6);
    // The length field says 0x7ffffff0, or 2,147,483,632 bytes, but three bytes of body follow.
    // The claim has to be checked against what is left of the input before a buffer is sized from
    // it.
    Bytes text = {0x7f, 0xff, 0xff, 0xf0, 't', 'E', 'X', 't', 'a', 'b', 'c'};
    append(png, text);
    ASSERT_EQ(png.size(), 44u);
    std::string why;
    expectRefusedWithUnderOneMiB(png, why);
    EXPECT_NE(why.find("truncated"), std::string::npos) << why;
}

TEST(PngDecoder, HeaderPromisingMoreThanTheDataHoldsIsRefusedBeforeAllocating) {
    // 4096 x 4096 of 16-bit RGBA from a dozen bytes of image data.
    Bytes png = signatureAndHeader(4096, 4096, 16, 6);
    // The header asks for 4096 * 4096 * 8 bytes, which is 128 MiB, from nine bytes of data. The
    // chunks themselves are well formed, so the refusal has to come from weighing the data against
    // the size promised.
    append(png, chunk("IDAT", {0x78, 0x9c, 0x63, 0, 0, 0, 1, 0, 1}));
    append(png, chunk("IEND", {}));
    std::string why;
    expectRefusedWithUnderOneMiB(png, why);
    EXPECT_NE(why.find("not enough image data"), std::string::npos) << why;
}

TEST(PngDecoder, PicturesLargerThanTheGameNeedsAreRefusedByName) {
    // The limit is on each side and not on the area: 5000 x 8 is just 40,000 pixels and is still
    // refused.
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{4097, 1}, {1, 4097}, {5000, 8}};
    for (auto [w, h] : sizes) {
        // There is no IDAT chunk, so the size has to be refused before missing image data is
        // reported.
        Bytes png = signatureAndHeader(w, h, 8, 0);
        append(png, chunk("IEND", {}));
        std::string why;
        EXPECT_FALSE(engine::decodePng(png, &why));
        EXPECT_NE(why.find(std::to_string(w) + " x " + std::to_string(h)), std::string::npos) << why;
        EXPECT_NE(why.find("4096 x 4096"), std::string::npos) << why;
    }
    // The largest accepted side, as a row of grey pixels.
    fixtures::PngShape widest;
    widest.width = engine::kMaxPictureSide, widest.height = 1, widest.colourType = PNG_COLOR_TYPE_GRAY;
    // One byte per pixel at this grey depth, so the single row is as long as the picture is wide.
    widest.rows.assign(engine::kMaxPictureSide, 9);
    expectSameAsLibpng(fixtures::writePng(widest), "widest accepted");
}

} // namespace
