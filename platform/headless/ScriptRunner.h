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
#pragma once

#include "platform/headless/GameSdkEvents.h"
#include "platform/headless/ScriptCommand.h"
#include "platform/headless/SimulatedAdSdk.h"
#include "platform/headless/SimulatedHost.h"

#include "engine/base/BackgroundWriter.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class EglContext;
class FixedClock;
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

    struct Options {
        std::string scriptName = "script"; // in messages: "<scriptName>:<line>: ..."
        std::string shotsDir = ".";
        // Draw with OpenGL ES on a surfaceless EGL display, so screenshots
        // hold real pixels. Without it the null renderer draws nothing and a
        // `screenshot` line fails.
        bool gl = true;
    };

    explicit ScriptRunner(Options options, std::ostream& out, std::ostream& err);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Plays every line in order, then waits for the screenshots still being
    // written; returns one of the exit codes above.
    [[nodiscard]] int run(const Script& script);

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
    int play(const Script& script);
    int execute(const ScriptLine& line);
    // Reports the screenshots whose writing failed: those finished so far,
    // or (all) every one, waiting for them.
    int checkShots(bool all);
    int launch(int lineNumber);
    void stepFrame();
    void stepFrames(long long count);
    void updateClock();
    void sampleMemory();
    void queueTouch(int phase, const engine::Vec2& at);
    int drag(const DragCommand& d);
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

    bool launched_ = false;
    bool stopped_ = false; // quit, or the game ended itself
    long long frames_ = 0;
    std::int64_t launchMs_ = 0;
    std::int64_t extraMs_ = 0; // wall-clock moves of `clock +S`
    engine::FixedClock* clock_ = nullptr;
    std::unique_ptr<engine::EglContext> gl_;
    struct Shot {
        int line;
        std::shared_ptr<engine::BackgroundWriter::Ticket> ticket;
    };
    std::vector<Shot> shots_; // being written
    MemoryPeak peak_;
    int statm_ = -1; // /proc/self/statm, read after every frame
    std::string glError_;
};

} // namespace salon::headless
