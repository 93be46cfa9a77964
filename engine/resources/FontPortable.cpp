// Font faces with stb_truetype, measured as FreeType measures a hinted
// TrueType face: whole pixels per em where the font's header asks for them,
// ascender rounded up, descender down, line height, advances and kerning to
// the nearest whole pixel (the legacy kern
// table only, as FreeType reads it). Glyphs are stb's anti-aliased outlines
// (unhinted); the outer stroke of a glyph is read from its signed distance
// field, which gives the round corners FreeType's stroker draws.
#include "engine/resources/FontFace.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace engine::portable {
namespace {

std::uint16_t be16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

class StbFace final : public FontFace {
public:
    explicit StbFace(std::vector<unsigned char> data) : data_(std::move(data)) {}

    bool init() {
        const int offset = stbtt_GetFontOffsetForIndex(data_.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&info_, data_.data(), offset)) return false;
        // head: flags at 16 (bit 3: integer pixels per em), units per em at 18.
        if (info_.head <= 0 || static_cast<std::size_t>(info_.head) + 20 > data_.size()) return false;
        wholePixels_ = be16(data_.data() + info_.head + 16) & 8;
        unitsPerEm_ = be16(data_.data() + info_.head + 18);
        stbtt_GetFontVMetrics(&info_, &ascent_, &descent_, &lineGap_);
        return unitsPerEm_ > 0;
    }

    bool setSize(float pixelsPerEm) override {
        // As FreeType's 26.6 request at 72 dpi.
        const float requested = static_cast<float>(std::lround(pixelsPerEm * 64)) / 64;
        ppem_ = wholePixels_ ? std::round(requested) : requested;
        if (!(ppem_ >= 1)) ppem_ = 1;
        scale_ = ppem_ / static_cast<float>(unitsPerEm_);
        const float height = static_cast<float>(ascent_ - descent_ + lineGap_) * scale_;
        metrics_ = {std::ceil(static_cast<float>(ascent_) * scale_),
                    std::floor(static_cast<float>(descent_) * scale_), std::round(height)};
        return true;
    }
    Metrics metrics() const override { return metrics_; }

    unsigned glyphIndex(char32_t c) override {
        return static_cast<unsigned>(stbtt_FindGlyphIndex(&info_, static_cast<int>(c)));
    }
    float advance(unsigned glyph) override {
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info_, static_cast<int>(glyph), &advance, &bearing);
        return std::round(static_cast<float>(advance) * scale_);
    }
    bool hasKerning() const override { return info_.kern != 0; }
    float kerning(unsigned left, unsigned right) override {
        if (!info_.kern) return 0;
        float k = static_cast<float>(stbtt__GetGlyphKernInfoAdvance(&info_, static_cast<int>(left),
                                                                    static_cast<int>(right))) *
                  scale_;
        // FreeType scales kerning down at small sizes.
        if (ppem_ < 25) k = k * std::floor(ppem_) / 25;
        return std::round(k);
    }

    bool render(unsigned glyph, float border, Bitmap& out) override {
        if (border <= 0) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBitmapBox(&info_, static_cast<int>(glyph), scale_, scale_, &x0, &y0, &x1, &y1);
            const int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
            pixels_.assign(static_cast<std::size_t>(w) * h, 0);
            if (w > 0 && h > 0)
                stbtt_MakeGlyphBitmap(&info_, pixels_.data(), w, h, w, scale_, scale_,
                                      static_cast<int>(glyph));
            out = {w, h, w, x0, -y0, pixels_.data()};
            return true;
        }
        // Distances from the outline: 128 on it, `perPixel` steps a pixel,
        // enough room to read `border` pixels outside and one inside.
        const int padding = static_cast<int>(std::ceil(border)) + 2;
        const float perPixel = 120.0f / static_cast<float>(padding);
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = stbtt_GetGlyphSDF(&info_, scale_, static_cast<int>(glyph), padding, 128,
                                               perPixel, &w, &h, &xoff, &yoff);
        if (!sdf) {
            out = {0, 0, 0, 0, 0, pixels_.data()};
            return true;
        }
        pixels_.resize(static_cast<std::size_t>(w) * h);
        for (std::size_t i = 0; i < pixels_.size(); ++i) {
            // Signed distance in pixels, positive inside; covered within `border` outside.
            const float inside = (static_cast<float>(sdf[i]) - 128.0f) / perPixel;
            const float coverage = std::clamp(inside + border + 0.5f, 0.0f, 1.0f);
            pixels_[i] = static_cast<unsigned char>(std::lround(coverage * 255));
        }
        stbtt_FreeSDF(sdf, nullptr);
        out = {w, h, w, xoff, -yoff, pixels_.data()};
        return true;
    }

private:
    std::vector<unsigned char> data_;
    stbtt_fontinfo info_{};
    bool wholePixels_ = false;
    int unitsPerEm_ = 0;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
    float ppem_ = 0, scale_ = 0;
    Metrics metrics_;
    std::vector<unsigned char> pixels_;
};

std::unique_ptr<FontFace> load(const std::string& path, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<FontFace> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (path.empty()) return fail("no font file given");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return fail("cannot load font '" + path + "'");
    std::vector<unsigned char> data;
    unsigned char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        data.insert(data.end(), chunk, chunk + n);
    std::fclose(f);
    auto face = std::make_unique<StbFace>(std::move(data));
    if (!face->init()) return fail("cannot load font '" + path + "'");
    return face;
}

} // namespace

const FontBackend& fonts() {
    static const FontBackend backend{load};
    return backend;
}

} // namespace engine::portable
