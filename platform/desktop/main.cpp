// `salon`: the desktop window, or with --headless the script runner.
#include "platform/headless/CommandLine.h"
#include "platform/headless/HeadlessMain.h"
#include "platform/headless/RunnerFolders.h"
#include "salon/Version.h"

#ifdef SALON_HAVE_DESKTOP
#include "platform/desktop/DesktopMain.h"
#endif

#include <iostream>
#include <string>
#include <vector>

#ifdef SALON_HAVE_DESKTOP
// Under the leak checker: SDL's video start-up leaves one allocation of the
// system's D-Bus library unreachable, which is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by name and ignores leaks whose stack matches the
    // pattern.
    return "leak:libdbus-1.so\n";
}
#endif

// Settles errors, help and version first, then picks a mode. Results go to stdout and complaints
// to stderr, and exit code 2 means the arguments were refused.
int main(int argc, char** argv) {
    using salon::headless::CommandLine;
    using salon::headless::HeadlessMain;

    auto parsed = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.error) {
        std::cerr << "salon: " << *parsed.error << "\n\n" << CommandLine::usage();
        return 2;
    }
    const CommandLine& line = parsed.line;
    if (line.help) {
        std::cout << CommandLine::usage();
        return 0;
    }
    if (line.version) {
        std::cout << "salon " << SALON_VERSION;
        // Tests the first character, so an empty commit string leaves the brackets out.
        if (*SALON_GIT_COMMIT) std::cout << " (commit " << SALON_GIT_COMMIT << ")";
        std::cout << "\n";
        return 0;
    }
    // Checked ahead of the mode choice, so a bad assets folder stops the window, the script and
    // the demo alike.
    if (auto bad = salon::headless::RunnerFolders::checkAssets(line.assets)) {
        std::cerr << "salon: " << *bad << "\n";
        return 2;
    }
    if (line.headless) return HeadlessMain::run(line, std::cout, std::cerr);
#ifdef SALON_HAVE_DESKTOP
    std::string whyNot;
    // A code means the desktop run is over, even if it failed; no code means falling back to the
    // demo, with whyNot as the reason shown.
    if (auto code = salon::desktop::DesktopMain::run(line, whyNot)) return *code;
    return HeadlessMain::runDemo(line, whyNot, std::cout, std::cerr);
#else
    return HeadlessMain::runDemo(line, "this salon was built without the desktop window", std::cout,
                                 std::cerr);
#endif
}
