// The one application object the engine drives. At launch it fits the design
// frame to the window and publishes the result as game state, seeds the
// settings store on the first launch of an installation, loads the sound
// switches and the ad timers, starts analytics and runs the first scene.
// In the background it stops the frame loop and mutes; in the foreground it
// restarts and restores the switched-on volumes. Destroying it shuts the
// audio engine down.
#pragma once

#include "engine/app/Application.h"
#include "engine/base/Ref.h"

#include <memory>

namespace engine {
class Node;
class Scene;
} // namespace engine

namespace salon {

class GameApp : public engine::Application {
public:
    using SceneFactory = engine::RefPtr<engine::Scene> (*)();

    GameApp() = default;
    ~GameApp() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The process-wide owner the native entry point hands the instance to:
    // creating one destroys the instance it held before.
    static GameApp& createOwned();
    [[nodiscard]] static GameApp* owned();
    static void destroyOwned();

    // The first scene launch runs (the start-up loading screen). Until one is
    // set, an empty scene of that screen's name stands in; null restores it.
    static void setFirstSceneFactory(SceneFactory factory);
    [[nodiscard]] static engine::RefPtr<engine::Scene> createFirstScene();

    // The sound switches: a non-zero argument means on. Switching on stores
    // and applies the standard volume (music 0.1, effects 0.7), off stores 0.
    static void setMusicStatus(float on);
    static void setSoundStatus(float on);

    // Squeezes a scene's root below the ad SDK's top banner, once: while the
    // root still has vertical scale 1 and the SDK reports a height H that
    // leaves part of the window, the root is anchored at its bottom centre
    // and scaled vertically to 1 - H / window height. Also starts the
    // background music when none plays.
    static void GetBannerHeight(engine::Node* root);
};

// The banner fit every activity runs on its root layer at creation: at once
// and then every second for as long as the root lives.
void viewScale(engine::Node* root);

} // namespace salon
