/*
 * Draws the node's own subtree between the renderer's stencil calls. The stencil is held apart
 * from the children, so enter, exit, cleanup and drawing are each passed on to it by hand.
 */
#include "engine/nodes/ClippingNode.h"

#include "engine/render/Renderer.h"

namespace engine {

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode() = default;

RefPtr<ClippingNode> ClippingNode::create(Node* stencil) {
    RefPtr<ClippingNode> node = createNode<ClippingNode>();
    if (node) node->setStencil(stencil);
    return node;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil_.get() == stencil) return;
    // A swap in the running scene takes the old stencil out before its reference is dropped, then
    // brings the new one in.
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    stencil_ = stencil;
    if (stencil_ && isRunning()) stencil_->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    if (!stencil_) {
        // Nothing to clip against: the content shows only when inverted.
        if (inverted_) Node::visit(renderer, parentToWorld);
        return;
    }
    const float z = getGlobalZOrder();
    // When the renderer declines the stencil, the content is drawn unclipped and endStencil is not
    // called.
    if (!renderer.beginStencil(inverted_, alphaThreshold_, z)) {
        Node::visit(renderer, parentToWorld);
        return;
    }
    // The stencil needs this node's full transform as its parent's, while Node::visit below is
    // given parentToWorld and applies the node's own transform itself.
    const AffineTransform world = parentToWorld * getNodeToParentTransform();
    stencil_->visit(renderer, world);
    renderer.beginStencilContent(z);
    Node::visit(renderer, parentToWorld);
    renderer.endStencil(z);
}

} // namespace engine
