// Turns the desktop window's SDL events into what a phone would give the
// game, through PlayerInput: the left mouse button is finger 0 (in drawable
// pixels, so a high-DPI window maps right), Escape, Backspace and the
// Android back key are the back key, B sends the app to the background and
// brings it back, N toggles the simulated network or says no to the quit
// dialog, Y says yes to it. A window size change resizes the director's
// frame; closing the window asks to quit.
#pragma once

#include "platform/desktop/DesktopSimulation.h"
#include "platform/desktop/PlayerInput.h"

#include "engine/base/Geometry.h"

#include <SDL_events.h>

#include <iosfwd>

namespace salon::desktop {

// The window in SDL's mouse coordinates and its drawable in pixels; they
// differ on a high-DPI display.
struct WindowSizes {
    int width = 0, height = 0;
    int pixelWidth = 0, pixelHeight = 0;
    bool operator==(const WindowSizes&) const = default;
};

class DesktopInput {
public:
    // `messages` hears one line for each change the player should notice
    // (background, network); null keeps quiet.
    DesktopInput(DesktopSimulation& simulation, std::ostream* messages);

    // Handles one event; `sizes` is the window as it stands now.
    void handle(const SDL_Event& event, const WindowSizes& sizes);

    // A mouse position in window coordinates to drawable pixels.
    [[nodiscard]] static engine::Vec2 toPixels(int x, int y, const WindowSizes& sizes);

    [[nodiscard]] bool quitRequested() const { return quit_; }
    [[nodiscard]] bool inBackground() const { return player_.inBackground(); }
    // True while the left button that went down on the game is held.
    [[nodiscard]] bool fingerDown() const { return player_.fingerDown(); }

private:
    void windowEvent(const SDL_WindowEvent& e, const WindowSizes& sizes);
    void key(SDL_Keycode key);

    DesktopSimulation& sim_;
    PlayerInput player_;
    std::ostream* messages_;
    bool quit_ = false;
};

} // namespace salon::desktop
