// The deflate codec with no C library: an inflater of our own (RFC 1950,
// 1951 and 1952: zlib and gzip wrappers checked, Adler-32 and CRC-32
// verified) and stb_image_write's deflater. The inflater can stop where an
// output of known size is full, and knows where a stream ends, which a
// checked trailer needs.
#include "engine/resources/Zlib.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace engine::portable {
namespace {

// stb_image_write's quality: the length of its match search; 5 is its least.
constexpr int kDeflateQuality = 5;

const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> data) {
    if (data.empty()) return crc;
    const auto& table = crcTable();
    crc = ~crc;
    for (const std::uint8_t b : data)
        crc = table[(crc ^ b) & 0xff] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t adler32(std::span<const std::uint8_t> data) {
    std::uint32_t a = 1, b = 0;
    while (!data.empty()) {
        // 5552 bytes is the most before b can pass 2^32.
        const std::size_t n = std::min<std::size_t>(data.size(), 5552);
        for (std::size_t i = 0; i < n; ++i) {
            a += data[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        data = data.subspan(n);
    }
    return b << 16 | a;
}

// A canonical Huffman code: a table of the codes up to kFastBits long,
// indexed by the next bits of the stream, and the counts per length for the
// longer ones.
struct Huffman {
    static constexpr int kFastBits = 10;
    // symbol << 4 | length; 0 where no code that short matches.
    std::array<std::uint16_t, 1u << kFastBits> fast{};
    std::array<std::uint16_t, 16> count{};
    std::array<std::uint16_t, 288> symbols{}; // in code order
    bool empty = false;                       // no codes: any use is an error

    // False for lengths that over-subscribe the code, or leave it incomplete
    // other than with no codes or a single one-bit code. Of those two,
    // zlib's rules (strict) make the unused codes errors; libdeflate's read
    // any bit as the single code, or as symbol 0 of an empty one.
    bool build(const std::uint8_t* lengths, int n, bool strict) {
        count.fill(0);
        fast.fill(0);
        for (int i = 0; i < n; ++i)
            ++count[lengths[i]];
        count[0] = 0;
        int left = 1;
        for (int len = 1; len < 16; ++len) {
            left = (left << 1) - count[len];
            if (left < 0) return false;
        }
        const int used = n - static_cast<int>(std::count(lengths, lengths + n, std::uint8_t{0}));
        empty = false;
        if (left > 0) {
            if (used != 0 && !(used == 1 && count[1] == 1)) return false;
            if (!strict) {
                int symbol = 0;
                for (int i = 0; i < n; ++i)
                    if (lengths[i]) symbol = i;
                fast.fill(static_cast<std::uint16_t>(symbol << 4 | 1));
                return true;
            }
            empty = used == 0;
        }

        std::array<std::uint16_t, 16> offset{};
        for (int len = 1; len < 15; ++len)
            offset[len + 1] = static_cast<std::uint16_t>(offset[len] + count[len]);
        std::array<std::uint16_t, 16> next = offset;
        for (int i = 0; i < n; ++i)
            if (lengths[i]) symbols[next[lengths[i]]++] = static_cast<std::uint16_t>(i);

        // The fast table: each short code, bit-reversed as the stream holds it.
        unsigned code = 0;
        int index = 0;
        for (int len = 1; len <= kFastBits; ++len) {
            for (int k = 0; k < count[len]; ++k, ++code, ++index) {
                unsigned reversed = 0;
                for (int b = 0; b < len; ++b)
                    reversed |= ((code >> b) & 1u) << (len - 1 - b);
                const auto entry = static_cast<std::uint16_t>(symbols[index] << 4 | len);
                for (unsigned fill = reversed; fill < (1u << kFastBits); fill += 1u << len)
                    fast[fill] = entry;
            }
            code <<= 1;
        }
        return true;
    }
};

enum class Status { Done, Full, Corrupt, Truncated, TooLarge };

// Inflates raw deflate data from `in` at `pos`. The output is either a
// fixed buffer (stop when full) or a vector that grows up to a limit.
class Inflater {
public:
    // Strict: zlib's rules, which stop where a fixed output is full and
    // refuse more kinds of bad code tables; otherwise libdeflate's.
    Inflater(std::span<const std::uint8_t> in, std::size_t pos, bool strict)
        : in_(in), pos_(pos), strict_(strict) {}

    void intoBuffer(std::span<std::uint8_t> out) {
        out_ = out.data();
        capacity_ = out.size();
    }
    void intoVector(std::vector<std::uint8_t>& out, std::size_t limit) {
        grow_ = &out;
        limit_ = limit;
    }

    Status run() {
        bool last = false;
        while (!last) {
            std::uint32_t header = 0;
            if (!bits(3, header)) return Status::Truncated;
            last = header & 1;
            Status s = Status::Done;
            switch (header >> 1) {
            case 0:
                s = stored();
                break;
            case 1:
                s = fixedBlock();
                break;
            case 2:
                s = dynamicBlock();
                break;
            default:
                return Status::Corrupt;
            }
            if (s != Status::Done) return s;
        }
        return Status::Done;
    }

    [[nodiscard]] std::size_t produced() const { return size_; }
    [[nodiscard]] std::span<const std::uint8_t> output() const { return {out_, size_}; }
    // The byte after the deflate data (once run() is Done).
    [[nodiscard]] std::size_t endOfData() const { return pos_ - static_cast<std::size_t>(count_ / 8); }

private:
    bool bits(int n, std::uint32_t& value) {
        while (count_ < n) {
            if (pos_ >= in_.size()) return false;
            buffer_ |= std::uint64_t{in_[pos_++]} << count_;
            count_ += 8;
        }
        value = static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << n) - 1));
        buffer_ >>= n;
        count_ -= n;
        return true;
    }

    // Fills the bit buffer as far as the input allows.
    void refill() {
        while (count_ <= 56 && pos_ < in_.size()) {
            buffer_ |= std::uint64_t{in_[pos_++]} << count_;
            count_ += 8;
        }
    }

    // The next symbol of `h`; -1 when the input ends, -2 for a bad code.
    int decode(const Huffman& h) {
        if (h.empty) return -2;
        refill();
        const std::uint16_t entry = h.fast[buffer_ & ((1u << Huffman::kFastBits) - 1)];
        if (entry) {
            const int len = entry & 15;
            if (len > count_) return -1;
            buffer_ >>= len;
            count_ -= len;
            return entry >> 4;
        }
        // Longer codes, one bit at a time in canonical order.
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            if (len > count_) return -1;
            code |= static_cast<int>((buffer_ >> (len - 1)) & 1);
            const int n = h.count[len];
            if (code - first < n) {
                buffer_ >>= len;
                count_ -= len;
                return h.symbols[index + code - first];
            }
            index += n;
            first = (first + n) << 1;
            code <<= 1;
        }
        return -2;
    }

    // Room for `n` more bytes; false when the output is full.
    bool room(std::size_t n) {
        if (size_ + n <= capacity_) return true;
        if (!grow_ || capacity_ >= limit_) return false;
        const std::size_t want = std::max({size_ + n, capacity_ * 2, std::size_t{4096}});
        capacity_ = std::min(want, limit_);
        grow_->resize(capacity_);
        out_ = grow_->data();
        return size_ + n <= capacity_;
    }
    Status full() const { return grow_ ? Status::TooLarge : Status::Full; }
    // zlib reads no further once a fixed output is full.
    [[nodiscard]] bool stopsWhenFull() const { return strict_ && !grow_ && size_ == capacity_; }

    Status stored() {
        buffer_ >>= count_ % 8;
        count_ -= count_ % 8;
        std::uint32_t len = 0, nlen = 0;
        if (!bits(16, len) || !bits(16, nlen)) return Status::Truncated;
        if ((len ^ 0xffff) != nlen) return Status::Corrupt;
        if (!strict_ && !grow_ && len > capacity_ - size_) return Status::Full;
        // The bit buffer holds whole bytes now; they come first.
        while (len > 0 && count_ >= 8) {
            if (!room(1)) return full();
            out_[size_++] = static_cast<std::uint8_t>(buffer_);
            buffer_ >>= 8;
            count_ -= 8;
            --len;
            if (stopsWhenFull()) return Status::Full;
        }
        while (len > 0) {
            if (pos_ >= in_.size()) return Status::Truncated;
            std::size_t n = std::min<std::size_t>(len, in_.size() - pos_);
            if (!room(n)) {
                if (grow_) return Status::TooLarge;
                n = capacity_ - size_;
                if (n) std::memcpy(out_ + size_, in_.data() + pos_, n);
                size_ += n;
                return Status::Full;
            }
            std::memcpy(out_ + size_, in_.data() + pos_, n);
            size_ += n;
            pos_ += n;
            len -= static_cast<std::uint32_t>(n);
            if (stopsWhenFull()) return Status::Full;
        }
        return Status::Done;
    }

    Status fixedBlock() {
        static const auto tables = [] {
            std::pair<Huffman, Huffman> t;
            std::uint8_t lengths[288];
            std::fill(lengths, lengths + 144, 8);
            std::fill(lengths + 144, lengths + 256, 9);
            std::fill(lengths + 256, lengths + 280, 7);
            std::fill(lengths + 280, lengths + 288, 8);
            t.first.build(lengths, 288, true);
            std::fill(lengths, lengths + 32, 5);
            t.second.build(lengths, 32, true);
            return t;
        }();
        return codes(tables.first, tables.second);
    }

    Status dynamicBlock() {
        std::uint32_t hlit = 0, hdist = 0, hclen = 0;
        if (!bits(5, hlit) || !bits(5, hdist) || !bits(4, hclen)) return Status::Truncated;
        const int nlit = static_cast<int>(hlit) + 257, ndist = static_cast<int>(hdist) + 1,
                  ncode = static_cast<int>(hclen) + 4;
        if (strict_ && (nlit > 286 || ndist > 30)) return Status::Corrupt;
        static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::uint8_t codeLengths[19] = {};
        for (int i = 0; i < ncode; ++i) {
            std::uint32_t v = 0;
            if (!bits(3, v)) return Status::Truncated;
            codeLengths[kOrder[i]] = static_cast<std::uint8_t>(v);
        }
        Huffman lengthCode;
        if (!lengthCode.build(codeLengths, 19, strict_) || (strict_ && lengthCode.empty))
            return Status::Corrupt;

        std::uint8_t lengths[288 + 32] = {};
        for (int i = 0; i < nlit + ndist;) {
            const int symbol = decode(lengthCode);
            if (symbol == -1) return Status::Truncated;
            if (symbol < 0) return Status::Corrupt;
            if (symbol < 16) {
                lengths[i++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint32_t extra = 0;
            std::uint8_t value = 0;
            int repeat = 0;
            if (symbol == 16) {
                if (i == 0) return Status::Corrupt;
                if (!bits(2, extra)) return Status::Truncated;
                value = lengths[i - 1];
                repeat = 3 + static_cast<int>(extra);
            } else if (symbol == 17) {
                if (!bits(3, extra)) return Status::Truncated;
                repeat = 3 + static_cast<int>(extra);
            } else {
                if (!bits(7, extra)) return Status::Truncated;
                repeat = 11 + static_cast<int>(extra);
            }
            if (i + repeat > nlit + ndist) return Status::Corrupt;
            std::fill(lengths + i, lengths + i + repeat, value);
            i += repeat;
        }
        if (strict_ && lengths[256] == 0) return Status::Corrupt; // no end-of-block code
        Huffman literals, distances;
        if (!literals.build(lengths, nlit, strict_) || !distances.build(lengths + nlit, ndist, strict_))
            return Status::Corrupt;
        return codes(literals, distances);
    }

    Status codes(const Huffman& literals, const Huffman& distances) {
        static constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static constexpr std::uint16_t kDistanceBase[30] = {
            1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
            193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static constexpr std::uint8_t kDistanceExtra[30] = {
            0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            const int symbol = decode(literals);
            if (symbol == -1) return Status::Truncated;
            if (symbol < 0) return Status::Corrupt;
            if (symbol < 256) {
                if (!room(1)) return full();
                out_[size_++] = static_cast<std::uint8_t>(symbol);
                if (stopsWhenFull()) return Status::Full;
                continue;
            }
            if (symbol == 256) return Status::Done;
            const int l = symbol - 257;
            if (l >= 29) return Status::Corrupt;
            std::uint32_t extra = 0;
            if (!bits(kLengthExtra[l], extra)) return Status::Truncated;
            std::size_t length = kLengthBase[l] + extra;
            // libdeflate looks for room before it reads the distance.
            if (!strict_ && !grow_ && length > capacity_ - size_) return Status::Full;
            const int d = decode(distances);
            if (d == -1) return Status::Truncated;
            if (d < 0 || d >= 30) return Status::Corrupt;
            if (!bits(kDistanceExtra[d], extra)) return Status::Truncated;
            const std::size_t distance = kDistanceBase[d] + extra;
            if (distance > size_) return Status::Corrupt;
            bool cut = false;
            if (!room(length)) {
                if (grow_) return Status::TooLarge;
                length = capacity_ - size_;
                cut = true;
            }
            // Byte by byte: the source may overlap what is being written.
            std::uint8_t* to = out_ + size_;
            const std::uint8_t* from = to - distance;
            for (std::size_t i = 0; i < length; ++i)
                to[i] = from[i];
            size_ += length;
            if (cut || stopsWhenFull()) return Status::Full;
        }
    }

    std::span<const std::uint8_t> in_;
    std::size_t pos_;
    const bool strict_;
    std::uint64_t buffer_ = 0;
    int count_ = 0;

    std::uint8_t* out_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0;
    std::vector<std::uint8_t>* grow_ = nullptr;
    std::size_t limit_ = 0;
};

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

bool goodZlibHeader(std::span<const std::uint8_t> in) {
    return in.size() >= 2 && (in[0] & 0x0f) == 8 && (in[0] >> 4) <= 7 && (in[0] * 256 + in[1]) % 31 == 0 &&
           !(in[1] & 0x20);
}

Inflated inflateInto(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    if (!goodZlibHeader(in)) return Inflated::Corrupt;
    // As the native codec: libdeflate's reading of a stream that fits, and
    // zlib's of one that holds more than the output takes.
    Inflater inflater(in, 2, false);
    inflater.intoBuffer(out);
    switch (inflater.run()) {
    case Status::Full: {
        Inflater prefix(in, 2, true);
        prefix.intoBuffer(out);
        return prefix.run() == Status::Full ? Inflated::Complete : Inflated::Corrupt;
    }
    case Status::Done:
        break;
    default:
        return Inflated::Corrupt;
    }
    // As libdeflate: a stream cut in its checksum is corrupt, one that ends
    // early is short whatever its checksum says.
    const std::size_t end = inflater.endOfData();
    if (end + 4 > in.size()) return Inflated::Corrupt;
    if (inflater.produced() < out.size()) return Inflated::Short;
    return be32(in.data() + end) == adler32(inflater.output()) ? Inflated::Complete : Inflated::Corrupt;
}

// Where a gzip member's deflate data starts, after its header; 0 with a
// reason when the header is broken or cut off.
std::size_t gzipDataStart(std::span<const std::uint8_t> in, std::string& why) {
    constexpr std::uint8_t kText = 1, kHeaderCrc = 2, kExtra = 4, kName = 8, kComment = 16;
    if (in.size() < 10) return why = "compressed stream is truncated", 0;
    if (in[2] != 8) return why = "inflate: unknown compression method", 0;
    const std::uint8_t flags = in[3];
    if (flags & ~(kText | kHeaderCrc | kExtra | kName | kComment))
        return why = "inflate: unknown header flags set", 0;
    std::size_t at = 10;
    if (flags & kExtra) {
        if (at + 2 > in.size()) return why = "compressed stream is truncated", 0;
        at += 2 + (std::size_t{in[at]} | std::size_t{in[at + 1]} << 8);
    }
    for (const std::uint8_t field : {kName, kComment}) {
        if (!(flags & field)) continue;
        while (at < in.size() && in[at] != 0)
            ++at;
        ++at; // the terminating zero
    }
    if (flags & kHeaderCrc) {
        if (at + 2 > in.size()) return why = "compressed stream is truncated", 0;
        const std::uint32_t crc = crc32(0, in.first(at)) & 0xffff;
        if (crc != (std::uint32_t{in[at]} | std::uint32_t{in[at + 1]} << 8))
            return why = "inflate: header crc mismatch", 0;
        at += 2;
    }
    if (at >= in.size()) return why = "compressed stream is truncated", 0;
    return at;
}

std::optional<std::vector<std::uint8_t>> inflateWhole(std::span<const std::uint8_t> in, CompressionKind kind,
                                                      std::size_t maxBytes, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::size_t start = 2;
    if (kind == CompressionKind::Gzip) {
        std::string why;
        start = gzipDataStart(in, why);
        if (start == 0) return fail(why);
    } else if (!goodZlibHeader(in)) {
        return fail("inflate: incorrect header check");
    }
    std::vector<std::uint8_t> out;
    Inflater inflater(in, start, true);
    // One byte beyond the limit tells "exactly maxBytes" from "more".
    inflater.intoVector(out, maxBytes == std::numeric_limits<std::size_t>::max() ? maxBytes : maxBytes + 1);
    switch (inflater.run()) {
    case Status::Done:
        break;
    case Status::Truncated:
        return fail("compressed stream is truncated");
    case Status::TooLarge:
    case Status::Full:
        return fail("inflated data exceeds the size limit");
    case Status::Corrupt:
        return fail("inflate: invalid compressed data");
    }
    out.resize(inflater.produced());
    if (out.size() > maxBytes) return fail("inflated data exceeds the size limit");
    const std::size_t end = inflater.endOfData();
    if (kind == CompressionKind::Gzip) {
        if (end + 8 > in.size()) return fail("compressed stream is truncated");
        if (le32(in.data() + end) != crc32(0, out)) return fail("inflate: incorrect data check");
        if (le32(in.data() + end + 4) != static_cast<std::uint32_t>(out.size()))
            return fail("inflate: incorrect length check");
    } else {
        if (end + 4 > in.size()) return fail("compressed stream is truncated");
        if (be32(in.data() + end) != adler32(out)) return fail("inflate: incorrect data check");
    }
    return out;
}

std::size_t deflateBound(std::size_t bytes) {
    // stb writes literals of at most 9 bits with fixed codes, plus its header
    // and a little per block.
    return bytes + bytes / 7 + 64;
}

std::size_t deflate(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t capacity) {
    if (in.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return 0;
    int length = 0;
    unsigned char* packed = stbi_zlib_compress(const_cast<unsigned char*>(in.data()),
                                               static_cast<int>(in.size()), &length, kDeflateQuality);
    if (!packed) return 0;
    std::size_t n = static_cast<std::size_t>(length);
    if (n > capacity) n = 0;
    if (n) std::memcpy(out, packed, n);
    STBIW_FREE(packed);
    return n;
}

} // namespace

const ZlibCodec& zlib() {
    static const ZlibCodec codec{inflateInto, inflateWhole, deflateBound, deflate, crc32};
    return codec;
}

} // namespace engine::portable
