// A node whose children show only where its stencil node has pixels (or,
// inverted, only where it has none). With an alpha threshold below 1 a
// stencil pixel counts only when its alpha is above the threshold; at 1 (the
// default) every pixel the stencil's quads cover counts.
//
// The stencil is drawn with the clipping node's transform as its parent's
// and is never shown itself; it runs its actions while the clipping node is
// in the running scene.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    [[nodiscard]] static RefPtr<ClippingNode> create(Node* stencil = nullptr);

    void setStencil(Node* stencil);
    [[nodiscard]] Node* getStencil() const { return stencil_.get(); }
    void setInverted(bool inverted) { inverted_ = inverted; }
    [[nodiscard]] bool isInverted() const { return inverted_; }
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    [[nodiscard]] float getAlphaThreshold() const { return alphaThreshold_; }

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    ClippingNode();

protected:
    ~ClippingNode() override;

private:
    RefPtr<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1;
};

} // namespace engine
