// Any bytes as a sprite sheet; every frame is then checked and cut from a
// small atlas, as the renderer would.
#include "engine/resources/SpriteSheet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto sheet = engine::SpriteSheet::parse({reinterpret_cast<const char*>(data), size}, "fuzz/sheet.plist");
    if (!sheet) return 0;
    engine::Image atlas;
    atlas.width = atlas.height = 16;
    atlas.pixels.assign(16 * 16 * 4, 0x7f);
    (void)sheet->checkAgainstTexture(atlas.width, atlas.height);
    for (const auto& frame : sheet->frames) {
        (void)sheet->find(frame.name);
        (void)frame.trimmedQuad();
        if (frame.rect.size.width * frame.rect.size.height <= 4096) (void)engine::extractFrame(atlas, frame);
    }
    return 0;
}
