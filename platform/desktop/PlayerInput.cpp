/*
 * Turns pointer and key input into engine events queued on the director's dispatcher, after the
 * simulation has had first claim on a press or the back key. One flag ties a press to its drag and
 * release, so a press that the simulation took, or that came while in the background, sends the
 * game no move or end either.
 */
#include "platform/desktop/PlayerInput.h"

#include "engine/app/Application.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"

namespace salon::desktop {

void PlayerInput::press(engine::Vec2 p) {
    if (background_ || fingerInGame_) return;
    if (sim_.click(p)) return;
    fingerInGame_ = true;
    // Kept because cancel() is given no position: after a press at (10, 20) and a drag to (30,
    // 40), the cancel is reported at (30, 40).
    lastFinger_ = p;
    engine::Director::instance().getEventDispatcher().queue(engine::TouchBegan{0, p});
}

void PlayerInput::drag(engine::Vec2 p) {
    if (!fingerInGame_) return;
    lastFinger_ = p;
    engine::Director::instance().getEventDispatcher().queue(engine::TouchMoved{0, p});
}

void PlayerInput::release(engine::Vec2 p) {
    if (!fingerInGame_) return;
    fingerInGame_ = false;
    engine::Director::instance().getEventDispatcher().queue(engine::TouchEnded{0, p});
}

void PlayerInput::cancel() {
    if (!fingerInGame_) return;
    fingerInGame_ = false;
    engine::Director::instance().getEventDispatcher().queue(engine::TouchCancelled{0, lastFinger_});
}

void PlayerInput::queueBack() {
    auto& events = engine::Director::instance().getEventDispatcher();
    events.queue(engine::KeyPressed{engine::KeyCode::BACK});
    events.queue(engine::KeyReleased{engine::KeyCode::BACK});
}

bool PlayerInput::setBackground(bool background) {
    if (background == background_) return false;
    engine::Director& director = engine::Director::instance();
    engine::Application* app = engine::Application::instance();
    background_ = background;
    if (background_) {
        // A held finger is cancelled and the application told before the director pauses; on
        // return the director resumes before the application hears of it.
        cancel();
        if (app) app->applicationDidEnterBackground();
        director.pause();
    } else {
        director.resume();
        if (app) app->applicationWillEnterForeground();
        sim_.cameToForeground();
    }
    return true;
}

std::string PlayerInput::key(Key key) {
    switch (key) {
    case Key::BACK:
        if (!background_ && !sim_.back()) queueBack();
        break;
    case Key::BACKGROUND:
        setBackground(!background_);
        // setBackground() has already flipped background_ here, so the text describes the new
        // state.
        return background_ ? "in the background (B to come back)" : "back in the foreground";
    case Key::NETWORK:
        // The network is toggled only when there was no quit dialog to take the "no".
        if (!sim_.answerQuitDialog(false)) {
            sim_.toggleNetwork();
            return sim_.networkConnected() ? "network on" : "network off";
        }
        break;
    case Key::YES:
        sim_.answerQuitDialog(true);
        break;
    }
    return {};
}

} // namespace salon::desktop
