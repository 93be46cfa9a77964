// One font file's glyphs as the text rasterizer uses them: FreeType natively
// (FontNative.cpp), stb_truetype for the web (FontPortable.cpp). Both give
// the metrics FreeType gives a hinted TrueType face (sizes rounded to whole
// pixels per em where the font asks for it, distances to whole pixels).
// Sizes and distances are in pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class FontFace {
public:
    virtual ~FontFace() = default;

    // Sets the size in pixels per em; false when the face cannot take it.
    virtual bool setSize(float pixelsPerEm) = 0;

    struct Metrics {
        float ascender = 0, descender = 0; // above and below the baseline (descender negative)
        float lineHeight = 0;              // baseline to baseline
    };
    // At the size last set.
    [[nodiscard]] virtual Metrics metrics() const = 0;

    // 0 for a character the face lacks.
    [[nodiscard]] virtual unsigned glyphIndex(char32_t c) = 0;
    [[nodiscard]] virtual float advance(unsigned glyph) = 0;
    [[nodiscard]] virtual bool hasKerning() const = 0;
    [[nodiscard]] virtual float kerning(unsigned left, unsigned right) = 0;

    // A glyph's coverage, 0-255 a pixel, `rows` rows of `pitch` bytes, its
    // left column `left` right of the pen and its top row `top` above the
    // baseline. The bytes stay valid until the next call on the face.
    struct Bitmap {
        int width = 0, rows = 0, pitch = 0;
        int left = 0, top = 0;
        const std::uint8_t* buffer = nullptr;
    };
    // The glyph or, with a border, the glyph grown by `border` pixels with
    // round corners (its outline's outer stroke, filled).
    virtual bool render(unsigned glyph, float border, Bitmap& out) = 0;
};

struct FontBackend {
    // A face of the file's first font; null, with a reason, when the file
    // is missing or not a scalable font.
    std::unique_ptr<FontFace> (*load)(const std::string& path, std::string* error);
};

namespace native {
[[nodiscard]] const FontBackend& fonts();
}
namespace portable {
[[nodiscard]] const FontBackend& fonts();
}

// The build's backend.
[[nodiscard]] inline const FontBackend& fonts() {
#if SALON_PORTABLE_BACKENDS
    return portable::fonts();
#else
    return native::fonts();
#endif
}

} // namespace engine
