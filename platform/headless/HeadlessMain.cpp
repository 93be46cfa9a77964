/*
 * Plays a script without a window and turns each outcome into an exit code. run() reads the script
 * and checks the assets before it sets up folders or opens the trace, so bad input is reported
 * first. runDemo() edits a copy of the command line and hands it to run(), with the settings in a
 * temporary folder.
 */
#include "platform/headless/HeadlessMain.h"

#include "platform/headless/RunnerFolders.h"
#include "platform/headless/RunnerNotices.h"
#include "platform/headless/ScriptParser.h"
#include "platform/headless/ScriptRunner.h"
#include "platform/headless/TraceFileSink.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

namespace salon::headless {

std::optional<Script> HeadlessMain::readScript(const std::string& path, std::ostream& err) {
    std::error_code ec;
    // On Linux a folder can open as a stream and fail only when read, which would look like an
    // empty script. With ec the check does not throw; a path it cannot examine goes on to the open
    // below.
    if (std::filesystem::is_directory(path, ec)) {
        err << "salon: the script " << path << " is a folder, not a file\n";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "salon: cannot read the script " << path << "\n";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    ParsedScript parsed = ScriptParser::parse(text.str());
    if (!parsed.ok()) {
        err << path << ":" << parsed.error->line << ": " << parsed.error->message << "\n";
        return std::nullopt;
    }
    if (parsed.script.lines.empty()) {
        err << "salon: the script " << path << " has no commands\n";
        return std::nullopt;
    }
    // A member of a local is not moved by a plain return, so without std::move the script would be
    // copied.
    return std::move(parsed.script);
}

int HeadlessMain::run(const CommandLine& line, std::ostream& out, std::ostream& err) {
    std::optional<Script> script = readScript(line.script, err);
    if (!script) return ScriptRunner::kBadScript;
    if (auto bad = RunnerFolders::checkAssets(line.assets)) {
        err << "salon: " << *bad << "\n";
        return ScriptRunner::kBadScript;
    }

    std::string why;
    if (!RunnerFolders::install(RunnerFolders::dataFolder(line.data), line.assets, &why)) {
        err << "salon: " << why << "\n";
        return ScriptRunner::kRuntimeFailure;
    }

    std::unique_ptr<TraceFileSink> trace;
    // The sink is opened only when a trace was named, and null then means failure, with the reason
    // in `why`.
    if (!line.trace.empty() && !(trace = TraceFileSink::open(line.trace, &why))) {
        err << "salon: " << why << "\n";
        return ScriptRunner::kRuntimeFailure;
    }

    int code;
    {
        // This scope ends the runner first and the notices after it, both while the trace sink
        // still exists.
        RunnerNotices notices(err);
        ScriptRunner::Options options;
        options.scriptName = line.script;
        options.shotsDir = line.shots.empty() ? "." : line.shots;
        ScriptRunner runner(options, out, err);
        code = runner.run(*script);
    }
    return code;
}

int HeadlessMain::runDemo(const CommandLine& line, const std::string& reason, std::ostream& out,
                          std::ostream& err) {
    std::error_code ec;
    CommandLine demo = line;
    demo.headless = true;
    demo.size.reset();
    demo.screenshotAfter.reset();
    demo.replay.clear();
    demo.script = RunnerFolders::demoScript();
    std::string data = RunnerFolders::dataFolder(line.data);
    // These defaults use the player's data folder, worked out before demo.data becomes the
    // temporary one, so the trace and screenshots survive the clean-up.
    if (demo.trace.empty()) demo.trace = data + "/demo-trace.jsonl";
    if (demo.shots.empty()) demo.shots = data + "/demo-shots";
    // The demo plays a first launch in a fresh folder of its own: the
    // player's saved settings are neither read nor changed.
    std::string scratch = (std::filesystem::temp_directory_path(ec) / "salon-demo-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so from here on `scratch` is the folder
    // itself.
    if (ec || !mkdtemp(scratch.data())) {
        err << "salon: cannot make a folder for the demo's settings under " << scratch << "\n";
        return ScriptRunner::kRuntimeFailure;
    }
    demo.data = scratch;
    out << "salon: " << reason << "; playing the headless demo script " << demo.script << "\n";
    int code = run(demo, out, err);
    // Done whatever the demo returned; a failed removal is ignored and leaves the exit code as it
    // was.
    std::filesystem::remove_all(scratch, ec);
    out << "salon: demo finished (exit " << code << "); screenshots in " << demo.shots << ", trace in "
        << demo.trace << "\n";
    return code;
}

} // namespace salon::headless
