#include "engine/nodes/Label.h"

#include "engine/base/FileUtils.h"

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

void Label::render() {
    auto rendered = FontRasterizer::instance().render(text_, style_);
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
    RefPtr<Texture2D> texture = Texture2D::createWithImage(std::move(image));
    Sprite::setTexture(texture.get());
}

} // namespace engine
