// A text label drawn from a TrueType/OpenType font: the text is rasterised
// into a texture of its own (FontRasterizer) and drawn as one quad, so it
// tints, fades, flips and blends like a sprite. Changing the text or any
// style re-renders it at once; the content size is the rendered picture's,
// or the given dimensions.
//
// Sizes are design units, but the texture is rendered at the density the
// window shows design units at, so text stays sharp on a large window; the
// content size and layout are the same at every density. When the density
// changes (the design resolution is set after the label is made, the window
// is resized) the label re-renders the next time it draws.
//
// A font file that cannot be found is noted once as asset.missing and the
// text is drawn with the fallback face instead.
#pragma once

#include "engine/nodes/Sprite.h"
#include "engine/resources/FontRasterizer.h"

#include <string>

namespace engine {

class Label : public Sprite {
public:
    // fontSize in points; dimensions 0 fit the text, a width wraps at it.
    [[nodiscard]] static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile,
                                                     float fontSize, const Size& dimensions = {},
                                                     TextHAlign hAlign = TextHAlign::Left,
                                                     TextVAlign vAlign = TextVAlign::Top);

    void setString(const std::string& text);
    [[nodiscard]] const std::string& getString() const { return text_; }

    void setFontFile(const std::string& fontFile);
    void setFontSize(float size);
    void setDimensions(float width, float height);
    [[nodiscard]] Size getDimensions() const { return style_.dimensions; }
    void setAlignment(TextHAlign hAlign) { setAlignment(hAlign, style_.vAlign); }
    void setAlignment(TextHAlign hAlign, TextVAlign vAlign);
    void setHorizontalAlignment(TextHAlign hAlign) { setAlignment(hAlign, style_.vAlign); }
    void setVerticalAlignment(TextVAlign vAlign) { setAlignment(style_.hAlign, vAlign); }
    // The colour baked into the text (the node colour tints on top).
    void setTextColor(const Color4B& colour);
    // Offset in points, y up; blur radius in points.
    void enableShadow(const Color4B& colour = {0, 0, 0, 128}, const Size& offset = {2, -2}, int blur = 0);
    void enableOutline(const Color4B& colour, int width = 1);
    // Drops shadow and outline.
    void disableEffect();

    [[nodiscard]] const TextStyle& getStyle() const { return style_; }
    // How the last render laid the text out (lines, clipping, fallback font);
    // its pixels went to the texture.
    [[nodiscard]] const RenderedText& getLayout() const { return layout_; }

    // Texture pixels per design unit of the current texture.
    [[nodiscard]] float getRenderDensity() const { return density_; }
    // The density for a window showing `pixelsPerUnit` window pixels per
    // design unit: at least 1, in steps of 1/16 (so that float noise does
    // not re-render, and a 640 unit wide design on windows of multiples of
    // 40 pixels maps texels to pixels one to one).
    [[nodiscard]] static float densityFor(float pixelsPerUnit);
    // The density for the running director's window (1 without one).
    [[nodiscard]] static float displayDensity();

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    Label();

protected:
    ~Label() override = default;

private:
    void render();

    std::string text_;
    std::string fontName_; // as given, before resolving through FileUtils
    TextStyle style_;
    RenderedText layout_;
    float density_ = 1;
};

} // namespace engine
