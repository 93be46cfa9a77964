// The particle definitions (Particle Designer property lists) and the small
// textures they use: one look per name (sparkles, bubbles, shower water,
// steam, smoke, stars, rings). Three files embed their texture instead of
// naming one: two as gzip'd TIFF, one as gzip'd PNG.
#pragma once

#include "tools/assetgen/AssetCatalog.h"

namespace assetgen {

class ParticleArt {
public:
    static void add(AssetCatalog& catalog);
    // Uncompressed big-endian RGBA TIFF with unassociated alpha (as particle editors embed).
    static Bytes encodeTiff(int width, int height, const std::vector<std::uint8_t>& rgba);
};

} // namespace assetgen
