// Art of the hairstyle choice and hair styling scenes: the six styles with
// every styling step and colour on the shared hair canvas, guide arrows and
// their light dots, the tools, the colour sprays and both pin sets.
#pragma once

#include "tools/assetgen/AssetCatalog.h"

namespace assetgen {

class HairStyleArt {
public:
    static void add(AssetCatalog& catalog);
};

} // namespace assetgen
