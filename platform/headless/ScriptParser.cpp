/*
 * Turns the text of a script into a list of typed commands in one pass. parse() cuts the text into
 * lines, strips comments and hands each line's words to parseLine(), which picks the command by
 * its first word and reads the arguments through LineParser. One ScriptState goes along from line
 * to line and carries what earlier lines established, so order faults are found without playing
 * anything. A fault is thrown as a LineFault from any depth and caught in parse(), which then
 * drops the commands gathered so far.
 */
#include "platform/headless/ScriptParser.h"

#include "engine/base/Chars.h"

#include "platform/headless/NativeMethodTable.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace salon::headless {

namespace {

// A fault in one line; caught per line and turned into a ScriptError.
struct LineFault {
    std::string message;
};

// Being [[noreturn]], it can stand at the end of a function that must return a value, as in
// onOff() and parseLine().
[[noreturn]] void fail(std::string message) {
    throw LineFault{std::move(message)};
}

// Bounds the time one command may name; several waits in a row can add up to more.
constexpr int kMostSeconds = 86400;

// The words are views into the script text and hold only as long as it does, so commands that keep
// a name copy it into a std::string. Runs of blanks give no empty words: "tap  3 4" has three.
std::vector<std::string_view> tokenize(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole word must be consumed, so "12x" is refused. Infinity and NaN are refused too: a NaN
// compares false with everything and would slip through the range checks of the callers.
std::optional<double> toNumber(std::string_view s) {
    if (s.empty() || s.front() == '+') return std::nullopt;
    double v = 0;
    auto [end, ec] = engine::fromChars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Here too the whole word counts: "1.5" stops at the point and is refused. A value too large for
// long long comes back as an error code and does not wrap.
std::optional<long long> toInteger(std::string_view s) {
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Typed access to the words of one line, word 0 being the command. The accessors index without
// checking bounds, so a caller must settle the count with expectCount() or size() first. command()
// relies on parse() skipping lines without words.
class LineParser {
public:
    explicit LineParser(std::vector<std::string_view> tokens) : t_(std::move(tokens)) {}

    [[nodiscard]] std::string_view command() const { return t_[0]; }

    // `args` leaves out the command itself, so expectCount(2, ...) wants three words. The message
    // puts the outer quotes around `usage`; a usage that names several forms therefore carries
    // only the inner ones.
    void expectCount(std::size_t args, std::string_view usage) const {
        if (t_.size() != args + 1) fail("expected '" + std::string(usage) + "'");
    }
    [[nodiscard]] std::string_view word(std::size_t i) const { return t_[i]; }

    [[nodiscard]] double number(std::size_t i, std::string_view what) const {
        auto v = toNumber(t_[i]);
        if (!v) fail(std::string(what) + " must be a number, not '" + std::string(t_[i]) + "'");
        return *v;
    }
    // Played time runs frame by frame, so it is bounded to catch a slip
    // such as 1e9 that would never end.
    [[nodiscard]] double seconds(std::size_t i) const {
        double v = number(i, "seconds");
        if (v < 0) fail("seconds must not be negative");
        if (v > kMostSeconds) fail("seconds must be at most " + std::to_string(kMostSeconds) + " (a day)");
        return v;
    }
    // Both limits are inclusive, and the message quotes them as given.
    [[nodiscard]] long long integer(std::size_t i, std::string_view what, long long lo, long long hi) const {
        auto v = toInteger(t_[i]);
        if (!v || *v < lo || *v > hi)
            fail(std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
                 std::to_string(hi) + ", not '" + std::string(t_[i]) + "'");
        return *v;
    }
    [[nodiscard]] bool onOff(std::size_t i) const {
        if (t_[i] == "on") return true;
        if (t_[i] == "off") return false;
        fail("expected 'on' or 'off', not '" + std::string(t_[i]) + "'");
    }
    // Takes two words, i and i + 1, which is why `drag` reads its points at 1 and 3.
    [[nodiscard]] engine::Vec2 point(std::size_t i) const {
        return {static_cast<float>(number(i, "x")), static_cast<float>(number(i + 1, "y"))};
    }
    [[nodiscard]] std::size_t size() const { return t_.size(); }

private:
    std::vector<std::string_view> t_;
};

// 2024 and 2000 are leap years, 1900 and 2023 are not.
bool isLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

engine::LocalDate parseDateTime(std::string_view date, std::string_view time) {
    // Gives -1 for anything but digits. Each field is range-checked further down and -1 is outside
    // every range, so "2024-0x-10" ends as "no such date".
    auto field = [](std::string_view s, std::size_t pos, std::size_t len) -> int {
        int v = 0;
        for (std::size_t k = pos; k < pos + len; ++k) {
            if (s[k] < '0' || s[k] > '9') return -1;
            v = v * 10 + (s[k] - '0');
        }
        return v;
    };
    constexpr std::string_view usage = "expected 'clock YYYY-MM-DD HH:MM:SS' or 'clock +SECONDS'";
    // The lengths are checked first: the separators and field() read at fixed positions without a
    // bounds check.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' || time.size() != 8 || time[2] != ':' ||
        time[5] != ':')
        fail(std::string(usage));
    engine::LocalDate d{field(date, 0, 4), field(date, 5, 2), field(date, 8, 2),
                        field(time, 0, 2), field(time, 3, 2), field(time, 6, 2)};
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be known to be 1 to 12 before it indexes kDays.
    if (d.year < 1970 || d.month < 1 || d.month > 12 || d.day < 1)
        fail("no such date '" + std::string(date) + "'");
    // For 2023-02-29 this gives 28, so the day is refused; for 2024-02-29 it gives 28 + 1 = 29 and
    // the day passes.
    int days = kDays[d.month - 1] + (d.month == 2 && isLeapYear(d.year) ? 1 : 0);
    if (d.day > days) fail("no such date '" + std::string(date) + "'");
    if (d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59)
        fail("no such time '" + std::string(time) + "'");
    return d;
}

// The order rules that span lines.
struct ScriptState {
    // Set by `launch` and not cleared again within a script.
    bool launched = false;
    // Follows `down` and `up` only; `tap` and `drag` lift their own finger, so they leave it as it
    // was.
    bool fingerDown = false;
    // Starts in the foreground, so the first lifecycle line has to be `host background`.
    bool background = false;

    void requireBeforeLaunch(std::string_view cmd) const {
        if (launched) fail("'" + std::string(cmd) + "' must come before 'launch'");
    }
    void requireLaunched(std::string_view cmd) const {
        if (!launched) fail("'" + std::string(cmd) + "' needs 'launch' first");
    }
    // `down` is the state the command needs: true for `move` and `up`, false for `down`, `tap` and
    // `drag`.
    void requireFinger(bool down, std::string_view cmd) const {
        if (fingerDown != down)
            fail(down ? "'" + std::string(cmd) + "' needs a finger down ('down X Y' first)"
                      : "'" + std::string(cmd) + "' while a finger is down ('up X Y' first)");
    }
};

// Takes no ScriptState because these lines are allowed both before and after `launch`.
ScriptCommand parseSdk(const LineParser& p) {
    if (p.size() < 2) fail("expected 'sdk interstitial|rewarded|reward|icon|banner-height ...'");
    std::string_view what = p.word(1);
    if (what == "interstitial" || what == "rewarded") {
        AdKind kind = what == "interstitial" ? AdKind::INTERSTITIAL : AdKind::REWARDED;
        std::string usage = "sdk " + std::string(what) + " after SECONDS|never";
        // "never" makes a line of three words and "after SECONDS" one of four, so it has to be
        // matched before the count is checked.
        if (p.size() == 3 && p.word(2) == "never") return SdkReadyCommand{kind, std::nullopt};
        p.expectCount(3, usage);
        if (p.word(2) != "after") fail("expected '" + usage + "'");
        return SdkReadyCommand{kind, p.seconds(3)};
    }
    if (what == "reward") {
        p.expectCount(2, "sdk reward earn|fail");
        if (p.word(2) == "earn") return SdkRewardCommand{true};
        if (p.word(2) == "fail") return SdkRewardCommand{false};
        fail("expected 'earn' or 'fail', not '" + std::string(p.word(2)) + "'");
    }
    if (what == "icon") {
        p.expectCount(2, "sdk icon on|off");
        return SdkIconCommand{p.onOff(2)};
    }
    if (what == "banner-height") {
        p.expectCount(2, "sdk banner-height PIXELS");
        return SdkBannerHeightCommand{static_cast<int>(p.integer(2, "the banner height", 0, 100000))};
    }
    fail("unknown sdk setting '" + std::string(what) + "'");
}

ScriptCommand parseHost(const LineParser& p, ScriptState& s) {
    // Handled first because it has one word more than the lifecycle events and, unlike them, no
    // order rule.
    if (p.size() >= 2 && p.word(1) == "network") {
        p.expectCount(2, "host network on|off");
        return HostNetworkCommand{p.onOff(2)};
    }
    p.expectCount(1, "host network on|off', 'host background' or 'host foreground");
    std::string_view what = p.word(1);
    if (what != "background" && what != "foreground") fail("unknown host event '" + std::string(what) + "'");
    bool background = what == "background";
    s.requireLaunched("host " + std::string(what));
    // The two events must alternate: a second `host background` without a `host foreground`
    // between is a fault.
    if (s.background == background)
        fail(background ? "the app is already in the background" : "the app is not in the background");
    s.background = background;
    return HostLifecycleCommand{background};
}

ScriptCommand parseNative(const LineParser& p) {
    if (p.size() < 2) fail("expected 'native NAME [ARGS...]'");
    const NativeMethod* m = NativeMethodTable::find(p.word(1));
    if (!m) fail("unknown native method '" + std::string(p.word(1)) + "'");
    std::size_t want = m->argKinds.size();
    if (p.size() - 2 != want)
        fail("native method '" + std::string(m->name) + "' takes " + std::to_string(want) + " argument" +
             (want == 1 ? "" : "s") + ", not " + std::to_string(p.size() - 2));
    // Arguments travel as doubles whatever their kind. An 'i' is first held to the range of int,
    // which a double represents exactly.
    NativeCommand cmd{m, {}};
    // Words 0 and 1 are `native` and the method's name, so argument i is word i + 2; messages
    // count arguments from 1.
    for (std::size_t i = 0; i < want; ++i) {
        if (m->argKinds[i] == 'i')
            cmd.args.push_back(static_cast<double>(p.integer(i + 2, "argument " + std::to_string(i + 1),
                                                             std::numeric_limits<int>::min(),
                                                             std::numeric_limits<int>::max())));
        else
            cmd.args.push_back(p.number(i + 2, "argument " + std::to_string(i + 1)));
    }
    return cmd;
}

// Shared by `down`, `move` and `up`. The finger state changes only after both order checks have
// passed, so it describes the script up to and including this line.
ScriptCommand parsePointer(const LineParser& p, ScriptState& s, PointerPhase phase) {
    std::string cmd(p.command());
    p.expectCount(2, cmd + " X Y");
    s.requireLaunched(cmd);
    s.requireFinger(phase == PointerPhase::MOVE || phase == PointerPhase::UP, cmd);
    if (phase == PointerPhase::DOWN) s.fingerDown = true;
    if (phase == PointerPhase::UP) s.fingerDown = false;
    return PointerCommand{phase, p.point(1)};
}

ScriptCommand parseLine(const LineParser& p, ScriptState& s) {
    std::string_view c = p.command();
    if (c == "window") {
        p.expectCount(2, "window W H");
        s.requireBeforeLaunch(c);
        return WindowCommand{static_cast<int>(p.integer(1, "the width", 1, 16384)),
                             static_cast<int>(p.integer(2, "the height", 1, 16384))};
    }
    if (c == "clock") {
        // The plus sign tells the two forms apart: `clock +SECONDS` may come before or after
        // `launch`, the date form only before it.
        if (p.size() == 2 && !p.word(1).empty() && p.word(1).front() == '+') {
            // The sign is cut off because toNumber() refuses a leading plus; "+5" gives 5, while
            // "++5" is a fault.
            auto v = toNumber(p.word(1).substr(1));
            if (!v || *v < 0) fail("expected 'clock +SECONDS' with a number of seconds");
            // Bounded like 'wait', so that the wall clock's milliseconds never overflow.
            if (*v > kMostSeconds)
                fail("seconds must be at most " + std::to_string(kMostSeconds) + " (a day)");
            return ClockAdvanceCommand{*v};
        }
        p.expectCount(2, "clock YYYY-MM-DD HH:MM:SS' or 'clock +SECONDS");
        s.requireBeforeLaunch("clock YYYY-MM-DD HH:MM:SS");
        return ClockSetCommand{parseDateTime(p.word(1), p.word(2))};
    }
    if (c == "seed") {
        p.expectCount(1, "seed N");
        s.requireBeforeLaunch(c);
        std::uint64_t v = 0;
        std::string_view w = p.word(1);
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // Parsing into an unsigned type refuses a minus sign, and a number above the 64-bit range
        // is reported as an error, so neither wraps round to some other seed.
        if (ec != std::errc{} || end != w.data() + w.size())
            fail("the seed must be a whole number from 0 to 18446744073709551615, not '" + std::string(w) +
                 "'");
        return SeedCommand{v};
    }
    if (c == "sdk") return parseSdk(p);
    if (c == "host") return parseHost(p, s);
    if (c == "launch") {
        p.expectCount(0, "launch");
        if (s.launched) fail("the game is already launched");
        s.launched = true;
        return LaunchCommand{};
    }
    if (c == "wait") {
        p.expectCount(1, "wait SECONDS");
        s.requireLaunched(c);
        return WaitCommand{p.seconds(1)};
    }
    if (c == "tap") {
        p.expectCount(2, "tap X Y");
        s.requireLaunched(c);
        s.requireFinger(false, c);
        return PointerCommand{PointerPhase::TAP, p.point(1)};
    }
    if (c == "down") return parsePointer(p, s, PointerPhase::DOWN);
    if (c == "move") return parsePointer(p, s, PointerPhase::MOVE);
    if (c == "up") return parsePointer(p, s, PointerPhase::UP);
    if (c == "drag") {
        p.expectCount(6, "drag X1 Y1 X2 Y2 SECONDS STEPS");
        s.requireLaunched(c);
        s.requireFinger(false, c);
        return DragCommand{p.point(1), p.point(3), p.seconds(5),
                           static_cast<int>(p.integer(6, "the number of steps", 1, 100000))};
    }
    if (c == "key") {
        p.expectCount(1, "key back");
        if (p.word(1) != "back") fail("unknown key '" + std::string(p.word(1)) + "' (only 'back')");
        s.requireLaunched(c);
        return KeyCommand{engine::KeyCode::BACK};
    }
    if (c == "native") {
        // The name and arguments are checked before the launch rule, so an unknown method is
        // reported as such even ahead of `launch`.
        ScriptCommand cmd = parseNative(p);
        s.requireLaunched(c);
        return cmd;
    }
    if (c == "screenshot") {
        p.expectCount(1, "screenshot NAME.png");
        std::string_view f = p.word(1);
        // More than four characters rules out a bare ".png", and it also makes f.front() valid.
        // Refusing both kinds of slash keeps the picture directly in the screenshot folder.
        if (f.size() <= 4 || !f.ends_with(".png") || f.find('/') != std::string_view::npos ||
            f.find('\\') != std::string_view::npos || f.front() == '.')
            fail("a screenshot needs a plain file name ending in .png, not '" + std::string(f) + "'");
        s.requireLaunched(c);
        return ScreenshotCommand{std::string(f)};
    }
    if (c == "expect") {
        // The size test comes first because word(1) does not check it.
        if (p.size() < 2 || p.word(1) != "scene") fail("expected 'expect scene NAME'");
        p.expectCount(2, "expect scene NAME");
        s.requireLaunched(c);
        return ExpectSceneCommand{std::string(p.word(2))};
    }
    if (c == "quit") {
        p.expectCount(0, "quit");
        // Allowed even before `launch`. The lines after it are still parsed and can still be
        // faulty.
        return QuitCommand{};
    }
    fail("unknown command '" + std::string(c) + "'");
}

} // namespace

ParsedScript ScriptParser::parse(std::string_view text) {
    ParsedScript out;
    ScriptState state;
    int number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Without a final newline the last line runs to the end of the text; with one, no extra
        // empty line is counted.
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++number;
        // The comment sign cuts anywhere, even inside a word: "seed 5#x" reads as "seed 5".
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        // For files with CR LF line ends: tokenize() splits at spaces and tabs only, so the CR
        // would stick to the last word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto tokens = tokenize(line);
        // Skipped lines have already been counted, so reported numbers match the file.
        if (tokens.empty()) continue;
        try {
            out.script.lines.push_back({number, parseLine(LineParser(std::move(tokens)), state)});
        } catch (const LineFault& f) {
            out.error = ScriptError{number, f.message};
            // The caller gets the full script or an error, never the first half of a script.
            out.script.lines.clear();
            return out;
        }
    }
    return out;
}

} // namespace salon::headless
