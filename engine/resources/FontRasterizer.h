// Text to pixels: TTF or OTF (TrueType or CFF outlines) from a file, through
// the build's font backend (engine/resources/FontFace.h), laid out at a size in layout units inside optional
// dimensions (word wrapping, explicit newlines, horizontal and vertical alignment), with an optional outline
// and a blurred drop shadow. The picture is drawn at a density of pixels per unit over the layout made at
// density 1, so the same text breaks and measures alike at every density. A font that cannot be loaded falls
// back to DejaVu Sans (searched in a few well-known folders), with a warning.
//
// Single-threaded, like the rest of the engine; faces are cached by path.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/resources/FontFace.h"
#include "engine/resources/Image.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

// Sizes, offsets and widths are in layout units (pixels at density 1).
struct TextStyle {
    std::string fontFile;
    float fontSize = 24; // units per em
    // Width > 0 wraps lines at it; height > 0 fixes the image height and
    // clips lines below it. 0 fits the text.
    Size dimensions;
    TextHAlign hAlign = TextHAlign::Left;
    TextVAlign vAlign = TextVAlign::Top;
    Color4B colour{255, 255, 255, 255};

    struct Shadow {
        Vec2 offset{2, -2}; // pixels, y up
        float blur = 0;     // radius in pixels
        Color4B colour{0, 0, 0, 128};
    };
    struct Outline {
        float width = 1; // pixels outside the glyph edge
        Color4B colour{0, 0, 0, 255};
    };
    std::optional<Shadow> shadow;
    std::optional<Outline> outline;
    // Alpha-only output: white pixels carrying the text's coverage, to be
    // tinted when drawn; colours of the style are ignored.
    bool alphaOnly = false;
    // Image pixels per layout unit; glyphs, outline and shadow are drawn at
    // this size in the layout made at density 1.
    float pixelsPerUnit = 1;
};

// Everything but the image is in layout units.
struct RenderedText {
    // Straight alpha, top left at the layout's top left; size times the
    // density, rounded up (the last column and row may reach past size).
    Image image;
    Size size;               // the picture's box
    float pixelsPerUnit = 1; // as asked, or lower where the image would pass the size limit
    struct Line {
        std::string text;
        float width = 0;    // advance width
        float baseline = 0; // from the picture's top
        float left = 0;     // where the line starts, from the picture's left
    };
    std::vector<Line> lines; // including lines clipped by the height
    float lineHeight = 0;
    bool clipped = false; // some line lies (partly) below a fixed height
    std::string fontUsed; // the font file actually rendered with
    std::vector<std::string> warnings;
};

class FontRasterizer {
public:
    FontRasterizer() : FontRasterizer(fonts()) {}
    // With a given backend instead of the build's.
    explicit FontRasterizer(const FontBackend& backend) : backend_(backend) {}
    ~FontRasterizer();
    FontRasterizer(const FontRasterizer&) = delete;
    FontRasterizer& operator=(const FontRasterizer&) = delete;

    [[nodiscard]] static FontRasterizer& instance();
    // Where the fallback face is looked for, in order.
    [[nodiscard]] static const std::vector<std::string>& fallbackFontPaths();

    // nullopt only when neither the font nor any fallback can be loaded, or
    // the text would make an image beyond the decoder limits. Empty text
    // gives an empty image unless dimensions are given.
    [[nodiscard]] std::optional<RenderedText> render(std::string_view utf8, const TextStyle& style);

    // Whether the file loads as a font face (the fallback is not tried).
    [[nodiscard]] bool canLoad(const std::string& fontFile);

private:
    FontFace* face(const std::string& path, std::string* error);

    const FontBackend& backend_;
    std::map<std::string, std::unique_ptr<FontFace>> faces_;
};

} // namespace engine
