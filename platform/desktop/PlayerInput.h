// What a person's mouse or finger and keys do to the game on a computer,
// whichever window delivers them (the desktop's SDL window, a browser page):
// finger 0 goes down, moves and comes up in the game's frame pixels (a press
// on one of the simulation's overlays goes to the simulation instead), the
// back key closes a dismissable overlay first, the app goes to the
// background and comes back (the director paused and the application's
// hooks called, as the host does, and the app-open ad on return), the
// network toggles and the quit dialog is answered.
#pragma once

#include "platform/desktop/DesktopSimulation.h"

#include "engine/base/Geometry.h"

namespace salon::desktop {

class PlayerInput {
public:
    // The keys a player has, whatever the window calls them.
    enum class Key {
        BACK,       // Escape, Backspace, a browser's back gesture
        BACKGROUND, // B: to the background and back
        NETWORK,    // N: no to the quit dialog, else the network on or off
        YES,        // Y: yes to the quit dialog
    };

    explicit PlayerInput(DesktopSimulation& simulation) : sim_(simulation) {}

    void press(engine::Vec2 pixels);
    // A move while the finger is down; nothing otherwise.
    void drag(engine::Vec2 pixels);
    void release(engine::Vec2 pixels);
    // The game loses a finger it will not see lifted.
    void cancel();
    // What the key did, as one line for the player ("" when nothing to say).
    std::string key(Key key);
    // To the background or back to the foreground; false when already there.
    bool setBackground(bool background);

    [[nodiscard]] bool inBackground() const { return background_; }
    // True while a press that went to the game is held.
    [[nodiscard]] bool fingerDown() const { return fingerInGame_; }

private:
    void queueBack();

    DesktopSimulation& sim_;
    engine::Vec2 lastFinger_;
    bool fingerInGame_ = false;
    bool background_ = false;
};

} // namespace salon::desktop
