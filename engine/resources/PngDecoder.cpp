// PNG reading: one walk over the chunks, the image data inflated in one call
// (engine/resources/Zlib.h) into a buffer of exactly the size the header
// implies, then each row unfiltered and widened to 8-bit RGBA.
//
// Every chunk is bounded by the bytes actually left in the file before
// anything is read or allocated, text and other ancillary chunks are skipped
// unread, and the only allocations are the output picture and, for images
// that are not already 8-bit RGBA, one buffer of inflated rows.
#include "engine/resources/Image.h"
#include "engine/resources/PngFilters.h"
#include "engine/resources/Zlib.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace engine {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// A chunk length has 31 bits; anything above is malformed.
constexpr std::uint32_t kMaxChunkLength = 0x7fffffffu;

// Each byte is widened before it is shifted, since a byte promoted to a signed int could overflow
// at the shift by 24. The bytes 0, 0, 1, 44 give 300. The caller must have checked that four bytes
// are there.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Packs a four-letter chunk name in the same order as be32() reads one from the file, so the two
// compare as plain integers. Being constexpr, it can also serve as a case label in run(). The
// array size of 5 admits four letters and the terminator.
constexpr std::uint32_t tag(const char (&s)[5]) {
    return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
           (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

// The IHDR fields, and the row geometry derived from them. The derived sizes mean something only
// once readHeader() has accepted the colour type and depth, because channels() answers 1 for
// anything it does not know.
struct Header {
    std::uint32_t width = 0, height = 0;
    int depth = 0;
    int colour = 0; // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    bool interlaced = false;

    [[nodiscard]] int channels() const {
        switch (colour) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
        }
    }
    [[nodiscard]] int bitsPerPixel() const { return channels() * depth; }
    // Bytes from one pixel to the next for filtering (at least 1).
    [[nodiscard]] int filterStride() const { return std::max(1, bitsPerPixel() / 8); }
    // Rounds up to whole bytes, as each row starts on a byte boundary: 10 pixels of 1 bit take (10
    // + 7) / 8 = 2 bytes. `pixels` is a parameter because an interlaced pass has shorter rows than
    // the picture. The filter byte is not counted.
    [[nodiscard]] std::size_t rowBytes(std::uint32_t pixels) const {
        return (std::size_t{pixels} * static_cast<std::size_t>(bitsPerPixel()) + 7) / 8;
    }
};

// widenRow() relies on this check: it treats any depth other than 8 in colour types 2, 4 and 6 as
// 16 bits, and in type 3 as a packed depth below 8.
bool validDepth(int colour, int depth) {
    switch (colour) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// The Adam7 passes: first column and row, then the step between pixels.
struct Pass {
    std::uint32_t x0, y0, dx, dy;
};
// In an 8 by 8 block the passes hold 1, 1, 2, 4, 8, 16 and 32 pixels, 64 in all, so together they
// fill each pixel exactly once.
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Counts the pixels of one pass along one axis, rounding up so that a last partial step still
// counts: size 5, start 0, step 2 gives (5 + 1) / 2 = 3, for positions 0, 2 and 4. The comparison
// comes first because size - start would wrap around when the pass begins beyond a small picture.
std::uint32_t passExtent(std::uint32_t size, std::uint32_t start, std::uint32_t step) {
    return size > start ? (size - start + step - 1) / step : 0;
}

// Transparency and palette as the rows are widened.
struct Colours {
    // Fills the whole table, so that an index with no PLTE entry still reads a defined colour. An
    // 8-bit index cannot exceed 255, so lookups need no bounds check. Entries are copied as bytes
    // to keep the RGBA order on any byte order of the machine.
    Colours() {
        const std::uint8_t opaqueBlack[4] = {0, 0, 0, 255};
        for (auto& entry : palette)
            std::memcpy(&entry, opaqueBlack, 4);
    }
    std::array<std::uint32_t, 256> palette; // RGBA in memory order; indices past the palette are opaque black
    bool hasKey = false;                    // tRNS colour key of grey or RGB images
    // Kept at the full 16 bits as stored in tRNS; widenRow() cuts it down to the sample depth.
    // Grey images use key[0] alone.
    std::uint16_t key[3] = {};
};

// 16-bit sample to 8 bits, rounded to nearest (v * 255 / 65535).
inline std::uint8_t scale16(std::uint8_t hi, std::uint8_t lo) {
    // The shifted term is a correction of -1, 0 or 1 to the high byte. For 0x12ff it is (255 - 18
    // + 128) * 65535 >> 24 = 1, giving 19, where the exact value is 18.92. For 0xff00 it is -1,
    // giving 254.
    const int high = hi;
    return static_cast<std::uint8_t>(high + ((((int)lo - high + 128) * 65535) >> 24));
}

void store(std::uint8_t* out, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    out[0] = r, out[1] = g, out[2] = b, out[3] = a;
}

// Widens one unfiltered row of `width` pixels to RGBA.
void widenRow(const Header& h, const Colours& c, const std::uint8_t* in, std::uint8_t* out,
              std::uint32_t width) {
    switch (h.colour) {
    case 6:
        if (h.depth == 8) {
            std::memcpy(out, in, std::size_t{width} * 4);
        } else {
            for (std::uint32_t x = 0; x < width; ++x, in += 8, out += 4)
                store(out, scale16(in[0], in[1]), scale16(in[2], in[3]), scale16(in[4], in[5]),
                      scale16(in[6], in[7]));
        }
        return;
    case 2:
        if (h.depth == 8) {
            // For 8-bit samples only the low byte of each key value counts, so the key is narrowed
            // once, outside the loop.
            const std::uint8_t kr = c.key[0] & 0xff, kg = c.key[1] & 0xff, kb = c.key[2] & 0xff;
            for (std::uint32_t x = 0; x < width; ++x, in += 3, out += 4) {
                const bool clear = c.hasKey && in[0] == kr && in[1] == kg && in[2] == kb;
                store(out, in[0], in[1], in[2], clear ? 0 : 255);
            }
        } else {
            for (std::uint32_t x = 0; x < width; ++x, in += 6, out += 4) {
                // The key is compared with the full 16-bit samples, before scaling. Different
                // 16-bit colours can round to the same 8-bit one, and comparing afterwards would
                // make neighbours of the key colour transparent too.
                const bool clear = c.hasKey && (in[0] << 8 | in[1]) == c.key[0] &&
                                   (in[2] << 8 | in[3]) == c.key[1] && (in[4] << 8 | in[5]) == c.key[2];
                store(out, scale16(in[0], in[1]), scale16(in[2], in[3]), scale16(in[4], in[5]),
                      clear ? 0 : 255);
            }
        }
        return;
    case 4:
        if (h.depth == 8) {
            for (std::uint32_t x = 0; x < width; ++x, in += 2, out += 4)
                store(out, in[0], in[0], in[0], in[1]);
        } else {
            for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
                const std::uint8_t v = scale16(in[0], in[1]);
                store(out, v, v, v, scale16(in[2], in[3]));
            }
        }
        return;
    case 0:
        if (h.depth == 16) {
            for (std::uint32_t x = 0; x < width; ++x, in += 2, out += 4) {
                const bool clear = c.hasKey && (in[0] << 8 | in[1]) == c.key[0];
                const std::uint8_t v = scale16(in[0], in[1]);
                store(out, v, v, v, clear ? 0 : 255);
            }
        } else {
            // 1, 2, 4 or 8 bits, most significant first; widened by replication.
            const int depth = h.depth;
            const unsigned mask = (1u << depth) - 1;
            // The division is exact for each depth allowed here: 255, 85, 17 and 1 for 1, 2, 4 and
            // 8 bits. The largest sample therefore becomes 255; a 2-bit sample of 2 becomes 170.
            const unsigned scale = 255 / mask;
            const unsigned key = c.key[0] & mask;
            for (std::uint32_t x = 0; x < width; ++x, out += 4) {
                const std::size_t bit = std::size_t{x} * depth;
                // With 2 bits per pixel, pixel 5 starts at bit 10: byte 1, shifted right by 8 - 2
                // - 2 = 4. A sample never straddles two bytes, because these depths divide 8.
                const unsigned v = (in[bit >> 3] >> (8 - depth - (bit & 7))) & mask;
                const auto grey = static_cast<std::uint8_t>(v * scale);
                store(out, grey, grey, grey, c.hasKey && v == key ? 0 : 255);
            }
        }
        return;
    case 3: {
        if (h.depth == 8) {
            // Alpha needs no separate step for palette images: readTransparency() has already
            // written it into the entries.
            for (std::uint32_t x = 0; x < width; ++x, out += 4)
                std::memcpy(out, &c.palette[in[x]], 4);
        } else {
            const int depth = h.depth;
            const unsigned mask = (1u << depth) - 1;
            for (std::uint32_t x = 0; x < width; ++x, out += 4) {
                const std::size_t bit = std::size_t{x} * depth;
                // Same unpacking as for packed grey, but the value is an index and must not be
                // scaled.
                const unsigned index = (in[bit >> 3] >> (8 - depth - (bit & 7))) & mask;
                std::memcpy(out, &c.palette[index], 4);
            }
        }
        return;
    }
    default:
        return;
    }
}

// Holds the state of one decode. run() walks the chunks: readHeader() fills h_, on which the other
// steps depend, readPalette() and readTransparency() fill colours_, and decodeRows() turns the
// collected data into the picture at IEND. Nothing resets the members, so an object serves for one
// run() only. It keeps a view of the data and a reference to the codec, and both must outlive it.
class Decoder {
public:
    Decoder(std::span<const std::uint8_t> data, const ZlibCodec& zlib, std::string* error)
        : data_(data), zlib_(zlib), error_(error) {}

    std::optional<Image> run();

private:
    // Returns nullopt so that run() and decodeRows() can fail in one statement. The bool methods
    // write `return fail(...), false`, where the comma drops the nullopt and returns false. A null
    // error pointer only loses the message.
    std::nullopt_t fail(std::string why) {
        if (error_) *error_ = "broken PNG: " + std::move(why);
        return std::nullopt;
    }
    bool readHeader(std::span<const std::uint8_t> body);
    bool readPalette(std::span<const std::uint8_t> body);
    void readTransparency(std::span<const std::uint8_t> body);
    std::optional<Image> decodeRows(std::span<const std::uint8_t> compressed);

    std::span<const std::uint8_t> data_;
    const ZlibCodec& zlib_;
    std::string* error_;
    Header h_;
    Colours colours_;
    // The reason readPalette() refused a chunk. Unlike readHeader(), it does not report the error
    // itself; run() passes this text to fail().
    std::string failure_;
    bool havePalette_ = false;
    bool haveTransparency_ = false;
    // Entries actually stored, which may be fewer than PLTE carried; readTransparency() measures
    // tRNS against it.
    int paletteEntries_ = 0;
};

bool Decoder::readHeader(std::span<const std::uint8_t> body) {
    if (body.size() != 13) return fail("IHDR chunk has the wrong length"), false;
    h_.width = be32(body.data());
    h_.height = be32(body.data() + 4);
    h_.depth = body[8];
    h_.colour = body[9];
    // The upper bound also keeps both sides within an int, to which decodeRows() later casts them.
    if (h_.width == 0 || h_.height == 0 || h_.width > kMaxChunkLength || h_.height > kMaxChunkLength)
        return fail("invalid image size"), false;
    if (!validDepth(h_.colour, h_.depth)) return fail("invalid colour type or bit depth"), false;
    if (body[10] != 0 || body[11] != 0) return fail("unknown compression or filter method"), false;
    if (body[12] > 1) return fail("unknown interlace method"), false;
    h_.interlaced = body[12] == 1;
    // This is a limit of the game and not a defect of the file, so the message is written
    // directly, without the "broken PNG" prefix that fail() adds. It comes before any buffer is
    // sized from the header.
    if (h_.width > static_cast<std::uint32_t>(kMaxPictureSide) ||
        h_.height > static_cast<std::uint32_t>(kMaxPictureSide)) {
        if (error_)
            *error_ = "picture is " + std::to_string(h_.width) + " x " + std::to_string(h_.height) +
                      " pixels, larger than the " + std::to_string(kMaxPictureSide) + " x " +
                      std::to_string(kMaxPictureSide) + " the game accepts; scale it down";
        return false;
    }
    return true;
}

// Returns false only for a palette image with an unusable PLTE. Where the chunk is passed over,
// havePalette_ stays false, so a later PLTE is not reported as a duplicate.
bool Decoder::readPalette(std::span<const std::uint8_t> body) {
    if (body.empty() || body.size() % 3 != 0 || body.size() > 3 * 256) {
        // A palette of a true-colour image is only a hint: a bad one is ignored.
        if (h_.colour != 3) return true;
        failure_ = "PLTE chunk has an invalid length";
        return false;
    }
    if (h_.colour != 3 && h_.colour != 2 && h_.colour != 6) return true;
    // Entries that the depth cannot address are dropped: a 2-bit image with 6 colours in PLTE
    // keeps 1 << 2 = 4. A shorter palette leaves the rest of the table opaque black.
    const int entries = std::min(static_cast<int>(body.size() / 3), h_.colour == 3 ? 1 << h_.depth : 256);
    for (int i = 0; i < entries; ++i) {
        const std::uint8_t rgba[4] = {body[i * 3], body[i * 3 + 1], body[i * 3 + 2], 255};
        std::memcpy(&colours_.palette[static_cast<std::size_t>(i)], rgba, 4);
    }
    paletteEntries_ = entries;
    havePalette_ = true;
    return true;
}

void Decoder::readTransparency(std::span<const std::uint8_t> body) {
    // A misplaced or malformed tRNS is ignored, as other readers do.
    if (haveTransparency_) return;
    if (h_.colour == 3) {
        // The palette must come first, since readPalette() sets each alpha to 255 and would undo
        // what is written here. A tRNS longer than the stored palette is ignored as a whole; a
        // shorter one leaves the remaining entries opaque.
        if (!havePalette_ || body.empty() || body.size() > static_cast<std::size_t>(paletteEntries_)) return;
        for (std::size_t i = 0; i < body.size(); ++i)
            reinterpret_cast<std::uint8_t*>(&colours_.palette[i])[3] = body[i];
    } else if (h_.colour == 0) {
        if (body.size() != 2) return;
        colours_.key[0] = static_cast<std::uint16_t>(body[0] << 8 | body[1]);
        colours_.hasKey = true;
    } else if (h_.colour == 2) {
        if (body.size() != 6) return;
        for (int i = 0; i < 3; ++i)
            colours_.key[i] = static_cast<std::uint16_t>(body[i * 2] << 8 | body[i * 2 + 1]);
        colours_.hasKey = true;
    } else {
        return;
    }
    // Set only after a chunk was accepted, so a malformed tRNS does not keep a later valid one
    // from being used.
    haveTransparency_ = true;
}

std::optional<Image> Decoder::run() {
    if (data_.size() < 8 || std::memcmp(data_.data(), kSignature, 8) != 0) {
        if (error_) *error_ = "not a PNG file (bad signature)";
        return std::nullopt;
    }
    // The signature takes 8 bytes and the first chunk's length 4, so its type lies at offset 12.
    // Testing it here gives a more helpful message than "unknown critical chunk" would.
    if (data_.size() >= 16 && std::memcmp(data_.data() + 12, "CgBI", 4) == 0) {
        if (error_) *error_ = "iOS-optimised PNG (CgBI chunk) is not supported; use the original PNG";
        return std::nullopt;
    }

    // The image data: one chunk's body as it lies in the file, or the
    // concatenated bodies of a run of IDAT chunks.
    std::span<const std::uint8_t> compressed;
    // Filled only when a second IDAT follows, so an image with a single IDAT is inflated straight
    // from the file's bytes. It must live until decodeRows() returns, as `compressed` may point
    // into it.
    std::vector<std::uint8_t> joined;
    enum class Stage { Start, BeforeData, InData, AfterData } stage = Stage::Start;

    std::size_t at = 8;
    for (;;) {
        const std::size_t left = data_.size() - at;
        // Length, type and CRC take 12 bytes even when the body is empty. The check also keeps
        // left - 12 below from wrapping around. As each chunk is held within `left`, `at` never
        // passes the end of the data.
        if (left < 12) return fail("file is truncated");
        const std::uint32_t length = be32(data_.data() + at);
        const std::uint32_t type = be32(data_.data() + at + 4);
        if (length > kMaxChunkLength) return fail("chunk length is out of range");
        if (length > left - 12) return fail("file is truncated (a chunk runs past the end)");
        for (int i = 4; i < 8; ++i) {
            // Setting bit 0x20 folds upper case to lower, so one range test covers both.
            const std::uint8_t c = data_[at + i] | 0x20;
            if (c < 'a' || c > 'z') return fail("invalid chunk type");
        }
        const std::uint8_t* body = data_.data() + at + 8;
        // That bit is the 0x20 of the type's first letter: upper case, as in IDAT, marks a chunk
        // the reader must understand, and lower case, as in tRNS, one it may skip.
        const bool critical = !(type & 0x20000000u);
        const bool used = critical || type == tag("tRNS");
        if (used) {
            // CRC over the type and body; checked for every chunk that is read.
            const std::uint32_t crc = zlib_.crc32(0, data_.subspan(at + 4, std::size_t{length} + 4));
            if (crc != be32(body + length)) {
                if (critical) return fail("CRC error in a critical chunk");
                // Only tRNS gets here, and the image is then decoded without it. `at` has to be
                // advanced by hand because `continue` skips the usual step below, and the loop
                // would read the same chunk forever.
                at += std::size_t{length} + 12;
                continue;
            }
        }
        at += std::size_t{length} + 12;
        const std::span<const std::uint8_t> chunk(body, length);

        if (stage == Stage::Start) {
            if (type != tag("IHDR")) return fail("the first chunk is not IHDR");
            if (!readHeader(chunk)) return std::nullopt;
            stage = Stage::BeforeData;
            continue;
        }
        // The first other chunk ends the run of IDATs for good, as no case leads back to InData.
        if (stage == Stage::InData && type != tag("IDAT")) stage = Stage::AfterData;
        switch (type) {
        case tag("IHDR"):
            return fail("more than one IHDR chunk");
        case tag("PLTE"):
            if (stage != Stage::BeforeData) return fail("PLTE chunk after the image data");
            if (havePalette_) return fail("more than one PLTE chunk");
            if (!readPalette(chunk)) return fail(failure_);
            break;
        case tag("tRNS"):
            if (stage == Stage::BeforeData) readTransparency(chunk);
            break;
        case tag("IDAT"):
            if (stage == Stage::BeforeData) {
                if (h_.colour == 3 && !havePalette_) return fail("palette image without a PLTE chunk");
                stage = Stage::InData;
                compressed = chunk;
            } else if (stage == Stage::InData) {
                // The first body is copied over only now that a second one has arrived.
                // `compressed` is set again after each insert, because a growing vector may move
                // its memory and leave the old span dangling.
                if (joined.empty()) joined.assign(compressed.begin(), compressed.end());
                joined.insert(joined.end(), chunk.begin(), chunk.end());
                compressed = joined;
            }
            // IDAT chunks after another chunk are not part of the image.
            break;
        case tag("IEND"):
            if (stage == Stage::BeforeData) return fail("no image data");
            return decodeRows(compressed);
        default:
            if (critical) return fail("unknown critical chunk");
            break; // ancillary chunks (text, colour profiles, ...) are skipped unread
        }
    }
}

std::optional<Image> Decoder::decodeRows(std::span<const std::uint8_t> compressed) {
    // Bytes of the inflated stream: per row one filter byte and the packed pixels.
    std::size_t total = 0;
    if (h_.interlaced) {
        for (const Pass& p : kAdam7) {
            const std::uint32_t w = passExtent(h_.width, p.x0, p.dx),
                                rows = passExtent(h_.height, p.y0, p.dy);
            // Passes without pixels have no bytes in the stream, not even filter bytes. The loop
            // that reads the rows skips the same passes; the two must agree or the cursor would
            // drift. A 1 x 1 picture has the first pass alone.
            if (w && rows) total += std::size_t{rows} * (h_.rowBytes(w) + 1);
        }
    } else {
        total = std::size_t{h_.height} * (h_.rowBytes(h_.width) + 1);
    }

    // Deflate expands at most about 1032 to 1: data that cannot fill the
    // picture is refused before its memory is reserved.
    if (total / 1032 > compressed.size() + 64) return fail("not enough image data");

    Image image;
    image.width = static_cast<int>(h_.width);
    image.height = static_cast<int>(h_.height);
    const std::size_t outBytes = std::size_t{h_.width} * h_.height * 4;
    // 8-bit RGBA without interlacing inflates into the picture itself, which
    // is then unfiltered in place, each row moving up by its filter bytes.
    const bool inPlace = h_.colour == 6 && h_.depth == 8 && !h_.interlaced;
    std::vector<std::uint8_t> rows;
    std::uint8_t* raw = nullptr;
    if (inPlace) {
        // Sized for the filter bytes too, one per row more than the picture needs; the surplus is
        // cut off after unfiltering.
        image.pixels.resize(total);
        raw = image.pixels.data();
    } else {
        image.pixels.resize(outBytes);
        rows.resize(total);
        raw = rows.data();
    }

    switch (zlib_.inflateInto(compressed, {raw, total})) {
    case Inflated::Complete:
        break;
    case Inflated::Short:
        return fail("not enough image data");
    case Inflated::Corrupt:
        return fail("image data is corrupt");
    }

    const int stride = h_.filterStride();
    if (inPlace) {
        const std::size_t rowBytes = std::size_t{h_.width} * 4;
        std::uint8_t* out = image.pixels.data();
        for (std::uint32_t y = 0; y < h_.height; ++y) {
            // Row y is read from y + 1 bytes further on than it is written, so writing it never
            // reaches the row after it. With 8-byte rows, row 1 has its filter byte at 9 and
            // pixels from 10, and goes to 8 to 15; row 2 starts at 18. Rows must go from top to
            // bottom, and unfilterRow() must cope with an output that overlaps its input from
            // below.
            const std::uint8_t* src = raw + std::size_t{y} * (rowBytes + 1);
            std::uint8_t* dst = out + std::size_t{y} * rowBytes;
            // Taken out before the call, since from row 0 on this byte lies inside the range that
            // the unfiltered row overwrites.
            const std::uint8_t filter = src[0];
            if (!png::unfilterRow(filter, dst, src + 1, y ? dst - rowBytes : nullptr, rowBytes, stride))
                return fail("bad filter type");
        }
        image.pixels.resize(outBytes);
        return image;
    }

    std::uint8_t* cursor = raw;
    std::vector<std::uint8_t> wide;
    for (int pass = 0; pass < (h_.interlaced ? 7 : 1); ++pass) {
        // A picture without interlacing is treated as a single pass that starts at 0, 0 and steps
        // by 1, so passExtent() returns its full width and height.
        const Pass p = h_.interlaced ? kAdam7[pass] : Pass{0, 0, 1, 1};
        const std::uint32_t w = passExtent(h_.width, p.x0, p.dx),
                            passRows = passExtent(h_.height, p.y0, p.dy);
        if (!w || !passRows) continue;
        const std::size_t rowBytes = h_.rowBytes(w);
        if (h_.interlaced) wide.resize(std::size_t{w} * 4);
        // Each pass is filtered as a picture of its own, so its first row has no row above, even
        // when an earlier pass came before it.
        const std::uint8_t* prev = nullptr;
        for (std::uint32_t r = 0; r < passRows; ++r) {
            const std::uint8_t filter = cursor[0];
            std::uint8_t* row = cursor + 1;
            // Unfiltered in place within the inflated buffer, where it stays intact as `prev` for
            // the next row. Widening writes elsewhere, because the filters work on the packed
            // bytes and not on RGBA.
            if (!png::unfilterRow(filter, row, row, prev, rowBytes, stride)) return fail("bad filter type");
            const std::uint32_t y = p.y0 + r * p.dy;
            if (!h_.interlaced) {
                widenRow(h_, colours_, row, image.row(static_cast<int>(y)), w);
            } else {
                // widenRow() writes neighbouring pixels, while those of a pass lie dx columns
                // apart, so the row is widened aside and then spread out. In the sixth pass, with
                // x0 = 1 and dx = 2, pixel 3 goes to column 7.
                widenRow(h_, colours_, row, wide.data(), w);
                std::uint8_t* line = image.row(static_cast<int>(y));
                for (std::uint32_t i = 0; i < w; ++i)
                    std::memcpy(line + std::size_t{p.x0 + i * p.dx} * 4, wide.data() + std::size_t{i} * 4, 4);
            }
            prev = row;
            cursor += rowBytes + 1;
        }
    }
    return image;
}

} // namespace

// Decodes with the codec that zlib() supplies; the overload below takes one from the caller.
// `error` may be null and is written only on failure.
std::optional<Image> decodePng(std::span<const std::uint8_t> data, std::string* error) {
    return Decoder(data, zlib(), error).run();
}

std::optional<Image> decodePng(std::span<const std::uint8_t> data, const ZlibCodec& zlib,
                               std::string* error) {
    return Decoder(data, zlib, error).run();
}

} // namespace engine
