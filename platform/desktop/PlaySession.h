// The game as a person plays it on a computer, in the desktop window or in
// a browser page: the simulated host and ad SDK with their overlays drawn
// over the game, analytics appended to analytics.jsonl in the writable
// folder, a notice on screen when the settings cannot be saved or read, the
// game's frame shown as large as fits in the window's framebuffer, and the
// body of the frame loop.
//
// The runner installs the clock, the random seed, the audio and the
// renderer, sets the director's frame size to the game's and makes the
// writable folder before start(); it delivers input through a PlayerInput
// on simulation().
#pragma once

#include "platform/desktop/DesktopSimulation.h"
#include "platform/desktop/OverlayLayer.h"
#include "platform/headless/RunnerNotices.h"

#include "engine/base/Geometry.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace salon::desktop {

class PlaySession {
public:
    // The game's frame in pixels: what it lays out for, whatever size the
    // window shows it at.
    PlaySession(int gameWidth, int gameHeight);
    // Takes the game, its scenes and the director down.
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // Launches the game; false (said on `err`) when it did not launch.
    bool start(const std::string& dataFolder, std::ostream& err);

    [[nodiscard]] DesktopSimulation& simulation() { return *sim_; }
    [[nodiscard]] int gameWidth() const { return width_; }
    [[nodiscard]] int gameHeight() const { return height_; }

    // The window's framebuffer is now `pixels`: the game's frame is drawn
    // into the largest centred area of it that keeps the frame's aspect.
    void place(engine::Size pixels);
    [[nodiscard]] const engine::Rect& area() const { return area_; }
    // A framebuffer pixel (origin top left) to the game's frame pixels.
    [[nodiscard]] engine::Vec2 toGamePixels(engine::Vec2 framebufferPixel) const;

    // One frame of `dt` seconds, `elapsed` seconds after launch: what falls
    // due in the simulation, the overlays (and a cover while the app is in
    // the background), the game's frame, and the overlays alone while the
    // game's loop is stopped.
    void frame(double dt, double elapsed, bool inBackground);

private:
    int width_, height_;
    engine::Rect area_;
    std::unique_ptr<headless::RunnerNotices> notices_;
    std::string notice_;
    double noticeUntil_ = -1;
    double elapsed_ = 0;
    std::unique_ptr<DesktopSimulation> sim_;
    engine::RefPtr<OverlayLayer> overlay_;
    bool launched_ = false;
};

} // namespace salon::desktop
