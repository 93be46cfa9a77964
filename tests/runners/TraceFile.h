// Test helpers for the end-to-end runs: reads a JSON-lines trace back into
// trace records (flat objects of strings, numbers and booleans, as the trace
// writes them) and runs the `salon` executable.
#pragma once

#include "engine/base/Trace.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace salon::headless::test {

// The records of the file, or nullopt when it is missing or a line does not
// parse (the reason in `error`).
std::optional<std::vector<engine::TraceRecord>> readTrace(const std::string& path,
                                                          std::string* error = nullptr);
std::optional<engine::TraceRecord> parseTraceLine(std::string_view line);

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs `salon` (the one built next to the tests) with the given arguments
// and environment assignments ("NAME=value", or "-NAME" to unset), through
// `launcher` (a command and its arguments, e.g. xvfb-run) when given,
// capturing its output.
RunResult runSalon(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                   const std::vector<std::string>& launcher = {});
// The same for any program.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {}, const std::vector<std::string>& launcher = {});

// A fresh empty folder under the temporary directory, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] std::string operator/(std::string_view name) const {
        return path_ + "/" + std::string(name);
    }

private:
    std::string path_;
};

} // namespace salon::headless::test
