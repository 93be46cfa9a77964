// `salon --headless`: reads and checks the script, sets up the folders and
// the trace file, plays the script and returns the exit code (ScriptRunner's
// codes; a script that cannot be read or parsed gives kBadScript).
#pragma once

#include "platform/headless/CommandLine.h"

#include "platform/headless/ScriptCommand.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace salon::headless {

class HeadlessMain {
public:
    [[nodiscard]] static int run(const CommandLine& line, std::ostream& out, std::ostream& err);
    // Reads and parses a script file; nullopt, said on `err`, when it is a
    // folder, cannot be read, does not parse or has no commands (kBadScript).
    [[nodiscard]] static std::optional<Script> readScript(const std::string& path, std::ostream& err);
    // Plays the demo script instead of a window that cannot open (`reason`
    // says why), writing its trace and screenshots into the writable folder
    // unless the command line names other places, and says where they went.
    [[nodiscard]] static int runDemo(const CommandLine& line, const std::string& reason, std::ostream& out,
                                     std::ostream& err);
};

} // namespace salon::headless
