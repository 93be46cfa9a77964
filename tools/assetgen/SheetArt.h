// The twelve sprite sheets the start-up screen preloads: property-list sheets
// (TexturePacker formats 2 and 3) with one PNG atlas each. Frames are trimmed
// of their transparent borders, so they carry real offsets, and every sheet
// packs one frame rotated.
#pragma once

#include "tools/assetgen/AssetCatalog.h"

namespace assetgen {

class SheetArt {
public:
    static void add(AssetCatalog& catalog);
};

} // namespace assetgen
