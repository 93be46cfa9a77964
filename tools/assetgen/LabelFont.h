// The font of the labels and captions: DejaVu Sans Bold loaded through
// FreeType from a fixed file, so the text looks the same on every machine.
// Falls back to cairo's built-in sans face when the file is missing. One face
// serves every thread; cairo serialises its use of the FreeType face.
#pragma once

#include <cairo.h>

namespace assetgen {

class LabelFont {
public:
    // Selects the font at `size` pixels on cr, with fixed rendering options.
    static void apply(cairo_t* cr, double size);
};

} // namespace assetgen
