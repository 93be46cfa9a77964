// A node the size of the visible area, placed by its origin; game screens
// derive from it and add their sprites to it.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    [[nodiscard]] static RefPtr<Layer> create();

    Layer();
    bool init() override;

protected:
    ~Layer() override = default;
};

} // namespace engine
