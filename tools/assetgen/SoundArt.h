// Every sound the game plays, synthesised and encoded as MP3: clicks, pops,
// whooshes, chimes, water and machine loops, spoken-sounding praise blips,
// and the background track "HairGameSound.mp3" as a seamless 6.4 s loop.
#pragma once

#include "tools/assetgen/AssetCatalog.h"

namespace assetgen {

class SoundArt {
public:
    static constexpr int kRate = 44100;
    static void add(AssetCatalog& catalog);
    // The samples of one named sound (before encoding), for tests of the synth.
    [[nodiscard]] static std::vector<float> samples(const std::string& name);
};

} // namespace assetgen
