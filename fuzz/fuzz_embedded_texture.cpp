// Any bytes as particle texture data: the text path (Base64, inflate, sniff)
// and, for the same bytes taken as raw data, the TIFF and PNG decoders.
#include "engine/resources/Decompress.h"
#include "engine/resources/Image.h"
#include "engine/resources/ParticleDefinition.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)engine::decodeEmbeddedTexture({reinterpret_cast<const char*>(data), size});
    (void)engine::decodeImage({data, size});
    (void)engine::decompress({data, size}, 1 << 22);
    return 0;
}
