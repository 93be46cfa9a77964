// The application object: the runner creates one, calls
// applicationDidFinishLaunching once the engine is ready, and the background /
// foreground hooks when the app leaves and returns to the screen. Constructing
// one registers it as instance(); destroying it clears the registration.
#pragma once

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Returns false when the game cannot start (the runner then quits).
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // The live application, or null.
    [[nodiscard]] static Application* instance();
};

} // namespace engine
