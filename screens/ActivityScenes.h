// The one place that maps an activity number (`WhichLevel`) to its scene:
// 1 hair spa, 2 hair treatment, 3 hairstyle choice, 4 nails, 5 makeup,
// 6 dress-up, 7 photo shoot. Any other number gives null, and the caller
// keeps its own scene.
#pragma once

#include "engine/base/Ref.h"

namespace engine {
class Scene;
}

namespace salon {

[[nodiscard]] engine::RefPtr<engine::Scene> createActivityScene(int whichLevel);

// The styling stage of activity 3, which the hairstyle choice opens.
[[nodiscard]] engine::RefPtr<engine::Scene> createHairStyleScene();

// Replaces the running scene with the activity's; false (and nothing
// replaced) for a number outside 1 to 7.
bool openActivity(int whichLevel);

} // namespace salon
