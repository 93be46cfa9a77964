// Art of the dress-up and photo-shoot scenes, drawn in the dress-up
// character's own pixels (see Figures.h), and the dressed girl that the menus
// show.
#pragma once

#include "tools/assetgen/AssetCatalog.h"

namespace assetgen {

class DressArt {
public:
    static void add(AssetCatalog& catalog);
    // A girl in the dress-up world: body, dress (0 = her own dress), arms,
    // front hair of `style` (0 = none) in colour `hairColourIndex`.
    static void drawGirl(const Painter& p, int girl, int dress, int style, int hairColourIndex);
    static void drawGirlHead(const Painter& p, int girl);
    // Dress 1..10, or 0 for the girl's own dress; `back` draws it from behind.
    static void drawDress(const Painter& p, int dress, int girl, bool back);
};

} // namespace assetgen
