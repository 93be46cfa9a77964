// The root of a displayed tree: the director runs one scene at a time. A scene
// is the size of the design frame and is placed by its origin. Its name is
// what the trace reports when it starts running; the game names scenes after
// their layer class.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    [[nodiscard]] static RefPtr<Scene> create();

    Scene();
    bool init() override;

    // The name the trace reports: the scene's own name when set, else its
    // first child's name, else that child's class name (without namespaces),
    // else "Scene".
    [[nodiscard]] std::string getTraceName() const;

protected:
    ~Scene() override = default;
};

} // namespace engine
