// TIFF reading with no library, of the one layout the engine accepts (see
// Image.h): a walk over the first directory's tags, then the strips copied
// out, each bounded by the bytes in the file. Everything libtiff's reader
// refuses for that layout is refused, with a reason in the same words.
#include "engine/resources/Image.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace engine::portable {
namespace {

enum Tag : std::uint16_t {
    kWidth = 256,
    kHeight = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kOrientation = 274,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kPlanarConfig = 284,
    kTileWidth = 322,
    kExtraSamples = 338,
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data), big_(data[0] == 'M') {}

    [[nodiscard]] std::uint32_t u16(std::size_t at) const {
        return big_ ? std::uint32_t{data_[at]} << 8 | data_[at + 1]
                    : std::uint32_t{data_[at + 1]} << 8 | data_[at];
    }
    [[nodiscard]] std::uint32_t u32(std::size_t at) const {
        return big_ ? u16(at) << 16 | u16(at + 2) : u16(at + 2) << 16 | u16(at);
    }

    // One directory entry's values (any integer type, as libtiff converts
    // them, any count); false when they lie outside the file or are not
    // integers.
    bool values(std::size_t entry, std::vector<std::uint32_t>& out,
                std::uint32_t most = std::numeric_limits<std::uint32_t>::max()) const {
        const std::uint32_t type = u16(entry + 2), stated = u32(entry + 4);
        // BYTE, SHORT, LONG and their signed kinds.
        const std::size_t size = type == 1 || type == 6   ? 1
                                 : type == 3 || type == 8 ? 2
                                 : type == 4 || type == 9 ? 4
                                                          : 0;
        if (size == 0 || stated == 0) return false;
        // Only the first `most` are read (and need to be in the file).
        const std::uint32_t count = std::min(stated, most);
        if (count > data_.size()) return false;
        std::size_t at = entry + 8;
        if (std::size_t{stated} * size > 4) {
            at = u32(entry + 8);
            if (at > data_.size() || count * size > data_.size() - at) return false;
        }
        out.resize(count);
        for (std::uint32_t i = 0; i < count; ++i)
            out[i] = size == 1 ? data_[at + i] : size == 2 ? u16(at + i * 2) : u32(at + i * 4);
        return true;
    }

private:
    std::span<const std::uint8_t> data_;
    bool big_;
};

} // namespace

std::optional<Image> decodeTiff(std::span<const std::uint8_t> data, std::string* error) {
    if (data.size() < 8 ||
        (std::memcmp(data.data(), "II*\0", 4) != 0 && std::memcmp(data.data(), "MM\0*", 4) != 0)) {
        if (error) *error = "not a TIFF file (bad signature)";
        return std::nullopt;
    }
    auto fail = [&](const std::string& why) {
        if (error) *error = "unsupported or broken TIFF: " + why;
        return std::nullopt;
    };
    const Reader r(data);
    const std::uint32_t directory = r.u32(4);
    if (directory < 8 || directory > data.size() - 2) return fail("cannot read the header");
    const std::uint32_t entries = r.u16(directory);
    if (entries == 0 || std::size_t{entries} * 12 > data.size() - directory - 2)
        return fail("cannot read the directory");

    // The fields with libtiff's defaults where a file leaves them out.
    std::uint32_t width = 0, height = 0, compression = 1, photometric = 0, samples = 1,
                  rowsPerStrip = 0xffffffffu, planar = 1, orientation = 1;
    bool haveWidth = false, haveHeight = false, havePhotometric = false, tiled = false;
    std::vector<std::uint32_t> bits{1}, offsets, extra, v, seen;
    std::size_t offsetsEntry = 0, countsEntry = 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + std::size_t{i} * 12;
        const std::uint32_t tag = r.u16(entry);
        // As libtiff: a tag's first entry counts, later ones are ignored.
        if (std::find(seen.begin(), seen.end(), tag) != seen.end()) continue;
        seen.push_back(tag);
        // A field of one value: libtiff refuses another count, or values it
        // cannot read as an integer.
        bool bad = false;
        auto one = [&](std::uint32_t& field) {
            if (!r.values(entry, v) || v.size() != 1) return bad = true, false;
            field = v[0];
            return true;
        };
        switch (tag) {
        case kWidth:
            haveWidth = one(width);
            break;
        case kHeight:
            haveHeight = one(height);
            break;
        case kBitsPerSample:
            if (!r.values(entry, bits)) return fail("bad bits per sample");
            break;
        case kCompression:
            one(compression);
            break;
        case kPhotometric:
            havePhotometric = one(photometric);
            break;
        case kStripOffsets:
            offsetsEntry = entry;
            break;
        case kOrientation:
            one(orientation);
            break;
        case kSamplesPerPixel:
            one(samples);
            break;
        case kRowsPerStrip:
            one(rowsPerStrip);
            break;
        case kPlanarConfig:
            one(planar);
            break;
        case kTileWidth:
            tiled = true;
            break;
        case kStripByteCounts:
            countsEntry = entry;
            break;
        case kExtraSamples:
            if (!r.values(entry, extra)) return fail("bad extra samples");
            break;
        default:
            break;
        }
        if (bad) return fail("bad value of tag " + std::to_string(tag));
    }
    if (!haveWidth || !haveHeight) return fail("missing image size");
    if (!havePhotometric) return fail("missing photometric interpretation");
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
        std::int64_t{width} * height > kMaxImagePixels)
        return fail("image size " + std::to_string(width) + "x" + std::to_string(height) + " out of range");
    if (compression != 1) return fail("compression " + std::to_string(compression) + " (only none)");
    if (photometric != 2) return fail("photometric " + std::to_string(photometric) + " (only RGB)");
    if (std::any_of(bits.begin(), bits.end(), [](std::uint32_t b) { return b != 8; }))
        return fail(std::to_string(bits[0] == 8 ? bits.back() : bits[0]) + " bits per sample (only 8)");
    if (samples != 3 && samples != 4)
        return fail(std::to_string(samples) + " samples per pixel (only 3 or 4)");
    if (planar != 1) return fail("planar sample layout (only chunky)");
    if (orientation != 1) return fail("orientation " + std::to_string(orientation));
    if (tiled) return fail("tiled layout (only strips)");
    // Extra samples: unspecified (0), associated (1) or unassociated (2) alpha.
    if (extra.size() > samples ||
        std::any_of(extra.begin(), extra.end(), [](std::uint32_t e) { return e > 2; }))
        return fail("bad extra samples");
    const bool associated = samples == 4 && !extra.empty() && extra[0] == 1;

    if (rowsPerStrip == 0 || rowsPerStrip > height) rowsPerStrip = height;
    const std::size_t rowBytes = std::size_t{width} * samples;
    const std::uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    // As many offsets as strips are read, however many the entry states.
    if (!offsetsEntry || !r.values(offsetsEntry, offsets, strips)) return fail("bad strip offsets");
    if (offsets.size() < strips) return fail("fewer strips than rows need");
    // Byte counts must be readable, and there for more than one strip;
    // libtiff does not hold uncompressed rows to them: the file bounds each.
    std::vector<std::uint32_t> counts;
    if (countsEntry && !r.values(countsEntry, counts, strips)) return fail("bad strip byte counts");
    if (strips > 1 && !countsEntry) return fail("missing strip byte counts");

    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.premultiplied = associated;
    image.pixels.resize(std::size_t{width} * height * 4);
    for (std::uint32_t index = 0, y0 = 0; index < strips; ++index, y0 += rowsPerStrip) {
        const std::uint32_t rows = std::min(rowsPerStrip, height - y0);
        const std::size_t need = rowBytes * rows;
        const std::size_t at = offsets[index];
        if (at > data.size() || need > data.size() - at)
            return fail("strip " + std::to_string(index) + " is truncated");
        const std::uint8_t* in = data.data() + at;
        for (std::uint32_t row = 0; row < rows; ++row, in += rowBytes) {
            std::uint8_t* out = image.row(static_cast<int>(y0 + row));
            if (samples == 4) {
                std::memcpy(out, in, rowBytes);
            } else {
                const std::uint8_t* p = in;
                for (std::uint32_t x = 0; x < width; ++x, p += 3, out += 4)
                    out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
            }
        }
    }
    return image;
}

} // namespace engine::portable
