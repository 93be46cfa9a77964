// Timed synthetic input for the desktop window, played through SDL's own
// event queue so it takes the same path as the mouse and keyboard. A replay
// is text, one event a line, `#` starting a comment:
//
//   FRAME down X Y     left button down at window coordinates X Y
//   FRAME move X Y     the mouse moves (with the button when it is down)
//   FRAME up X Y       left button up
//   FRAME click X Y    down in FRAME, up in the next frame
//   FRAME key NAME     a key pressed and released: escape, backspace, back,
//                      b, n or y
//   FRAME resize W H   the window is resized to W x H (window coordinates)
//   FRAME quit         the window is closed
//
// FRAME counts from 1; an event of frame N is handled before the game steps
// its Nth frame. Frames never go back.
#pragma once

#include <SDL_events.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace salon::desktop {

class DesktopReplay {
public:
    struct Timed {
        int frame = 0;
        SDL_Event event{};
    };

    // The replay, or nullopt with "line N: what is wrong" in `error`.
    [[nodiscard]] static std::optional<DesktopReplay> parse(std::string_view text,
                                                            std::string* error = nullptr);
    [[nodiscard]] static std::optional<DesktopReplay> load(const std::string& path,
                                                           std::string* error = nullptr);

    // Pushes the events of `frame` onto SDL's queue (SDL's event subsystem
    // must be started), addressed to window `windowId`; returns how many.
    int pushDue(int frame, std::uint32_t windowId);

    [[nodiscard]] const std::vector<Timed>& events() const { return events_; }

private:
    std::vector<Timed> events_;
    std::size_t next_ = 0;
};

} // namespace salon::desktop
