// Where the activity frame hands control to the flow screens: the loading
// screen between activities (next button), the girl selection (done button)
// and the exit popup (home button). The flow screens register their factories
// here at start-up, so the frame does not depend on them. A hook left unset
// makes its button do nothing beyond its own bookkeeping, noted once in the
// trace.
#pragma once

#include "engine/base/Ref.h"

namespace engine {
class Node;
class Scene;
} // namespace engine

namespace salon {

class FlowHooks {
public:
    using SceneFactory = engine::RefPtr<engine::Scene> (*)();
    using PopupFactory = engine::RefPtr<engine::Node> (*)();

    // Null clears a hook.
    static void setLoadingScreen(SceneFactory factory);
    static void setGirlSelection(SceneFactory factory);
    static void setExitPopup(PopupFactory factory);

    // A new scene or popup from the registered factory; null when none is set.
    [[nodiscard]] static engine::RefPtr<engine::Scene> createLoadingScreen();
    [[nodiscard]] static engine::RefPtr<engine::Scene> createGirlSelection();
    [[nodiscard]] static engine::RefPtr<engine::Node> createExitPopup();

    // Clears every hook (tests).
    static void reset();
};

} // namespace salon
