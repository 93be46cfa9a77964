// Art of the hair spa (with its lice and oil-mixing popups) and of the hair
// treatment. Hair and its dirt, wet and oil layers share the hair canvas
// centred on (310, 720) of the hair world, so they register on one another.
#pragma once

#include "tools/assetgen/AssetCatalog.h"

namespace assetgen {

inline constexpr int kHairW = 460, kHairH = 812;
inline constexpr double kHairCx = 310, kHairCy = 720;

class HairSpaArt {
public:
    static void add(AssetCatalog& catalog);
};

} // namespace assetgen
