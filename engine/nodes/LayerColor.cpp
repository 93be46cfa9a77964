/*
 * Draws the content rectangle as one untextured quad, taking its colour from the node's displayed
 * colour and opacity at each draw.
 */
#include "engine/nodes/LayerColor.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

LayerColor::LayerColor() = default;

bool LayerColor::init() {
    return Layer::init();
}

RefPtr<LayerColor> LayerColor::create(const Color4B& color) {
    const Size size = Director::instance().getVisibleSize();
    return create(color, size.width, size.height);
}

RefPtr<LayerColor> LayerColor::create(const Color4B& color, float width, float height) {
    RefPtr<LayerColor> layer = createNode<LayerColor>();
    if (!layer) return nullptr;
    // The colour is split between node colour and opacity, so {255, 0, 0, 128} becomes red at
    // opacity 128 and later fades act on it. The default has alpha 0 and is fully transparent.
    layer->setColor({color.r, color.g, color.b});
    layer->setOpacity(color.a);
    layer->setContentSize({width, height});
    return layer;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    const Color4B colour = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());
    // Corners run counter-clockwise from the origin, and each is transformed separately so that
    // rotation and skew carry over.
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    Quad quad;
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = nodeToWorld.apply(corners[i]);
        quad.v[i] = QuadVertex{p.x, p.y, colour, 0, 0};
    }
    renderer.addQuad(quad, nullptr, effectiveBlendForPremultiplied(blend_), getGlobalZOrder());
}

} // namespace engine
