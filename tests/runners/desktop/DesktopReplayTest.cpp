// Replay files: what each line becomes (as SDL events at their frames), the
// lines refused and why, and the events arriving through SDL's own queue at
// their frames.
#include "platform/desktop/DesktopReplay.h"

#include "tests/runners/TraceFile.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>

namespace salon::desktop {
namespace {

using Events = std::vector<std::string>;

// One event as "FRAME what", with what matters for it.
std::string describe(int frame, const SDL_Event& e) {
    // The frame number opens the text in each branch, so an event at the wrong frame fails the
    // comparison just as a wrong position does.
    std::string f = std::to_string(frame) + " ";
    auto at = [](int x, int y) { return " " + std::to_string(x) + "," + std::to_string(y); };
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The left button is taken for granted; a different one adds a suffix, which no expected
        // list contains.
        return f + (e.type == SDL_MOUSEBUTTONDOWN ? "down" : "up") + at(e.button.x, e.button.y) +
               (e.button.button == SDL_BUTTON_LEFT ? "" : " not-left");
    case SDL_MOUSEMOTION:
        // Relative motion is printed only when it isn't zero, and at() brings its own leading
        // space: a held move from 10,20 to 13,24 reads "move 13,24 held by 3,4".
        return f + "move" + at(e.motion.x, e.motion.y) + (e.motion.state & SDL_BUTTON_LMASK ? " held" : "") +
               (e.motion.xrel || e.motion.yrel ? " by" + at(e.motion.xrel, e.motion.yrel) : "");
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Keys appear as SDL's numeric key codes, which is why the tests build their expected
        // strings from the SDLK_ constants.
        return f + (e.type == SDL_KEYDOWN ? "press " : "release ") + std::to_string(e.key.keysym.sym);
    case SDL_QUIT:
        return f + "quit";
    // Other event types are printed rather than dropped, so a stray one in the queue makes the
    // lists differ.
    default:
        return f + "type " + std::to_string(e.type);
    }
}

Events describeAll(const DesktopReplay& replay) {
    Events out;
    for (const auto& t : replay.events())
        out.push_back(describe(t.frame, t.event));
    return out;
}

TEST(DesktopReplay, EachLineBecomesItsEventsAtItsFrame) {
    struct Case {
        const char* text;
        Events events;
    };
    const std::string esc = std::to_string(SDLK_ESCAPE), bs = std::to_string(SDLK_BACKSPACE),
                      back = std::to_string(SDLK_AC_BACK), b = std::to_string(SDLK_b);
    // Motion is measured from the last position while the button is held: the press at 10,20 makes
    // the move to 13,24 "by 3,4", and the next one to 20,30 "by 7,6". The moves before the press
    // and after the release carry neither a held button nor a distance. A click spans two frames,
    // so "7 click" releases at frame 8, where the key on the next line may still follow. Comments,
    // blank lines, tabs and CRLF endings are accepted.
    const std::vector<Case> cases{
        {"", {}},
        {"# only a comment\n\n   \n", {}},
        {"3 move 5 6\n4 down 10 20\n4 move 13 24\n9 move 20 30\n10 up 20 30\n11 move 1 1\n",
         {"3 move 5,6", "4 down 10,20", "4 move 13,24 held by 3,4", "9 move 20,30 held by 7,6", "10 up 20,30",
          "11 move 1,1"}},
        {"7 click 100 200   # play\n8 key escape",
         {"7 down 100,200", "8 up 100,200", "8 press " + esc, "8 release " + esc}},
        {"1 key backspace\r\n1 key back\r\n2 key b\r\n2 quit\r\n",
         {"1 press " + bs, "1 release " + bs, "1 press " + back, "1 release " + back, "2 press " + b,
          "2 release " + b, "2 quit"}},
        {"\t5\tdown\t0\t0", {"5 down 0,0"}},
    };
    for (const Case& c : cases) {
        std::string why;
        auto replay = DesktopReplay::parse(c.text, &why);
        // This has to be an ASSERT, because the next line dereferences the result.
        ASSERT_TRUE(replay.has_value()) << c.text << ": " << why;
        EXPECT_EQ(describeAll(*replay), c.events) << c.text;
    }
}

TEST(DesktopReplay, RefusesMalformedLinesNamingTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const std::vector<Case> cases{
        {"down 1 2", "line 1: a line starts with its frame, a whole number from 1"},
        {"0 down 1 2", "line 1: a line starts with its frame, a whole number from 1"},
        {"1.5 down 1 2", "line 1: a line starts with its frame, a whole number from 1"},
        {"# start\n5", "line 2: an event follows the frame"},
        {"9 up 1 2\n8 down 1 2", "line 2: frame 8 is earlier than the line before (frame 9)"},
        {"4 click 1 2\n4 key n", "line 2: frame 4 is earlier than the line before (frame 5)"},
        {"1 down 1", "line 1: down needs X Y in window coordinates"},
        {"1 move 1 2 3", "line 1: move needs X Y in window coordinates"},
        {"1 up -1 2", "line 1: up needs X Y in window coordinates"},
        {"1 click 1 x", "line 1: click needs X Y in window coordinates"},
        {"1 key q", "line 1: key needs one of escape, backspace, back, b, n, y"},
        {"1 key", "line 1: key needs one of escape, backspace, back, b, n, y"},
        {"1 quit now", "line 1: quit takes nothing more"},
        {"1 resize 0 400", "line 1: resize needs W H in window coordinates"},
        {"1 resize 400", "line 1: resize needs W H in window coordinates"},
        {"1 tap 1 2", "line 1: unknown event 'tap'"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so a message left by an earlier case can't satisfy this one.
        std::string why;
        EXPECT_FALSE(DesktopReplay::parse(c.text, &why).has_value()) << c.text;
        EXPECT_EQ(why, c.error) << c.text;
    }
}

TEST(DesktopReplay, LoadNamesTheFileInItsErrors) {
    headless::test::TempFolder dir;
    std::string why;
    EXPECT_FALSE(DesktopReplay::load(dir / "missing.txt", &why).has_value());
    EXPECT_EQ(why, "cannot read the replay " + dir / "missing.txt");
    std::ofstream(dir / "bad.txt") << "1 quit\n2 jump\n";
    EXPECT_FALSE(DesktopReplay::load(dir / "bad.txt", &why).has_value());
    EXPECT_EQ(why, dir / "bad.txt" + ": line 2: unknown event 'jump'");
    std::ofstream(dir / "good.txt") << "1 click 3 4\n";
    auto replay = DesktopReplay::load(dir / "good.txt", &why);
    ASSERT_TRUE(replay.has_value()) << why;
    // One click line gives two events, the press and the release.
    EXPECT_EQ(replay->events().size(), 2u);
}

TEST(DesktopReplay, PushesEachFramesEventsOntoSdlsQueueForTheWindow) {
    // The events subsystem alone provides the queue; the test opens no window.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Whatever is already queued would otherwise turn up in the first drain, where frame 1 expects
    // nothing.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    auto replay = DesktopReplay::parse("2 down 10 20\n2 move 11 21\n3 up 11 21\n6 key y\n6 quit\n");
    ASSERT_TRUE(replay.has_value());
    // Static because the lambda below captures nothing, yet EXPECT_EQ binds this constant by
    // reference.
    static constexpr std::uint32_t kWindow = 7;
    auto drain = [](int frame) {
        Events out;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            out.push_back(describe(frame, e));
            // Each event type keeps its window id in its own member of the union, so the type
            // decides which one to read. A quit event has no window id and falls back to kWindow,
            // which passes the check.
            std::uint32_t id = e.type == SDL_MOUSEMOTION ? e.motion.windowID
                               : e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP
                                   ? e.button.windowID
                               : e.type == SDL_KEYDOWN || e.type == SDL_KEYUP ? e.key.windowID
                                                                              : kWindow;
            EXPECT_EQ(id, kWindow) << out.back();
        }
        return out;
    };
    const std::string y = std::to_string(SDLK_y);
    // Entry 0 stands for frame 1. The empty entries check that frames without events, including
    // the one after the quit, push nothing.
    const std::vector<Events> perFrame{
        {},
        {"2 down 10,20", "2 move 11,21 held by 1,1"},
        {"3 up 11,21"},
        {},
        {},
        {"6 press " + y, "6 release " + y, "6 quit"},
        {},
    };
    for (int frame = 1; frame <= static_cast<int>(perFrame.size()); ++frame) {
        const Events& expected = perFrame[static_cast<std::size_t>(frame - 1)];
        // The count is checked before draining, and the queue is emptied before the next frame, so
        // events can't be credited to a later frame.
        EXPECT_EQ(replay->pushDue(frame, kWindow), static_cast<int>(expected.size())) << frame;
        EXPECT_EQ(drain(frame), expected) << "frame " << frame;
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
} // namespace salon::desktop
