// The game for a person in the page: the canvas fitted to the window (its
// drawing buffer at the display's pixels, the game's frame laid out once
// for the size it had at launch and shown as large as fits after a resize),
// the real clock and a random seed, sound through Web Audio, the simulated
// host and ad SDK drawn over the game as in the desktop window, and the
// browser's input: the left mouse button or the first finger is the finger,
// Escape, Backspace and the back gesture are the back key, the tab hidden
// and shown again is the app going to the background and coming back, and
// the desktop window's keys B, N and Y do what they do there. The frame
// loop runs on the browser's animation frames, each advancing the game by
// the time since the last one (at most 0.1 s).
#pragma once

namespace salon::web {

class WebPlay {
public:
    // Starts the game once /data is loaded; it runs until the player quits.
    static void start();
};

} // namespace salon::web
