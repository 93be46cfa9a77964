// The engine's side of the Android host's GL view: what its renderer and
// activity forward (surface ready, one frame, touches, keys, pause and
// resume, the folders) turned into engine calls. The game launches on the
// first surface; a later surface (the GL context was lost and made anew)
// only resizes and starts a fresh renderer, whose textures upload again from
// their CPU pixels.
//
// Everything here runs on the engine's one thread, the host's GL thread;
// the natives hand what a host calls from its UI thread over to it (see
// EngineThread.h).
#pragma once

#include "engine/input/InputEvent.h"

#include <functional>
#include <optional>
#include <string>

namespace salon::jni {

class FrameLoop {
public:
    // Seconds on a clock that never steps back (frame deltas).
    using MonotonicSeconds = std::function<double()>;

    // A frame's delta is clamped to [kMinFrameSeconds, kMaxFrameSeconds]: a
    // clock that stood still or stepped back gives the smallest step, a long
    // stall (a debugger, a slow frame) no more than a quarter second.
    static constexpr double kMinFrameSeconds = 0.001;
    static constexpr double kMaxFrameSeconds = 0.25;

    enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

    [[nodiscard]] static FrameLoop& instance();

    // Null puts the steady clock back.
    void setTimeSource(MonotonicSeconds source);

    // The writable folder (the settings store reopens there when it moves)
    // and the folder the host extracted its assets to, searched before the
    // others. An absent or empty path leaves that one as it was.
    void setPaths(const std::optional<std::string>& writable, const std::optional<std::string>& assets);

    // The host's surface is ready at width x height pixels with its GL
    // context current (or none: the game then draws nothing).
    void surfaceReady(int width, int height);

    // Steps one frame; false once the game has ended (the host finishes then).
    bool renderFrame();

    // Input in window pixels (origin top left); nothing before launch, and a
    // location that is not finite is dropped.
    void touch(TouchPhase phase, int id, float x, float y);
    // An Android key code; keys the game has no use for are ignored.
    void key(int androidKeyCode, bool pressed);

    // The activity left or came back to the screen; repeats are ignored.
    void pause();
    void resume();

    [[nodiscard]] bool launched() const { return launched_; }
    [[nodiscard]] bool drawsWithGl() const { return gl_; }
    [[nodiscard]] bool inBackground() const { return background_; }

    // The engine key of an Android key code (KEYCODE_BACK 4 is BACK).
    [[nodiscard]] static std::optional<engine::KeyCode> keyFromAndroid(int androidKeyCode);
    // The step for a frame at `now` after one at `previous` (none: a fresh
    // start, which steps one frame interval).
    [[nodiscard]] static double frameDelta(std::optional<double> previous, double now, double interval);

private:
    FrameLoop() = default;
    void launch();
    void installRenderer();
    [[nodiscard]] bool rendererSurvived() const;
    [[nodiscard]] double now() const;

    MonotonicSeconds time_;
    std::optional<double> lastFrame_;
    std::string assetPath_;
    const void* glContext_ = nullptr;
    bool launched_ = false;
    bool gl_ = false;
    bool background_ = false;
};

} // namespace salon::jni
