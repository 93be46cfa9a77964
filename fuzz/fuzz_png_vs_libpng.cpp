// Any bytes through the engine's PNG decoder and the libpng reader it
// replaced: whatever both decode must come out the same size with the same
// pixels. (The engine refuses more than libpng did: checksums, oversized
// pictures; that is not a difference this target looks for.)
#include "engine/resources/Image.h"
#include "tests/support/LibpngReference.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto ours = engine::decodePng({data, size});
    auto theirs = reference::decodePngWithLibpng({data, size});
    if (!ours || !theirs) return 0;
    if (ours->width != theirs->width || ours->height != theirs->height || ours->pixels != theirs->pixels)
        std::abort();
    return 0;
}
