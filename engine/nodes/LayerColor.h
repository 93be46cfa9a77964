// A layer that fills its content rectangle with one colour at an opacity.
#pragma once

#include "engine/render/BlendFunc.h"
#include "engine/scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    // The size of the visible area.
    [[nodiscard]] static RefPtr<LayerColor> create(const Color4B& color = {0, 0, 0, 0});
    [[nodiscard]] static RefPtr<LayerColor> create(const Color4B& color, float width, float height);

    bool init() override;

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    [[nodiscard]] const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    LayerColor();

protected:
    ~LayerColor() override = default;

private:
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace engine
