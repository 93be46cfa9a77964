// Reads a headless script: one command a line, `#` starts a comment, blank
// lines are skipped. Besides each line's own shape it checks the order of the
// script: set-up lines (`window`, `clock DATE TIME`, `seed`) only before
// `launch`, input and `native` lines only after it, one `launch`, a finger
// that is down before `move`/`up` and up before `down`/`tap`/`drag`, and
// `host background`/`host foreground` in turn. The first fault stops the
// parse; its line number and message are reported.
#pragma once

#include "platform/headless/ScriptCommand.h"

#include <optional>
#include <string>
#include <string_view>

namespace salon::headless {

struct ScriptError {
    int line = 0; // 1-based
    std::string message;
};

struct ParsedScript {
    Script script;
    std::optional<ScriptError> error;
    [[nodiscard]] bool ok() const { return !error; }
};

class ScriptParser {
public:
    [[nodiscard]] static ParsedScript parse(std::string_view text);
};

} // namespace salon::headless
