// The commands of a headless script, one per line, as the parser produces
// them. Coordinates are engine coordinates; times are seconds.
#pragma once

#include "engine/base/Clock.h"
#include "engine/base/Geometry.h"
#include "engine/input/InputEvent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace salon::headless {

struct NativeMethod;

// Set-up, allowed only before `launch`.
struct WindowCommand {
    int width = 0, height = 0; // pixels
};
struct ClockSetCommand {
    engine::LocalDate local; // wall clock at launch
};
struct SeedCommand {
    std::uint64_t seed = 0;
};

// Simulated host and ad SDK; allowed anywhere.
struct HostNetworkCommand {
    bool connected = true;
};
enum class AdKind { INTERSTITIAL, REWARDED };
struct SdkReadyCommand {
    AdKind kind = AdKind::INTERSTITIAL;
    std::optional<double> after; // seconds from this line (from launch before it); nullopt = never
};
struct SdkRewardCommand {
    bool earn = true; // what a shown rewarded video ends with
};
struct SdkIconCommand {
    bool loaded = false;
};
struct SdkBannerHeightCommand {
    int pixels = 0;
};
struct ClockAdvanceCommand {
    double seconds = 0; // moves only the wall clock
};

struct LaunchCommand {};

// Allowed only after `launch`.
struct WaitCommand {
    double seconds = 0;
};
enum class PointerPhase { TAP, DOWN, MOVE, UP };
struct PointerCommand {
    PointerPhase phase = PointerPhase::TAP;
    engine::Vec2 at;
};
struct DragCommand {
    engine::Vec2 from, to;
    double seconds = 0;
    int steps = 1;
};
struct KeyCommand {
    engine::KeyCode key = engine::KeyCode::BACK;
};
struct HostLifecycleCommand {
    bool background = true; // false: back to the foreground
};
struct NativeCommand {
    const NativeMethod* method = nullptr; // from NativeMethodTable, never null once parsed
    std::vector<double> args;
};
struct ScreenshotCommand {
    std::string file; // a plain file name ending in ".png"
};
struct ExpectSceneCommand {
    std::string name;
};
struct QuitCommand {};

using ScriptCommand =
    std::variant<WindowCommand, ClockSetCommand, SeedCommand, HostNetworkCommand, SdkReadyCommand,
                 SdkRewardCommand, SdkIconCommand, SdkBannerHeightCommand, ClockAdvanceCommand, LaunchCommand,
                 WaitCommand, PointerCommand, DragCommand, KeyCommand, HostLifecycleCommand, NativeCommand,
                 ScreenshotCommand, ExpectSceneCommand, QuitCommand>;

struct ScriptLine {
    int number = 0; // 1-based line in the file
    ScriptCommand command;
};

struct Script {
    std::vector<ScriptLine> lines;
};

} // namespace salon::headless
