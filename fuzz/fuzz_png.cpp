// Any bytes through the PNG decoder; what decodes is re-encoded and decoded
// again. The same bytes go in a second time with every chunk's CRC made
// right, so that mutations reach what the chunks say rather than stopping at
// their checksums.
#include "engine/resources/Image.h"
#include "fuzz/PngCrcs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using fuzz::mendCrcs;

void roundTrip(const std::uint8_t* data, std::size_t size) {
    auto image = engine::decodePng({data, size});
    if (!image || std::int64_t{image->width} * image->height > 1 << 20) return;
    auto png = engine::encodePng(*image);
    if (!png) std::abort();
    auto again = engine::decodePng(*png);
    if (!again || again->pixels != image->pixels) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    roundTrip(data, size);
    std::vector<std::uint8_t> mended(data, data + size);
    if (mendCrcs(mended)) roundTrip(mended.data(), mended.size());
    return 0;
}
