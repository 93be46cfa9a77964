/*
 * Parses a text script into SDL events tagged with frame numbers and feeds them to SDL as the game
 * reaches those frames. load() reads a file and leaves the work to parse(), which stops at the
 * first bad line and returns no replay at all. Because parse() refuses frames that go backwards,
 * the event list is sorted, and pushDue() needs only an index that moves forward. The window id is
 * unknown while parsing, so pushDue() fills it in on a copy of each event.
 */
#include "platform/desktop/DesktopReplay.h"

#include <SDL_video.h>

#include <array>
#include <charconv>
#include <fstream>
#include <sstream>
#include <utility>

namespace salon::desktop {

namespace {

// Far enough below the largest int that the frame after it, which a click needs for its release,
// still fits.
constexpr int kMostFrames = 100'000'000;
constexpr int kMostCoordinate = 100'000;

// The whole word must be a number: from_chars stops at the first foreign character, so comparing
// its end pointer rejects "12x". Overflow arrives as an error code, and `least` and `most` are
// both allowed values.
std::optional<int> number(std::string_view s, int least, int most) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || v < least || v > most)
        return std::nullopt;
    return v;
}

// Carriage returns count as blanks, so files with Windows line ends parse the same. The views
// point into the given line and are valid only as long as its text is.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

std::optional<SDL_Keycode> keyNamed(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, SDL_Keycode>, 6> kKeys{{
        {"escape", SDLK_ESCAPE},
        {"backspace", SDLK_BACKSPACE},
        {"back", SDLK_AC_BACK},
        {"b", SDLK_b},
        {"n", SDLK_n},
        {"y", SDLK_y},
    }};
    for (const auto& [n, key] : kKeys)
        if (n == name) return key;
    return std::nullopt;
}

// Builds press and release alike; the window id is left for pushDue().
SDL_Event button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.button.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode code) {
    SDL_Event e{};
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = code;
    return e;
}

} // namespace

// `held`, `heldX` and `heldY` follow the scripted mouse from line to line, so that a move can
// carry the button state and relative motion a real one would have.
std::optional<DesktopReplay> DesktopReplay::parse(std::string_view text, std::string* error) {
    DesktopReplay replay;
    int lineNumber = 0, lastFrame = 1;
    bool held = false;
    int heldX = 0, heldY = 0;
    auto fail = [&](const std::string& why) -> std::optional<DesktopReplay> {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    std::size_t at = 0;
    // The last line needs no newline: its end is taken as the text's size, and `at` then steps
    // past that and ends the loop. Blank and comment lines still count, so error messages match an
    // editor's line numbers.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = words(line);
        if (w.empty()) continue;

        auto frame = number(w[0], 1, kMostFrames);
        if (!frame) return fail("a line starts with its frame, a whole number from 1");
        // Equal frames are allowed, and their events keep the order of the lines. Since lastFrame
        // starts at 1, the first line may name any frame in range.
        if (*frame < lastFrame)
            return fail("frame " + std::to_string(*frame) + " is earlier than the line before (frame " +
                        std::to_string(lastFrame) + ")");
        lastFrame = *frame;
        if (w.size() < 2) return fail("an event follows the frame");
        const std::string_view what = w[1];
        auto push = [&](int f, const SDL_Event& e) { replay.events_.push_back({f, e}); };

        if (what == "down" || what == "move" || what == "up" || what == "click") {
            std::optional<int> x, y;
            // A wrong number of words leaves both values empty, so one check below covers missing,
            // extra and malformed coordinates.
            if (w.size() == 4) {
                x = number(w[2], 0, kMostCoordinate);
                y = number(w[3], 0, kMostCoordinate);
            }
            if (!x || !y) return fail(std::string(what) + " needs X Y in window coordinates");
            if (what == "move") {
                SDL_Event e{};
                e.motion.type = SDL_MOUSEMOTION;
                // DesktopInput cancels the finger when a motion arrives without this button bit,
                // so a drag between down and up depends on it.
                e.motion.state = held ? SDL_BUTTON_LMASK : 0;
                e.motion.x = *x;
                e.motion.y = *y;
                // Relative motion as SDL reports it while the button is held.
                e.motion.xrel = held ? *x - heldX : 0;
                e.motion.yrel = held ? *y - heldY : 0;
                push(*frame, e);
            } else if (what == "down") {
                push(*frame, button(SDL_MOUSEBUTTONDOWN, *x, *y));
            } else if (what == "up") {
                push(*frame, button(SDL_MOUSEBUTTONUP, *x, *y));
            } else {
                push(*frame, button(SDL_MOUSEBUTTONDOWN, *x, *y));
                // A click at frame 10 presses in frame 10 and releases in frame 11, so the game
                // steps once with the finger down. A following line for frame 10 is then refused,
                // which keeps the list sorted.
                push(*frame + 1, button(SDL_MOUSEBUTTONUP, *x, *y));
                // The next line may not land between the two.
                lastFrame = *frame + 1;
            }
            // Only a down starts holding, and a move merely keeps it; an up or a click ends it.
            // The position is remembered in every case.
            held = what == "down" || (held && what == "move");
            heldX = *x;
            heldY = *y;
        } else if (what == "key") {
            auto code = w.size() == 3 ? keyNamed(w[2]) : std::nullopt;
            if (!code) return fail("key needs one of escape, backspace, back, b, n, y");
            // Both halves fall in the same frame; DesktopInput acts on the release.
            push(*frame, key(SDL_KEYDOWN, *code));
            push(*frame, key(SDL_KEYUP, *code));
        } else if (what == "resize") {
            std::optional<int> width, height;
            if (w.size() == 4) {
                width = number(w[2], 1, kMostCoordinate);
                height = number(w[3], 1, kMostCoordinate);
            }
            if (!width || !height) return fail("resize needs W H in window coordinates");
            SDL_Event e{};
            e.window.type = SDL_WINDOWEVENT;
            // This event only carries the wanted size to pushDue(), which resizes the window and
            // does not queue the event itself.
            e.window.event = SDL_WINDOWEVENT_RESIZED;
            e.window.data1 = *width;
            e.window.data2 = *height;
            push(*frame, e);
        } else if (what == "quit") {
            if (w.size() != 2) return fail("quit takes nothing more");
            SDL_Event e{};
            e.quit.type = SDL_QUIT;
            push(*frame, e);
        } else {
            return fail("unknown event '" + std::string(what) + "'");
        }
    }
    return replay;
}

std::optional<DesktopReplay> DesktopReplay::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read the replay " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    auto replay = parse(text.str(), &why);
    if (!replay && error) *error = path + ": " + why;
    return replay;
}

// Takes everything up to and including `frame`, so events of a frame that was passed over are
// delivered late and not lost. next_ never goes back, which means a replay object plays once.
int DesktopReplay::pushDue(int frame, std::uint32_t windowId) {
    int pushed = 0;
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        SDL_Event e = events_[next_++].event;
        switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.button.windowID = windowId;
            break;
        case SDL_MOUSEMOTION:
            e.motion.windowID = windowId;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            e.key.windowID = windowId;
            break;
        case SDL_WINDOWEVENT:
            // A resize is the player dragging the window's edge: the window
            // itself changes, and SDL reports it as it reports a real one.
            if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
                // Counted as pushed although nothing is queued here; `continue` skips the push
                // below.
                SDL_SetWindowSize(window, e.window.data1, e.window.data2);
                ++pushed;
            }
            continue;
        default:
            break;
        }
        // SDL returns 1 only when the event was queued. One that was filtered out or failed is not
        // counted and not tried again, as next_ has already moved on.
        if (SDL_PushEvent(&e) == 1) ++pushed;
    }
    return pushed;
}

} // namespace salon::desktop
