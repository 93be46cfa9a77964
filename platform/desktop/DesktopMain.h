// `salon` with a window: the game in a portrait SDL2 window (540 x 960 unless
// --size says otherwise) with the real clock and a random seed, sound
// through SDL2, analytics appended to analytics.jsonl in the writable
// folder, and the simulated host and ad SDK drawing their banners, ads and
// dialogs over the game. The mouse is the finger; Escape or Backspace is
// the back key; B sends the app to the background and back; N toggles the
// network; Y / N answer the quit dialog.
//
// With --screenshot-after FRAMES FILE the run is a reproducible capture:
// every frame steps exactly 1/60 s, the clock starts at 2026-12-22 12:00:00
// and moves with the frames, the seed is 1, nothing is heard, and after
// FRAMES frames the window's picture is saved to FILE and the game quits.
// With --replay FILE (see DesktopReplay) the run is reproducible the same
// way and the file's events are pushed into the window's event queue at
// their frames; its `quit` line closes the window. A replay that cannot be
// read or parsed ends the run with exit code 2.
#pragma once

#include "platform/headless/CommandLine.h"

#include <optional>
#include <string>

namespace salon::desktop {

class DesktopMain {
public:
    static constexpr int kDefaultWidth = 540, kDefaultHeight = 960;

    // The exit code, or nullopt (with the reason in `whyNot`) when there is
    // no display to open a window on.
    [[nodiscard]] static std::optional<int> run(const headless::CommandLine& line, std::string& whyNot);
};

} // namespace salon::desktop
