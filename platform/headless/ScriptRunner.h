// Plays a parsed script on the engine with no window. Nothing reaches the
// game except what the script asks for: time moves only through `wait` and
// the input lines (each steps one 1/60 s frame to deliver its events), the
// wall clock moves with the frames and by `clock +S`, host callbacks come
// from `native` lines, and the simulated ad SDK answers queries and reports
// rewarded-ad events as the `sdk` lines say.
//
// Defaults before `launch`: window 1080 x 1920, wall clock 2026-12-22
// 12:00:00 local, seed 1, network on, no interstitial and no rewarded ad ever
// loaded, a shown rewarded video earns its reward, no icon ad, banner height
// 0. `launch` runs the native entry point, then the application's launch.
// The run stops at the end of the script, at `quit`, when an `expect` fails
// or when the game ends itself.
//
// run() plays the whole script at once. A runner that must hand control
// back now and then (a browser page between its ticks) plays the same lines
// in hunks instead: start(), advance() until it returns true, finish(). Both
// ways step exactly the same frames in the same order.
#pragma once

#include "platform/headless/GameSdkEvents.h"
#include "platform/headless/ScriptCommand.h"
#include "platform/headless/SimulatedAdSdk.h"
#include "platform/headless/SimulatedHost.h"

#include "engine/base/BackgroundWriter.h"
#include "engine/render/GlContext.h"
#include "engine/render/Renderer.h"

#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class FixedClock;
class Renderer;
} // namespace engine

namespace salon::headless {

class ScriptRunner {
public:
    static constexpr int kDone = 0;
    static constexpr int kExpectFailed = 1;
    static constexpr int kBadScript = 2;
    static constexpr int kRuntimeFailure = 3;
    static constexpr double kFramesPerSecond = 60.0;
    static constexpr double kFrame = 1.0 / kFramesPerSecond;

    // The surfaceless EGL context of a machine with no window (Mesa).
    [[nodiscard]] static std::unique_ptr<engine::GlContext> surfacelessContext(int width, int height,
                                                                               std::string* error);

    struct Options {
        std::string scriptName = "script"; // in messages: "<scriptName>:<line>: ..."
        std::string shotsDir = ".";
        // Draw with OpenGL ES, so screenshots hold real pixels. Without it
        // the null renderer draws nothing and a `screenshot` line fails.
        bool gl = true;
        // Where the GL context comes from at `launch` (the script's window
        // size): a page's canvas, say. Unset: surfacelessContext.
        engine::GlContextFactory glContext;
        // Hears each screenshot once its frame is drawn, with the file name
        // the script gave and the path it is written to (finish() waits for
        // the file). On the surfaceless context the pixels are read when the
        // next frame is drawn or at finish(), so the rasteriser draws while
        // the script goes on.
        std::function<void(const std::string& file, const std::string& path)> onScreenshot;
    };

    explicit ScriptRunner(Options options, std::ostream& out, std::ostream& err);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Plays every line in order, then waits for the screenshots still being
    // written; returns one of the exit codes above.
    [[nodiscard]] int run(const Script& script);

    // Takes the script to play (a copy); nothing runs yet.
    void start(Script script);
    // Plays lines until `frames` more frames have been stepped or the run
    // is over; true once it is. A line that steps a frame or two by itself
    // (a tap, a key) may take the hunk that far past its end; a wait or a
    // drag stops at it and goes on in the next hunk.
    [[nodiscard]] bool advance(long long frames);
    // Once advance() said the run is over: waits for the screenshots still
    // being written and returns the exit code, as run() does.
    [[nodiscard]] int finish();

    [[nodiscard]] SimulatedAdSdk& sdk() { return *sdk_; }
    [[nodiscard]] SimulatedHost& host() { return *host_; }
    // Frames stepped since launch (background frames included).
    [[nodiscard]] long long frames() const { return frames_; }

    // The most memory the process held at the end of any frame or
    // screenshot, with the bytes of textures alive at that moment (CPU
    // pixels and GPU storage).
    struct MemoryPeak {
        std::int64_t residentBytes = 0;
        std::int64_t textureBytes = 0;
        long long frame = 0;
    };
    [[nodiscard]] const MemoryPeak& memoryPeak() const { return peak_; }

private:
    // Frames a line still has to step, in order: a run of plain frames, or
    // one touch delivered with its frame.
    struct Pending {
        long long frames = 0;
        int touchPhase = -1; // 0 began, 1 moved, 2 ended; -1 for plain frames
        engine::Vec2 at;
    };

    // Steps what the current line left pending until the frame count
    // reaches `until`; true when nothing is left.
    bool runPending(long long until);
    // After a line and all its frames: a game that ended itself stops the run.
    void lineFinished(int lineNumber);
    int execute(const ScriptLine& line);
    // Reports the screenshots whose writing failed: those finished so far,
    // or (all) every one, waiting for them.
    int checkShots(bool all);
    int launch(int lineNumber);
    // A GL context with the renderer for it, or why there is none.
    struct GlStart {
        std::unique_ptr<engine::GlContext> context;
        std::unique_ptr<engine::Renderer> renderer;
        std::string error;
        // Set when the context was made on another thread and left current
        // on none: makes it current on the calling thread.
        std::function<bool()> makeCurrent;
    };
    static GlStart makeGl(const engine::GlContextFactory& make, int width, int height);
    // The surfaceless context and its renderer, made on any thread and left
    // current on none.
    static GlStart startSurfaceless(int width, int height);
    void takeGl(GlStart gl);
    void stepFrame();
    void updateClock();
    void sampleMemory();
    void queueTouch(int phase, const engine::Vec2& at);
    void drag(const DragCommand& d);
    int screenshot(const ScreenshotCommand& s, int lineNumber);
    int expectScene(const ExpectSceneCommand& e, int lineNumber);
    std::ostream& fault(int lineNumber);

    Options options_;
    std::ostream& out_;
    std::ostream& err_;
    GameSdkEvents events_;
    std::shared_ptr<SimulatedAdSdk> sdk_;
    std::shared_ptr<SimulatedHost> host_;

    // Set-up taken at launch.
    int width_ = 1080, height_ = 1920;
    engine::LocalDate start_{2026, 12, 22, 12, 0, 0};
    std::uint64_t seed_ = 1;

    Script script_;
    std::size_t nextLine_ = 0;
    int currentLine_ = 0;
    std::deque<Pending> pending_;
    bool over_ = false;
    int code_ = kDone;

    bool launched_ = false;
    bool stopped_ = false; // quit, or the game ended itself
    long long frames_ = 0;
    std::int64_t launchMs_ = 0;
    std::int64_t extraMs_ = 0; // wall-clock moves of `clock +S`
    engine::FixedClock* clock_ = nullptr;
    std::unique_ptr<engine::GlContext> gl_;
    struct Shot {
        int line;
        std::shared_ptr<engine::Renderer::FramebufferShot> shot;
    };
    std::vector<Shot> shots_; // being read or written
    MemoryPeak peak_;
    int statm_ = -1;       // /proc/self/statm, read after every frame
    bool noStatm_ = false; // the system has none
    std::string glError_;
};

} // namespace salon::headless
