/*
 * Sorts SDL events into finger, key and quit actions. handle() switches on the event type:
 * left-button and motion events go through toPixels() to the player, key releases go to key(), and
 * window events go to windowEvent(). The caller passes the window sizes with each event, so none
 * are remembered here. A quit request only raises a flag that stays set; the loop outside has to
 * ask for it and stop.
 */
#include "platform/desktop/DesktopInput.h"

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"

#include <ostream>

namespace salon::desktop {

DesktopInput::DesktopInput(DesktopSimulation& simulation, std::ostream* messages)
    : sim_(simulation), player_(simulation), messages_(messages) {}

// Each axis is scaled by its own ratio of drawable pixels to window units. With a window 540 wide
// over 1080 drawable pixels, x = 100 becomes 200; when both widths are equal the coordinate passes
// unchanged.
engine::Vec2 DesktopInput::toPixels(int x, int y, const WindowSizes& sizes) {
    // A window that reports no size yet is taken as one drawable pixel per
    // window unit.
    float sx = sizes.width > 0 && sizes.pixelWidth > 0
                   ? static_cast<float>(sizes.pixelWidth) / static_cast<float>(sizes.width)
                   : 1.0f;
    float sy = sizes.height > 0 && sizes.pixelHeight > 0
                   ? static_cast<float>(sizes.pixelHeight) / static_cast<float>(sizes.height)
                   : 1.0f;
    return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

void DesktopInput::handle(const SDL_Event& e, const WindowSizes& sizes) {
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        windowEvent(e.window, sizes);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) player_.press(toPixels(e.button.x, e.button.y, sizes));
        break;
    case SDL_MOUSEMOTION:
        // Motion with no finger down is hovering, which has no touch counterpart, so it is
        // dropped.
        if (!player_.fingerDown()) break;
        // Without the button held, it came up where the window did not see
        // it (another window took the mouse): the finger is gone without a lift.
        if (e.motion.state & SDL_BUTTON_LMASK)
            player_.drag(toPixels(e.motion.x, e.motion.y, sizes));
        else
            player_.cancel();
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) player_.release(toPixels(e.button.x, e.button.y, sizes));
        break;
    case SDL_KEYUP:
        // Acting on the release keeps a held key from repeating the action.
        if (!e.key.repeat) key(e.key.keysym.sym);
        break;
    default:
        break;
    }
}

void DesktopInput::windowEvent(const SDL_WindowEvent& e, const WindowSizes& sizes) {
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // A size of zero or less is skipped, so the director and the simulation keep their
        // previous size. Otherwise both get the same one, which keeps the game's frame and the
        // overlays in step.
        if (sizes.pixelWidth <= 0 || sizes.pixelHeight <= 0) break;
        engine::Director::instance().setFrameSize(
            {static_cast<float>(sizes.pixelWidth), static_cast<float>(sizes.pixelHeight)});
        sim_.resize(sizes.pixelWidth, sizes.pixelHeight);
        break;
    default:
        break;
    }
}

void DesktopInput::key(SDL_Keycode key) {
    std::string said;
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
        said = player_.key(PlayerInput::Key::BACK);
        break;
    case SDLK_b:
        said = player_.key(PlayerInput::Key::BACKGROUND);
        break;
    case SDLK_n:
        said = player_.key(PlayerInput::Key::NETWORK);
        break;
    case SDLK_y:
        said = player_.key(PlayerInput::Key::YES);
        break;
    default:
        break;
    }
    // An empty string means the key had nothing to report.
    if (messages_ && !said.empty()) *messages_ << "salon: " << said << "\n";
}

} // namespace salon::desktop
