// Art of the makeup and nail scenes. The makeup items are drawn around a
// Face, so the dress-up and photo scenes show the same items on their
// smaller character.
#pragma once

#include "tools/assetgen/AssetCatalog.h"
#include "tools/assetgen/Figures.h"

namespace assetgen {

class MakeoverArt {
public:
    static void add(AssetCatalog& catalog);
    // Makeup category 1..8 (blush, eye colour, eyeshadow, lashes, brows,
    // lipstick, necklace, earrings), item 0..10 (0 = the bare layer).
    static void drawMakeup(const Painter& p, int category, int item, int girl, const Face& f);
};

} // namespace assetgen
