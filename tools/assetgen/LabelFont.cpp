/*
 * Loads a FreeType face once per process and puts it on the caller's cairo context together with
 * the size and the rendering options.
 */
#include "tools/assetgen/LabelFont.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace assetgen {
namespace {

// Lives for the whole run: cairo's font caches may refer to the face until exit.
cairo_font_face_t* loadFace() {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return nullptr;
    if (FT_New_Face(library, SALON_LABEL_FONT, 0, &face) != 0) return nullptr;
    return cairo_ft_font_face_create_for_ft_face(face, 0);
}

} // namespace

void LabelFont::apply(cairo_t* cr, double size) {
    // The static makes the first call load the face, even with several threads calling, and keeps
    // a null result too, so a failed load is not retried.
    static cairo_font_face_t* const face = loadFace();
    if (face) {
        cairo_set_font_face(cr, face);
    } else {
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    }
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // Without hinting, glyph outlines and advances scale evenly with the size.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

} // namespace assetgen
