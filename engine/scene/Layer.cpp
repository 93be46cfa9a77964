/*
 * Takes its size from the director once, in init(), and scales and rotates about its centre, not
 * its origin.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/Director.h"

namespace engine {

RefPtr<Layer> Layer::create() {
    return createNode<Layer>();
}

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
}

bool Layer::init() {
    setContentSize(Director::instance().getVisibleSize());
    return true;
}

} // namespace engine
