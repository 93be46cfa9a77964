/*
 * Rebuilds a small tree of coloured boxes and text sprites whenever the list of overlays changes,
 * and leaves it alone otherwise. Caption textures are kept in a map, so a rebuild with the same
 * text and box width does not rasterise it again.
 */
#include "platform/desktop/OverlayLayer.h"

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FontRasterizer.h"
#include "engine/scene/Director.h"

#include <algorithm>

namespace salon::desktop {

engine::RefPtr<OverlayLayer> OverlayLayer::create() {
    return engine::createNode<OverlayLayer>();
}

engine::Texture2D* OverlayLayer::caption(const std::string& text, float boxWidthPixels) {
    // The width is part of the key because the text is laid out to it: the same words in a wider
    // box need another texture.
    std::string key = text + "\n@" + std::to_string(static_cast<int>(boxWidthPixels));
    if (auto it = captions_.find(key); it != captions_.end()) return it->second.get();
    engine::Director& d = engine::Director::instance();
    engine::TextStyle style;
    // 3 % of the window's height: 24 for 800 pixels, while 300 would give 9 and is raised to 12.
    style.fontSize = std::clamp(d.getFrameSize().height * 0.03f, 12.0f, 64.0f);
    style.dimensions = {std::max(boxWidthPixels * 0.9f, 1.0f), 0};
    style.hAlign = engine::TextHAlign::Center;
    style.shadow = engine::TextStyle::Shadow{};
    engine::RefPtr<engine::Texture2D> texture;
    if (auto rendered = engine::FontRasterizer::instance().render(text, style))
        texture = engine::Texture2D::createWithImage(std::move(rendered->image));
    // Keep only the captions of the last few boxes: countdowns change every second.
    if (captions_.size() > 64) captions_.clear();
    // Stored after the clearing, so the returned pointer is backed by the map. A caption that
    // failed to render is stored as null and not tried again while it stays there.
    return captions_.emplace(key, texture).first->second.get();
}

void OverlayLayer::show(const std::vector<OverlayItem>& items) {
    if (items == shown_) return;
    shown_ = items;
    removeAllChildren();
    engine::Director& d = engine::Director::instance();
    for (const OverlayItem& item : items) {
        // Window pixels (top left, y down) to design space (bottom left, y up).
        engine::Vec2 low = d.convertToGL({item.pixels.getMinX(), item.pixels.getMaxY()});
        engine::Vec2 high = d.convertToGL({item.pixels.getMaxX(), item.pixels.getMinY()});
        auto box = engine::LayerColor::create(item.fill, high.x - low.x, high.y - low.y);
        if (!box) continue;
        box->setPosition(low);
        addChild(box.get());
        engine::Texture2D* text =
            item.caption.empty() ? nullptr : caption(item.caption, item.pixels.size.width);
        if (!text) continue;
        auto label = engine::Sprite::createWithTexture(text);
        if (!label) continue;
        // Drawn at one texel per window pixel.
        label->setScale(1.0f / d.getScaleX(), 1.0f / d.getScaleY());
        label->setPosition({(low.x + high.x) / 2, (low.y + high.y) / 2});
        // Dark text on a light fill: white sums to 765, while the notice's {90, 30, 30} sums to
        // 150 and keeps the sprite's own colour.
        if (item.fill.r + item.fill.g + item.fill.b > 600) label->setColor({30, 30, 40});
        addChild(label.get());
    }
}

} // namespace salon::desktop
