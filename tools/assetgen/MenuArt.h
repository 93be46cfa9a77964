// Art of the flow screens and the shared frame: start-up loading screen,
// main screen, girl selection, activity map, between-activity loading
// screen, exit popup, the activity panel and the locked-item popup.
#pragma once

#include "tools/assetgen/AssetCatalog.h"

namespace assetgen {

class MenuArt {
public:
    static void add(AssetCatalog& catalog);
};

} // namespace assetgen
