/*
 * Turns the arguments into a CommandLine or one error message: a single pass from left to right,
 * then checks on which options go together. The first problem ends the parse. An option given
 * twice keeps its last value. Asking for help or the version skips the combination checks, but an
 * unknown argument anywhere is still an error.
 */
#include "platform/headless/CommandLine.h"

#include "engine/base/Chars.h"

#include <charconv>

namespace salon::headless {

namespace {

// Accepts a whole decimal number from 1 to `most` and nothing around it. from_chars reports
// overflow through ec and stops at the first character it cannot use, so "12px" fails on the end
// check, while "-3" parses and fails the range.
std::optional<int> positive(std::string_view s, int most) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || v < 1 || v > most)
        return std::nullopt;
    return v;
}

// Splits at the first 'x': "540x960" gives 540 and 960. "x960" fails on its empty half, and
// "540x960x2" fails because "960x2" is not a whole number.
std::optional<std::pair<int, int>> windowSize(std::string_view s) {
    auto x = s.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto w = positive(s.substr(0, x), 16384), h = positive(s.substr(x + 1), 16384);
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

} // namespace

CommandLine::Parsed CommandLine::parse(const std::vector<std::string>& args) {
    Parsed out;
    CommandLine& c = out.line;
    // Returns a copy of `out` with the options read so far still in it, so callers must look at
    // the error before using the line.
    auto fail = [&](std::string message) {
        out.error = std::move(message);
        return out;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as this option's value and moves i past it, so the loop does not
        // read it as an option. A missing or empty value fails and leaves i alone; a value
        // starting with dashes is accepted as it stands.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) return false;
            into = args[++i];
            return true;
        };
        if (a == "--headless")
            c.headless = true;
        else if (a == "--help" || a == "-h")
            c.help = true;
        else if (a == "--version")
            c.version = true;
        else if (a == "--script" || a == "--trace" || a == "--shots" || a == "--data" || a == "--assets" ||
                 a == "--replay") {
            // --assets is the final fallback, so an option added to the condition above needs its
            // own arm here or its value lands in c.assets.
            std::string& into = a == "--script"   ? c.script
                                : a == "--trace"  ? c.trace
                                : a == "--shots"  ? c.shots
                                : a == "--data"   ? c.data
                                : a == "--replay" ? c.replay
                                                  : c.assets;
            if (!value(into)) return fail(a + " needs a value");
        } else if (a == "--size") {
            std::string v;
            if (!value(v) || !(c.size = windowSize(v)))
                return fail("--size needs WIDTHxHEIGHT in pixels, e.g. 540x960");
        } else if (a == "--zoom") {
            std::string v;
            // Zero is out of range, so a missing value, unreadable text and trailing characters
            // all end in the one error below.
            double z = 0;
            if (value(v)) {
                auto [end, ec] = engine::fromChars(v.data(), v.data() + v.size(), z);
                if (ec != std::errc{} || end != v.data() + v.size()) z = 0;
            }
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too.
            if (!(z >= 0.1 && z <= 4)) return fail("--zoom needs a factor from 0.1 to 4, e.g. 0.5");
            c.zoom = z;
        } else if (a == "--screenshot-after") {
            std::string frames, file;
            // Consumes two arguments in order: "60 out.png" becomes the pair 60 and "out.png".
            if (!value(frames) || !value(file)) return fail("--screenshot-after needs FRAMES FILE");
            auto n = positive(frames, 1000000);
            if (!n) return fail("--screenshot-after needs a positive number of frames");
            c.screenshotAfter = std::pair{*n, file};
        } else {
            return fail("unknown argument '" + a + "'");
        }
    }
    if (c.help || c.version) return out;
    if (c.headless && c.script.empty()) return fail("--headless needs --script FILE");
    if (!c.headless && !c.script.empty()) return fail("--script needs --headless");
    if (c.headless && (c.size || c.zoom || c.screenshotAfter || !c.replay.empty()))
        return fail("--size, --zoom, --screenshot-after and --replay are for the desktop window; a script "
                    "sets its own window and input");
    return out;
}

std::string CommandLine::usage() {
    // This text is kept by hand apart from parse(), so a new option has to be added in both
    // places.
    return "usage:\n"
           "  salon [--size WxH] [--zoom Z] [--data DIR] [--assets DIR] [--trace FILE] [--screenshot-after "
           "FRAMES FILE] [--replay FILE]\n"
           "      opens the game in a desktop window (540x960 unless --size says otherwise)\n"
           "  salon --headless --script FILE [--trace FILE] [--shots DIR] [--data DIR] [--assets DIR]\n"
           "      plays a script with no window, writing a JSON-lines trace and screenshots\n"
           "\n"
           "  --data DIR    the writable folder (default $XDG_DATA_HOME/salon, ~/.local/share/salon)\n"
           "  --assets DIR  a folder of assets searched before the generated set\n"
           "  --zoom Z      window pixels per game pixel (default: 1, or less so the window fits the "
           "display)\n"
           "  --version     prints the version and exits\n"
           "  --replay FILE timed mouse and key events played into the window, one a line:\n"
           "                FRAME down|move|up|click X Y, FRAME key escape|backspace|back|b|n|y,\n"
           "                FRAME resize W H, FRAME quit\n"
           "exit codes: 0 done, 1 an 'expect' failed, 2 bad arguments or script line, 3 run-time failure\n";
}

} // namespace salon::headless
