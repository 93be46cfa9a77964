// Property-list sprite sheets (Zwoptex and TexturePacker layouts, formats 0
// to 3) as plain data: for each frame its rectangle in the atlas, rotation,
// trimmed and original size and trim offset. Turning them into drawable
// frames is the renderer's business.
//
// Atlas rectangles are in atlas pixels (origin top left, y down); offsets are
// in source pixels with y up, the displacement of the trimmed rectangle's
// centre from the original image's centre.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/resources/Image.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SpriteSheetFrame {
    std::string name;
    // Origin of the packed region in the atlas and the trimmed size of the
    // upright image; a rotated frame covers size.height x size.width pixels.
    Rect rect;
    bool rotated = false; // turned 90 degrees clockwise when packed
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
    std::optional<Vec2> anchor; // normalised pivot, when the sheet gives one

    // Optional polygon mesh: positions in the untrimmed image (pixels, y down),
    // matching atlas pixels, and three vertex indices per triangle.
    std::vector<Vec2> vertices, verticesUV;
    std::vector<int> triangles;

    enum class Corner { TopLeft, TopRight, BottomRight, BottomLeft };
    // Atlas pixel where a corner of the upright trimmed image lies.
    [[nodiscard]] Vec2 atlasCorner(Corner corner) const;
    // The region the frame occupies in the atlas (swapped size when rotated).
    [[nodiscard]] Rect atlasRegion() const;
    // The trimmed quad in engine space (y up) inside the box (0,0)-(original).
    [[nodiscard]] Rect trimmedQuad() const;
};

struct SpriteSheet {
    int format = -1;                 // metadata.format, -1 when absent
    std::string textureFileName;     // as resolved from the metadata, or the sheet's name with .png
    std::string texturePath;         // textureFileName relative to the sheet's folder
    std::optional<Size> textureSize; // metadata size, when present and readable
    bool premultipliedAlpha = false;
    std::string pixelFormat;
    std::vector<SpriteSheetFrame> frames;
    std::vector<std::string> warnings; // frames skipped or repaired, odd metadata

    // `sheetPath` is the plist's own path (for the texture default and folder).
    // nullopt with `error` when the text is no property list or has no frames dict.
    [[nodiscard]] static std::optional<SpriteSheet>
    parse(std::string_view plistText, std::string_view sheetPath, std::string* error = nullptr);

    // A frame by name or alias: the exact name first, then with ".png"
    // added or removed. nullptr when absent.
    [[nodiscard]] const SpriteSheetFrame* find(std::string_view name) const;

    // Notes on frames whose atlas region is not inside a texture of this
    // pixel size, and on a metadata size that disagrees with it.
    [[nodiscard]] std::vector<std::string> checkAgainstTexture(int width, int height) const;
};

// "{a,b}" and "{{x,y},{w,h}}" with any spaces: the 2 or 4 numbers, or nullopt.
[[nodiscard]] std::optional<Vec2> parseSheetPoint(std::string_view text);
[[nodiscard]] std::optional<Rect> parseSheetRect(std::string_view text);

// The frame's pixels cut from the atlas, upright, trimmed size. Pixels
// outside the atlas come out transparent.
[[nodiscard]] Image extractFrame(const Image& atlas, const SpriteSheetFrame& frame);

} // namespace engine
