// Any bytes through the PNG decoder on both deflate codecs, the native and
// the portable one: where both read a picture they read the same pixels, and
// what the portable encoder writes of it reads back the same through both.
// The bytes go in a second time with every chunk's CRC made right.
#include "engine/resources/Image.h"
#include "engine/resources/Zlib.h"
#include "fuzz/PngCrcs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using fuzz::mendCrcs;

void compare(const std::uint8_t* data, std::size_t size) {
    const auto a = engine::decodePng({data, size}, engine::native::zlib());
    const auto b = engine::decodePng({data, size}, engine::portable::zlib());
    if (!a || !b) return;
    if (a->pixels != b->pixels) std::abort();
    if (std::int64_t{a->width} * a->height > 1 << 20) return;
    const auto png = engine::encodePng(*a, engine::portable::zlib());
    if (!png) std::abort();
    const auto c = engine::decodePng(*png, engine::native::zlib());
    const auto d = engine::decodePng(*png, engine::portable::zlib());
    if (!c || !d || c->pixels != a->pixels || d->pixels != a->pixels) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    compare(data, size);
    std::vector<std::uint8_t> mended(data, data + size);
    if (mendCrcs(mended)) compare(mended.data(), mended.size());
    return 0;
}
