// The whole set: the art of every scene registered in one catalogue.
#include "tools/assetgen/AssetCatalog.h"
#include "tools/assetgen/DressArt.h"
#include "tools/assetgen/HairSpaArt.h"
#include "tools/assetgen/HairStyleArt.h"
#include "tools/assetgen/MakeoverArt.h"
#include "tools/assetgen/MenuArt.h"
#include "tools/assetgen/ParticleArt.h"
#include "tools/assetgen/SheetArt.h"
#include "tools/assetgen/SoundArt.h"

namespace assetgen {

AssetCatalog buildCatalog() {
    AssetCatalog catalog;
    MenuArt::add(catalog);
    HairSpaArt::add(catalog);
    HairStyleArt::add(catalog);
    MakeoverArt::add(catalog);
    DressArt::add(catalog);
    ParticleArt::add(catalog);
    SheetArt::add(catalog);
    SoundArt::add(catalog);
    return catalog;
}

} // namespace assetgen
