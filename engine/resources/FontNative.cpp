// Font faces with FreeType: hinted glyphs, their outer strokes from
// FreeType's stroker.
#include "engine/resources/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cmath>

namespace engine::native {
namespace {

// The library every face of the process shares; it goes with the last face.
struct Library {
    FT_Library ft = nullptr;
    Library() {
        // A null handle records the failure; load() tests it before using the library.
        if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
    }
    ~Library() {
        if (ft) FT_Done_FreeType(ft);
    }
};

std::shared_ptr<Library> library() {
    // The weak pointer does not keep the library open by itself; once the last face has gone, the
    // next call starts a new one.
    static std::weak_ptr<Library> shared;
    std::shared_ptr<Library> l = shared.lock();
    if (!l) shared = l = std::make_shared<Library>();
    return l;
}

class FreeTypeFace final : public FontFace {
public:
    FreeTypeFace(std::shared_ptr<Library> library, FT_Face face) : library_(std::move(library)), ft_(face) {}
    ~FreeTypeFace() override {
        // The stroked glyph, stroker and face must all go before the library. The library_ member
        // is released only after this body has run, which guarantees that order.
        dropStroke();
        if (stroker_) FT_Stroker_Done(stroker_);
        FT_Done_Face(ft_);
    }

    bool setSize(float pixelsPerEm) override {
        // Sizes are in 64ths of a point, and at 72 dpi a point is one pixel: 12.5 becomes 800. The
        // zero width means the same as the height.
        return FT_Set_Char_Size(ft_, 0, static_cast<FT_F26Dot6>(std::lround(pixelsPerEm * 64)), 72, 72) == 0;
    }
    Metrics metrics() const override {
        // These figures are also in 64ths of a pixel and follow the last successful setSize().
        const FT_Size_Metrics& m = ft_->size->metrics;
        return {static_cast<float>(m.ascender) / 64, static_cast<float>(m.descender) / 64,
                static_cast<float>(m.height) / 64};
    }
    unsigned glyphIndex(char32_t c) override { return FT_Get_Char_Index(ft_, c); }
    float advance(unsigned glyph) override {
        // Loading overwrites the face's single glyph slot, so a borderless bitmap from an earlier
        // render() is no longer valid. A glyph that fails to load advances by 0.
        if (FT_Load_Glyph(ft_, glyph, FT_LOAD_DEFAULT) != 0) return 0;
        return static_cast<float>(ft_->glyph->advance.x) / 64;
    }
    bool hasKerning() const override { return FT_HAS_KERNING(ft_); }
    float kerning(unsigned left, unsigned right) override {
        // Starts at zero so that a failed lookup reads as no kerning.
        FT_Vector delta{};
        FT_Get_Kerning(ft_, left, right, FT_KERNING_DEFAULT, &delta);
        return static_cast<float>(delta.x) / 64;
    }

    // Without a border the bitmap lives in the face's glyph slot; with one it belongs to stroke_.
    // Both are lent to the caller, and the next render() replaces them.
    bool render(unsigned glyph, float border, Bitmap& out) override {
        dropStroke();
        if (FT_Load_Glyph(ft_, glyph, FT_LOAD_DEFAULT) != 0) return false;
        if (border <= 0) {
            if (FT_Render_Glyph(ft_->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
            return take(ft_->glyph->bitmap, ft_->glyph->bitmap_left, ft_->glyph->bitmap_top, out);
        }
        // Only outlines can be stroked, so a glyph in another format fails here.
        if (ft_->glyph->format != FT_GLYPH_FORMAT_OUTLINE || !strokerFor(border)) return false;
        // Takes a copy of the slot's glyph, which this object must release.
        if (FT_Get_Glyph(ft_->glyph, &stroke_) != 0) {
            stroke_ = nullptr;
            return false;
        }
        // The 0 picks the outside border, and each final 1 lets the call replace stroke_ and free
        // its previous glyph. After a failure stroke_ still holds a glyph, which dropStroke()
        // releases later.
        if (FT_Glyph_StrokeBorder(&stroke_, stroker_, 0, 1) != 0 ||
            FT_Glyph_To_Bitmap(&stroke_, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0)
            return false;
        const auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(stroke_);
        return take(bitmap->bitmap, bitmap->left, bitmap->top, out);
    }

private:
    static bool take(const FT_Bitmap& bitmap, int left, int top, Bitmap& out) {
        // Callers expect one coverage byte per pixel, so other pixel layouts are refused.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
        out.width = static_cast<int>(bitmap.width);
        out.rows = static_cast<int>(bitmap.rows);
        out.pitch = bitmap.pitch;
        out.buffer = bitmap.buffer;
        if (bitmap.pitch < 0) {
            // Bottom row first: seen from its top row, upwards in memory.
            out.buffer = bitmap.buffer + static_cast<long>(bitmap.rows - 1) * -bitmap.pitch;
        }
        out.left = left;
        out.top = top;
        return true;
    }
    bool strokerFor(float border) {
        // The radius uses the outline's 64ths of a pixel: a border of 1.5 gives 96.
        const auto radius = static_cast<FT_Fixed>(std::lround(border * 64));
        if (!stroker_ && FT_Stroker_New(library_->ft, &stroker_) != 0) {
            stroker_ = nullptr;
            return false;
        }
        // The stroker is set up again only when the radius changes. The initial -1 matches no real
        // radius, so the first use always configures it.
        if (radius != strokerRadius_) {
            FT_Stroker_Set(stroker_, radius, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            strokerRadius_ = radius;
        }
        return true;
    }
    void dropStroke() {
        if (stroke_) FT_Done_Glyph(stroke_);
        stroke_ = nullptr;
    }

    std::shared_ptr<Library> library_;
    FT_Face ft_;
    FT_Stroker stroker_ = nullptr;
    FT_Fixed strokerRadius_ = -1;
    FT_Glyph stroke_ = nullptr;
};

std::unique_ptr<FontFace> load(const std::string& path, std::string* error) {
    auto lib = library();
    if (!lib->ft) {
        if (error) *error = "FreeType could not be initialised";
        return nullptr;
    }
    FT_Face face = nullptr;
    if (path.empty() || FT_New_Face(lib->ft, path.c_str(), 0, &face) != 0) {
        if (error) *error = path.empty() ? "no font file given" : "cannot load font '" + path + "'";
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face)) {
        // No FreeTypeFace owns the face yet, so it has to be closed by hand, while lib still keeps
        // the library open.
        FT_Done_Face(face);
        if (error) *error = "font '" + path + "' has no scalable outlines";
        return nullptr;
    }
    // Makes glyphIndex() look characters up by Unicode value. The result is not checked, so a font
    // without such a map still loads.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // From here the object owns the face and shares the library.
    return std::make_unique<FreeTypeFace>(std::move(lib), face);
}

} // namespace

const FontBackend& fonts() {
    static const FontBackend backend{load};
    return backend;
}

} // namespace engine::native
