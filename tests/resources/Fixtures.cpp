/*
 * Builds PNG, TIFF, compressed, Base64 and XML test data in memory and hands it back by value,
 * with no file on disk. The two image writers give their library callbacks that store output in a
 * byte vector: PNG bytes are just appended, while TIFF needs a seekable store because earlier
 * parts are rewritten after later ones. Both compressors share one deflate helper and differ in
 * the window bits they pass. A PNG write, TIFF open, TIFF row or deflate call that fails ends in
 * std::runtime_error.
 */
#include "Fixtures.h"

#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <stdexcept>

namespace fixtures {
namespace {

// The io pointer is the Bytes given to png_set_write_fn; libpng delivers the file in pieces, so
// each call adds to the end.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Holds what the write needs in the caller's frame, so that a jump out of libpng skips no
// destructor. The row pointers point into the shape's own bytes, which must outlive the write.
struct PngWriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const PngShape* shape = nullptr;
    Bytes out;
    std::vector<png_bytep> rows;
    std::vector<png_color> palette;
    png_color_16 key{};
};

bool runPngWrite(PngWriteState& s) {
    // libpng reports errors by jumping back here with a non-zero value, which becomes false. Keep
    // objects with destructors out of this function: the jump would pass them by.
    if (setjmp(png_jmpbuf(s.png))) return false;
    const PngShape& p = *s.shape;
    png_set_write_fn(s.png, &s.out, appendBytes, nullptr);
    png_set_IHDR(s.png, s.info, p.width, p.height, p.bitDepth, p.colourType,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) png_set_PLTE(s.png, s.info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!p.transparentIndices.empty())
        png_set_tRNS(s.png, s.info, const_cast<png_bytep>(p.transparentIndices.data()),
                     static_cast<int>(p.transparentIndices.size()), nullptr);
    // Grey and RGB images carry one key colour instead of a list of alphas, hence the null list
    // and zero count.
    if (!p.transparentColour.empty()) png_set_tRNS(s.png, s.info, nullptr, 0, &s.key);
    png_write_info(s.png, s.info);
    // Takes the whole row table at once and runs the Adam7 passes itself, so interlaced shapes
    // need no loop here.
    png_write_image(s.png, s.rows.data());
    png_write_end(s.png, nullptr);
    return true;
}

} // namespace

Bytes writePng(const PngShape& shape) {
    PngWriteState s;
    s.shape = &shape;
    // The row size follows from the data: 140 bytes over 5 rows gives 28, or 7 RGBA pixels. The
    // height must not be zero, and the rows must be of equal length.
    const std::size_t rowBytes = shape.rows.size() / shape.height;
    for (int y = 0; y < shape.height; ++y)
        s.rows.push_back(const_cast<png_bytep>(shape.rows.data() + y * rowBytes));
    // Takes whole triples: 9 bytes give entries at 0, 3 and 6, and one or two leftover bytes are
    // ignored.
    for (std::size_t i = 0; i + 2 < shape.palette.size(); i += 3)
        s.palette.push_back({shape.palette[i], shape.palette[i + 1], shape.palette[i + 2]});
    if (shape.transparentColour.size() == 1) s.key.gray = shape.transparentColour[0];
    if (shape.transparentColour.size() == 3) {
        s.key.red = shape.transparentColour[0];
        s.key.green = shape.transparentColour[1];
        s.key.blue = shape.transparentColour[2];
    }
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    s.info = png_create_info_struct(s.png);
    bool ok = runPngWrite(s);
    // Runs before the result is looked at, so the libpng structures are released on failure too.
    png_destroy_write_struct(&s.png, &s.info);
    if (!ok) throw std::runtime_error("fixture PNG could not be written");
    return s.out;
}

namespace {

// A growable file in memory. Reads, writes and seeks share one offset, as with a real file handle.
struct TiffSink {
    Bytes bytes;
    toff_t offset = 0;
};

tmsize_t sinkRead(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<TiffSink*>(h);
    if (s->offset >= s->bytes.size()) return 0;
    // A read near the end is shortened: with 100 bytes stored and the offset at 96, a request for
    // 8 returns 4.
    tmsize_t k = std::min<tmsize_t>(n, static_cast<tmsize_t>(s->bytes.size() - s->offset));
    std::memcpy(buf, s->bytes.data() + s->offset, k);
    s->offset += k;
    return k;
}
tmsize_t sinkWrite(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<TiffSink*>(h);
    // A write past the end grows the store, and the gap becomes zeros: 4 bytes at offset 20 of an
    // 8-byte store make it 24 long.
    if (s->offset + n > s->bytes.size()) s->bytes.resize(s->offset + n);
    std::memcpy(s->bytes.data() + s->offset, buf, n);
    s->offset += n;
    return n;
}
toff_t sinkSeek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<TiffSink*>(h);
    // Seeking past the end is allowed and changes no size; the next write fills the gap.
    s->offset = (whence == SEEK_CUR ? s->offset : whence == SEEK_END ? s->bytes.size() : 0) + off;
    return s->offset;
}
int sinkClose(thandle_t) {
    return 0;
}
toff_t sinkSize(thandle_t h) {
    return static_cast<TiffSink*>(h)->bytes.size();
}
// Zero tells libtiff that the data cannot be mapped, so it uses the read and seek callbacks.
int sinkMap(thandle_t, void**, toff_t*) {
    return 0;
}
void sinkUnmap(thandle_t, void*, toff_t) {}

} // namespace

Bytes writeTiff(const engine::Image& image, const TiffSpec& shape) {
    TiffSink sink;
    // The second letter picks the byte order, b for big-endian and l for little-endian; m turns
    // memory mapping off.
    TIFF* t = TIFFClientOpen("fixture", shape.bigEndian ? "wbm" : "wlm", &sink, sinkRead, sinkWrite, sinkSeek,
                             sinkClose, sinkSize, sinkMap, sinkUnmap);
    if (!t) throw std::runtime_error("fixture TIFF could not be opened");
    const int samples = shape.samples;
    const int bytesPerSample = shape.bitsPerSample / 8;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, shape.bitsPerSample);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, shape.compression);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, shape.rowsPerStrip > 0 ? shape.rowsPerStrip : image.height);
    if (samples == 4) {
        // RGB accounts for three samples, so a fourth must be declared along with its meaning.
        // libtiff takes this tag as a count and a pointer to 16-bit values.
        std::uint16_t kind = shape.associatedAlpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    std::vector<std::uint8_t> line(static_cast<std::size_t>(image.width) * samples * bytesPerSample);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* in = image.row(y);
        // The source has four bytes a pixel whatever `samples` is, so three samples drop alpha. At
        // 16 bits the byte is written twice, 0xab becoming 0xabab, which reads the same in either
        // byte order.
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < samples; ++c)
                for (int b = 0; b < bytesPerSample; ++b)
                    line[(static_cast<std::size_t>(x) * samples + c) * bytesPerSample + b] = in[x * 4 + c];
        if (TIFFWriteScanline(t, line.data(), static_cast<std::uint32_t>(y), 0) < 0)
            throw std::runtime_error("fixture TIFF row could not be written");
    }
    // Closing writes the pending strip data and the directory into the sink, so the bytes are
    // complete only after this call.
    TIFFClose(t);
    return sink.bytes;
}

namespace {

Bytes deflateWith(const Bytes& data, int windowBits) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // The bound leaves room for the whole result, so one Z_FINISH call must reach the end of the
    // stream.
    Bytes out(deflateBound(&z, data.size()) + 32);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

} // namespace

Bytes gzip(const Bytes& data) {
    // 15 is the largest window; adding 16 asks zlib for a gzip header and trailer instead of its
    // own.
    return deflateWith(data, 15 + 16);
}
Bytes zlibCompress(const Bytes& data) {
    return deflateWith(data, 15);
}

std::string base64(const Bytes& data, int lineLength) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indices; missing bytes count as zero and
        // show as '='. The single byte 0x4d gives indices 19 and 16, so "TQ==".
        std::uint32_t v = data[i] << 16;
        if (i + 1 < data.size()) v |= data[i + 1] << 8;
        if (i + 2 < data.size()) v |= data[i + 2];
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < data.size() ? abc[(v >> 6) & 63] : '=';
        out += i + 2 < data.size() ? abc[v & 63] : '=';
    }
    if (lineLength <= 0) return out;
    std::string wrapped;
    // Each piece starts on a new tab-indented line: 8 characters at length 5 become pieces of 5
    // and 3. Empty data gives a lone newline.
    for (std::size_t i = 0; i < out.size(); i += lineLength)
        wrapped += "\n\t" + out.substr(i, lineLength);
    return wrapped + "\n";
}

// The root value is inserted unescaped, so it must already be a well-formed XML element.
std::string plistDocument(const std::string& rootValue) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           rootValue + "\n</plist>\n";
}

engine::Image patternImage(int width, int height) {
    engine::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The casts keep the low 8 bits. Pixel (0,0) is 0, 7, 0, 255 and pixel (1,0) is 37, 7,
            // 29, 242, so the first pixel is opaque at any size.
            std::uint8_t* p = image.row(y) + x * 4;
            p[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
            p[1] = static_cast<std::uint8_t>(y * 53 + 7);
            p[2] = static_cast<std::uint8_t>((x ^ y) * 29);
            p[3] = static_cast<std::uint8_t>(255 - ((x * 13 + y * 7) % 256));
        }
    return image;
}

} // namespace fixtures
