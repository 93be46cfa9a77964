// Builders of small binary files for the resource tests: PNGs of any colour
// type written directly with libpng, TIFFs with libtiff, gzip and Base64
// encoders, so that every fixture is made in the test that needs it.
#pragma once

#include "engine/resources/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

struct PngShape {
    int width = 0, height = 0;
    int colourType = 0; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    Bytes rows;                                   // packed file rows as stored (16-bit big-endian), top first
    Bytes palette;                                // RGB triples for palette images
    Bytes transparentIndices;                     // tRNS alphas for palette images
    std::vector<std::uint16_t> transparentColour; // tRNS key: 1 value (grey) or 3 (RGB)
};
[[nodiscard]] Bytes writePng(const PngShape& shape);

struct TiffSpec {
    bool bigEndian = true;
    int samples = 4; // 3 or 4
    int bitsPerSample = 8;
    bool associatedAlpha = false;
    int compression = 1;  // COMPRESSION_*
    int rowsPerStrip = 0; // 0: one strip
};
// Writes the image's RGBA (or RGB when samples == 3) bytes as they are.
[[nodiscard]] Bytes writeTiff(const engine::Image& image, const TiffSpec& shape = {});

[[nodiscard]] Bytes gzip(const Bytes& data);
[[nodiscard]] Bytes zlibCompress(const Bytes& data);
// Standard Base64; `lineLength` > 0 breaks lines as editors do.
[[nodiscard]] std::string base64(const Bytes& data, int lineLength = 0);

// A w x h image with every pixel distinct, alpha varying across the image.
[[nodiscard]] engine::Image patternImage(int width, int height);

// A complete XML property-list document around one root value element.
[[nodiscard]] std::string plistDocument(const std::string& rootValue);

[[nodiscard]] inline Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

} // namespace fixtures
