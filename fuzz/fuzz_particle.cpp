// Any bytes as a particle definition, then a few simulated seconds of it.
#include "engine/resources/ParticleDefinition.h"
#include "engine/resources/ParticleEmitter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto def =
        engine::ParticleDefinition::parse({reinterpret_cast<const char*>(data), size}, "fuzz/fx.plist");
    if (!def) return 0;
    def->maxParticles = std::min(def->maxParticles, 500); // keep each run quick
    engine::Random random;
    engine::ParticleEmitter emitter(*def);
    for (int i = 0; i < 120; ++i)
        emitter.update(1 / 30.0f, random);
    emitter.update(1000, random);
    return 0;
}
