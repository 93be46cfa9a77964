// Hears key presses and releases (KeyCode::BACK is the phone's back key).
#pragma once

#include "engine/input/EventListener.h"
#include "engine/input/InputEvent.h"

#include <functional>

namespace engine {

class Event;

class EventListenerKeyboard : public EventListener {
public:
    [[nodiscard]] static RefPtr<EventListenerKeyboard> create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

} // namespace engine
