#include "platform/desktop/DesktopInput.h"

#include "engine/app/Application.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"

#include <ostream>

namespace salon::desktop {

DesktopInput::DesktopInput(DesktopSimulation& simulation, std::ostream* messages)
    : sim_(simulation), messages_(messages) {}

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
        mouseDown(e.button, sizes);
        break;
    case SDL_MOUSEMOTION:
        mouseMoved(e.motion, sizes);
        break;
    case SDL_MOUSEBUTTONUP:
        mouseUp(e.button, sizes);
        break;
    case SDL_KEYUP:
        // Acting on the release keeps a held key from repeating the action.
        if (!e.key.repeat) key(e.key.keysym.sym);
        break;
    default:
        break;
    }
}

void DesktopInput::mouseDown(const SDL_MouseButtonEvent& e, const WindowSizes& sizes) {
    if (e.button != SDL_BUTTON_LEFT || background_ || fingerInGame_) return;
    engine::Vec2 p = toPixels(e.x, e.y, sizes);
    if (sim_.click(p)) return;
    fingerInGame_ = true;
    lastFinger_ = p;
    engine::Director::instance().getEventDispatcher().queue(engine::TouchBegan{0, p});
}

void DesktopInput::mouseMoved(const SDL_MouseMotionEvent& e, const WindowSizes& sizes) {
    if (!fingerInGame_) return;
    if (!(e.state & SDL_BUTTON_LMASK)) {
        // The button came up where the window did not see it (another
        // window took the mouse): the finger is gone without a lift.
        cancelFinger();
        return;
    }
    lastFinger_ = toPixels(e.x, e.y, sizes);
    engine::Director::instance().getEventDispatcher().queue(engine::TouchMoved{0, lastFinger_});
}

void DesktopInput::mouseUp(const SDL_MouseButtonEvent& e, const WindowSizes& sizes) {
    if (e.button != SDL_BUTTON_LEFT || !fingerInGame_) return;
    fingerInGame_ = false;
    engine::Director::instance().getEventDispatcher().queue(engine::TouchEnded{0, toPixels(e.x, e.y, sizes)});
}

void DesktopInput::cancelFinger() {
    if (!fingerInGame_) return;
    fingerInGame_ = false;
    engine::Director::instance().getEventDispatcher().queue(engine::TouchCancelled{0, lastFinger_});
}

void DesktopInput::windowEvent(const SDL_WindowEvent& e, const WindowSizes& sizes) {
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (sizes.pixelWidth <= 0 || sizes.pixelHeight <= 0) break;
        engine::Director::instance().setFrameSize(
            {static_cast<float>(sizes.pixelWidth), static_cast<float>(sizes.pixelHeight)});
        sim_.resize(sizes.pixelWidth, sizes.pixelHeight);
        break;
    default:
        break;
    }
}

void DesktopInput::queueBack() {
    auto& events = engine::Director::instance().getEventDispatcher();
    events.queue(engine::KeyPressed{engine::KeyCode::BACK});
    events.queue(engine::KeyReleased{engine::KeyCode::BACK});
}

void DesktopInput::toggleBackground() {
    engine::Director& director = engine::Director::instance();
    engine::Application* app = engine::Application::instance();
    background_ = !background_;
    if (background_) {
        cancelFinger();
        if (app) app->applicationDidEnterBackground();
        director.pause();
        say("in the background (B to come back)");
    } else {
        director.resume();
        if (app) app->applicationWillEnterForeground();
        sim_.cameToForeground();
        say("back in the foreground");
    }
}

void DesktopInput::key(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
        if (!background_ && !sim_.back()) queueBack();
        break;
    case SDLK_b:
        toggleBackground();
        break;
    case SDLK_n:
        if (!sim_.answerQuitDialog(false)) {
            sim_.toggleNetwork();
            say(sim_.networkConnected() ? "network on" : "network off");
        }
        break;
    case SDLK_y:
        sim_.answerQuitDialog(true);
        break;
    default:
        break;
    }
}

void DesktopInput::say(const char* text) {
    if (messages_) *messages_ << "salon: " << text << "\n";
}

} // namespace salon::desktop
