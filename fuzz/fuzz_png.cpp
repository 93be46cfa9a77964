// Any bytes through the PNG decoder; what decodes is re-encoded and decoded again.
#include "engine/resources/Image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto image = engine::decodePng({data, size});
    if (!image || std::int64_t{image->width} * image->height > 1 << 20) return 0;
    auto png = engine::encodePng(*image);
    if (!png) std::abort();
    auto again = engine::decodePng(*png);
    if (!again || again->pixels != image->pixels) std::abort();
    return 0;
}
