#include "engine/nodes/Label.h"

#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"

#include <algorithm>
#include <cmath>

namespace engine {

Label::Label() = default;

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                   const Size& dimensions, TextHAlign hAlign, TextVAlign vAlign) {
    RefPtr<Label> label = createNode<Label>();
    if (!label) return nullptr;
    label->text_ = text;
    label->style_.fontSize = fontSize;
    label->style_.dimensions = dimensions;
    label->style_.hAlign = hAlign;
    label->style_.vAlign = vAlign;
    label->setFontFile(fontFile); // renders
    return label;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    render();
}

void Label::setFontFile(const std::string& fontFile) {
    fontName_ = fontFile;
    FileUtils& files = FileUtils::instance();
    style_.fontFile = files.fullPathForFilename(fontFile);
    if (style_.fontFile.empty() || !FontRasterizer::instance().canLoad(style_.fontFile))
        files.noteMissing(fontFile, style_.fontFile.empty() ? "" : "not a usable font");
    render();
}

void Label::setFontSize(float size) {
    style_.fontSize = size;
    render();
}

void Label::setDimensions(float width, float height) {
    style_.dimensions = {width, height};
    render();
}

void Label::setAlignment(TextHAlign hAlign, TextVAlign vAlign) {
    style_.hAlign = hAlign;
    style_.vAlign = vAlign;
    render();
}

void Label::setTextColor(const Color4B& colour) {
    style_.colour = colour;
    render();
}

void Label::enableShadow(const Color4B& colour, const Size& offset, int blur) {
    style_.shadow = TextStyle::Shadow{{offset.width, offset.height}, static_cast<float>(blur), colour};
    render();
}

void Label::enableOutline(const Color4B& colour, int width) {
    style_.outline = TextStyle::Outline{static_cast<float>(width), colour};
    render();
}

void Label::disableEffect() {
    style_.shadow.reset();
    style_.outline.reset();
    render();
}

float Label::densityFor(float pixelsPerUnit) {
    if (!(pixelsPerUnit > 1) || !std::isfinite(pixelsPerUnit)) return 1;
    constexpr float kSteps = 16;
    // Texture sizes stay within reason on absurd windows.
    return std::min(std::max(1.0f, std::round(pixelsPerUnit * kSteps) / kSteps), 8.0f);
}

float Label::displayDensity() {
    const Director* director = Director::alive();
    // The larger axis, so a stretched design is not upscaled along either.
    return director ? densityFor(std::max(director->getScaleX(), director->getScaleY())) : 1;
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (displayDensity() != density_) render();
    Sprite::draw(renderer, nodeToWorld);
}

void Label::render() {
    density_ = displayDensity();
    TextStyle style = style_;
    style.pixelsPerUnit = density_;
    auto rendered = FontRasterizer::instance().render(text_, style);
    if (!rendered) {
        // No face at all on this machine: an empty label of the asked size.
        layout_ = {};
        Sprite::setTexture(static_cast<Texture2D*>(nullptr));
        setContentSize(style_.dimensions);
        return;
    }
    layout_ = std::move(*rendered);
    Image image = std::move(layout_.image); // the texture keeps the pixels
    if (image.empty()) {
        Sprite::setTexture(static_cast<Texture2D*>(nullptr));
        setContentSize(style_.dimensions);
        return;
    }
    // The frame covers the layout's box in texture pixels; the texture's last
    // column and row may reach past it by a fraction of a pixel.
    const float ppu = layout_.pixelsPerUnit;
    RefPtr<Texture2D> texture = Texture2D::createWithImage(std::move(image));
    RefPtr<SpriteFrame> frame = SpriteFrame::create(texture.get(), Rect({0, 0}, layout_.size * ppu));
    if (frame) frame->setPixelsPerUnit(ppu);
    Sprite::setSpriteFrame(frame.get());
    // Exact, whatever the rounding of size * ppu / ppu.
    setContentSize(layout_.size);
}

} // namespace engine
