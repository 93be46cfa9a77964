// The `salon` command line, shared by both modes:
//
//   salon [--size WxH] [--zoom Z] [--data DIR] [--assets DIR] [--trace FILE]
//         [--screenshot-after FRAMES FILE] [--replay FILE] desktop window
//   salon --headless --script FILE [--trace FILE] [--shots DIR]
//         [--data DIR] [--assets DIR]                      scripted, no window
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace salon::headless {

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::string script;
    std::string trace;                       // "" = no trace
    std::string shots;                       // "" = the current folder
    std::string data;                        // "" = the default writable folder
    std::string assets;                      // "" = the generated set only
    std::optional<std::pair<int, int>> size; // desktop window, pixels
    // Desktop: window pixels per game pixel (nullopt = 1, or less to fit the display).
    std::optional<double> zoom;
    // Desktop: save the window's picture after that many frames, then quit.
    std::optional<std::pair<int, std::string>> screenshotAfter;
    // Desktop: timed synthetic input played into the window ("" = none).
    std::string replay;

    struct Parsed;
    [[nodiscard]] static Parsed parse(const std::vector<std::string>& args);
    [[nodiscard]] static std::string usage();
};

struct CommandLine::Parsed {
    CommandLine line;
    std::optional<std::string> error;
};

} // namespace salon::headless
