// `?script=NAME`: the page plays /scripts/NAME.salon through the headless
// runner, as `salon --headless --script` does: the same trace lines (into
// window.salon.trace, each the JSON text of one line of the native trace
// file), the same screenshots (window.salon.shots, by the script's file
// name, as base64 PNG), the same exit code (window.salon.exitCode once
// window.salon.status is "done"). The canvas's drawing buffer takes the
// script's window size. The runner plays hunks of frames between the
// browser's ticks, for some milliseconds of each, so it runs far faster
// than real time and the page stays alive.
#pragma once

#include <string>

namespace salon::web {

class WebScript {
public:
    // Script names are letters, digits, '_' and '-': nothing else reaches a path.
    [[nodiscard]] static bool validName(const std::string& name);
    // Starts playing once /data is loaded.
    static void start(const std::string& name);
};

} // namespace salon::web
