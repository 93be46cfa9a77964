// Overview sheets of the generated set: one PNG per scene showing each of its
// pictures scaled into a grid cell on a checkerboard, with its file name;
// plus previews that stack a scene's layers where the scene places them.
#pragma once

#include "tools/assetgen/AssetCatalog.h"

#include <string>

namespace assetgen {

bool writeContactSheets(const AssetCatalog& catalog, const std::string& dir, int threads, std::string* error);

} // namespace assetgen
