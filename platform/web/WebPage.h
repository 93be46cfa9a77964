// What the page and the game tell each other: the address's query, the
// line of text under the canvas, and window.salon's status, exit code and
// first-frame time.
#pragma once

#include <optional>
#include <string>

namespace salon::web {

class WebPage {
public:
    static constexpr const char* kData = "/data";
    static constexpr const char* kAssets = "/assets";
    static constexpr const char* kScripts = "/scripts";

    // A parameter of the page's address (`?script=demo&reset=1`), or nullopt.
    [[nodiscard]] static std::optional<std::string> query(const std::string& name);

    // Shown in one line under the canvas ("" hides it).
    static void say(const std::string& text);
    static void running();
    // window.salon.firstFrameMs, the first time.
    static void firstFrameDrawn();
    // The run is over with `exitCode`.
    static void finished(int exitCode);
    // The page cannot run the game at all.
    static void failed();
    // The browser's back gesture becomes the game's back key (salon_web_back).
    static void catchBack();
};

} // namespace salon::web
