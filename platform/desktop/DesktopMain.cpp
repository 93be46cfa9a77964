/*
 * Opens the window and runs the game in it until the player quits, the director ends or a
 * requested screenshot is taken. DesktopMain::run() checks for a visible display, picks the window
 * size and hands over to a Session. Session::start() installs the folders, clock, seed, audio and
 * renderer before it creates the play session and its input; Session::run() then repeats one cycle
 * of replay events, SDL events, a game frame and a swap. The game keeps one fixed frame size while
 * the window may scale it, so mouse positions are converted before the input sees them.
 */
#include "platform/desktop/DesktopMain.h"

#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopReplay.h"
#include "platform/desktop/PlaySession.h"
#include "platform/desktop/SdlAudioEngine.h"
#include "platform/desktop/SdlWindow.h"
#include "platform/headless/RunnerFolders.h"
#include "platform/headless/TraceFileSink.h"

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>

namespace salon::desktop {

namespace {

// Reproducible runs step by exactly this much; other runs use it only as the pacing target when
// the swap does not wait.
constexpr double kFrame = 1.0 / 60.0;
// A frame that took longer (a stall, a debugger) still advances the game
// by this much at most.
constexpr double kLongestFrame = 0.1;

// A variable that is set but empty counts as no display.
bool haveDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Window pixels per game pixel that keep a window of the game's size on the
// display's usable area (its title bar included), at most 1.
double fitZoom(int width, int height) {
    SDL_Rect usable{};
    // When SDL cannot tell the usable area, the window opens at the game's full size.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return 1;
    constexpr int kTitleBar = 48;
    // The half-height floor keeps the room positive on a very low display, where subtracting the
    // title bar would leave little or nothing. For a 540 x 960 game on a usable area of 1366 x
    // 768, the room is 720 and the zoom min(1, 2.53, 0.75) = 0.75.
    const double room = std::max(usable.h - kTitleBar, usable.h / 2);
    return std::min({1.0, usable.w / static_cast<double>(width), room / height});
}

// Everything the window's run sets up, torn down in reverse order.
class Session {
public:
    // The frame's window size and pixel size are set equal on purpose: DesktopInput then scales by
    // 1, since toGamePixels() has already converted the mouse position.
    Session(const headless::CommandLine& line, SdlWindow& window, int gameWidth, int gameHeight)
        : line_(line), window_(window), game_{gameWidth, gameHeight, gameWidth, gameHeight} {}
    ~Session();
    int run();

private:
    bool start();
    void placeFrame();
    // A resize by the player: the window takes the game's aspect again.
    void keepAspect();
    // Mouse positions in window coordinates to the game's frame pixels.
    void toGamePixels(SDL_Event& e) const;

    // Both references are borrowed; the command line and the window must outlive the session.
    const headless::CommandLine& line_;
    SdlWindow& window_;
    // The game's frame: its pixels, as the game lays out for them, whatever
    // size the window shows them at.
    WindowSizes game_;
    // Fixed frames, clock and seed, and no sound: a screenshot capture or a
    // replay.
    bool reproducible_ = false;
    // Borrowed from the clock that engine::Clock owns; null when the run uses the system clock.
    engine::FixedClock* fixedClock_ = nullptr;
    std::int64_t startMs_ = 0;
    std::unique_ptr<PlaySession> play_;
    std::unique_ptr<DesktopInput> input_;
    std::optional<DesktopReplay> replay_;
    bool badReplay_ = false; // the run fails as a bad argument would
    std::unique_ptr<headless::TraceFileSink> trace_;
};

// The input refers to the simulation inside the play session, so it is released first. The trace
// sink is a member and is destroyed only after this body has run.
Session::~Session() {
    // The game goes while the trace still hears it.
    input_.reset();
    play_.reset();
    engine::Director::reset();
    engine::AudioEngine::setInstance(nullptr);
}

// Returns false at the first failure, after printing the reason. What was set up by then stays in
// place for the destructor to take down.
bool Session::start() {
    std::string why;
    // The replay is read before anything is installed, because whether there is one decides the
    // clock, the seed and the audio below.
    if (!line_.replay.empty() && !(replay_ = DesktopReplay::load(line_.replay, &why))) {
        std::cerr << "salon: " << why << "\n";
        badReplay_ = true;
        return false;
    }
    reproducible_ = line_.screenshotAfter.has_value() || replay_.has_value();
    std::string data = headless::RunnerFolders::dataFolder(line_.data);
    if (!headless::RunnerFolders::install(data, line_.assets, &why)) {
        std::cerr << "salon: " << why << "\n";
        return false;
    }
    if (!line_.trace.empty() && !(trace_ = headless::TraceFileSink::open(line_.trace, &why))) {
        std::cerr << "salon: " << why << "\n";
        return false;
    }
    if (reproducible_) {
        auto clock = engine::FixedClock::atLocal({2026, 12, 22, 12, 0, 0});
        // The raw pointer is taken before the clock is moved away; run() needs it to advance the
        // time.
        fixedClock_ = clock.get();
        startMs_ = clock->millisecondsSinceEpoch();
        engine::Clock::setInstance(std::move(clock));
        engine::Random::instance().seed(1);
        engine::AudioEngine::setInstance(std::make_unique<engine::RecordingAudioEngine>());
    } else {
        engine::Clock::setInstance(std::make_unique<engine::SystemClock>());
        // Two draws are joined into a 64-bit seed, the first shifted into the upper half.
        engine::Random::instance().seed((static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                        std::random_device{}());
        if (auto audio = SdlAudioEngine::create(&why))
            engine::AudioEngine::setInstance(std::move(audio));
        else
            std::cerr << "salon: no sound device (" << why << "); playing without sound\n";
    }

    engine::Director& director = engine::Director::instance();
    director.setFrameSize({static_cast<float>(game_.pixelWidth), static_cast<float>(game_.pixelHeight)});
    auto renderer = engine::Renderer::createGles2(&why);
    if (!renderer) {
        std::cerr << "salon: the window's OpenGL ES context cannot draw: " << why << "\n";
        return false;
    }
    director.setRenderer(std::move(renderer));
    play_ = std::make_unique<PlaySession>(game_.pixelWidth, game_.pixelHeight);
    placeFrame();
    // The input takes a reference to the play session's simulation, so play_ must exist by now and
    // must not be replaced while input_ lives.
    input_ = std::make_unique<DesktopInput>(play_->simulation(), &std::cout);
    if (!play_->start(data, std::cerr)) return false;
    if (!reproducible_)
        std::cout
            << "salon: mouse = finger, Escape/Backspace = back, B = background and back, N = network on/off, "
               "Y/N = answer the quit dialog; data in "
            << data << "\n";
    return true;
}

// The game's picture is placed in drawable pixels, not window units, so it has to be placed again
// after each size change.
void Session::placeFrame() {
    play_->place(window_.drawableSize());
}

// The width is kept and the height follows from it: a 540 x 960 game in a window dragged to 270 x
// 600 gets 270 x 480. A difference of one unit is accepted as rounding. Without that tolerance,
// setSize() and the size event it causes could keep answering each other.
void Session::keepAspect() {
    const WindowSizes now = window_.sizes();
    if (now.width <= 0 || now.height <= 0) return;
    const int height =
        static_cast<int>(std::lround(static_cast<double>(now.width) * game_.pixelHeight / game_.pixelWidth));
    if (std::abs(height - now.height) > 1) window_.setSize(now.width, height);
}

// Rewrites the event in place, in two steps: window units to drawable pixels, then drawable pixels
// to game pixels through the play session. Events without a mouse position are left as they are.
void Session::toGamePixels(SDL_Event& e) const {
    int* x = nullptr;
    int* y = nullptr;
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        x = &e.button.x;
        y = &e.button.y;
    } else if (e.type == SDL_MOUSEMOTION) {
        x = &e.motion.x;
        y = &e.motion.y;
    } else {
        return;
    }
    const engine::Rect& area = play_->area();
    // Without a placed area there is nothing to map onto, so the position stays unconverted.
    if (area.size.width <= 0 || area.size.height <= 0) return;
    const engine::Vec2 p = play_->toGamePixels(DesktopInput::toPixels(*x, *y, window_.sizes()));
    *x = static_cast<int>(std::lround(p.x));
    *y = static_cast<int>(std::lround(p.y));
}

// Gives the process exit code: 2 for a replay that did not load, 3 when another part of the start
// or the screenshot fails, 0 for a normal end.
int Session::run() {
    if (!start()) return badReplay_ ? 2 : 3;
    engine::Director& director = engine::Director::instance();
    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    std::uint64_t last = SDL_GetPerformanceCounter();
    double elapsed = 0;
    long long frames = 0;
    while (!input_->quitRequested()) {
        // `frames` counts finished frames, so the one about to run is frames + 1. Pushing before
        // the poll loop lets that loop deliver the events ahead of the same frame's step.
        if (replay_) replay_->pushDue(static_cast<int>(frames + 1), window_.id());
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // The aspect is corrected first, so that the placement uses the newest size the window
            // reports. The event still goes on to the input, which is given the game's fixed size
            // and not the window's.
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                keepAspect();
                placeFrame();
            }
            toGamePixels(e);
            input_->handle(e, game_);
        }
        std::uint64_t now = SDL_GetPerformanceCounter();
        // Real time is measured from one loop pass to the next and clamped: a stall of 2 s
        // advances the game by 0.1 s.
        double dt =
            reproducible_ ? kFrame : std::clamp(static_cast<double>(now - last) / ticks, 0.0, kLongestFrame);
        last = now;
        elapsed += dt;
        ++frames;
        // The time is computed from the frame count and not summed up, so rounding does not
        // accumulate: frames 1, 2 and 3 stand at 17, 33 and 50 ms after the start.
        if (fixedClock_)
            fixedClock_->setMilliseconds(startMs_ +
                                         std::llround(static_cast<double>(frames) * 1000 * kFrame));
        play_->frame(dt, elapsed, input_->inBackground());

        // The picture is read before the swap, because the back buffer's contents are undefined
        // after one.
        if (line_.screenshotAfter && frames == line_.screenshotAfter->first) {
            const std::string& file = line_.screenshotAfter->second;
            if (!director.renderer().saveFramebufferPng(file)) {
                std::cerr << "salon: cannot save the screenshot " << file << "\n";
                return 3;
            }
            std::cout << "screenshot " << file << "\n";
            return 0;
        }
        // An ended director gets one last step directly, without the play session, and the loop
        // leaves without showing another picture.
        if (director.isEnded()) {
            director.stepFrame(dt);
            break;
        }
        window_.swap();
        if (!reproducible_ && !window_.vsync()) {
            // Pace to 60 Hz when the swap does not wait for the display.
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticks;
            // SDL_Delay takes whole milliseconds, and the cast rounds down: after 5 ms of work the
            // remaining 11.67 ms become a wait of 11.
            if (spent < kFrame) SDL_Delay(static_cast<std::uint32_t>((kFrame - spent) * 1000));
        }
    }
    return 0;
}

} // namespace

// Separates two outcomes: nullopt means no window came up and the caller may do something else,
// while a number means the session ran and its exit code stands.
std::optional<int> DesktopMain::run(const headless::CommandLine& line, std::string& whyNot) {
    if (!haveDisplay()) {
        whyNot = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return std::nullopt;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        whyNot = std::string("SDL cannot start the display: ") + SDL_GetError();
        return std::nullopt;
    }
    // SDL's offscreen and dummy drivers open windows nobody can see.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        whyNot = std::string("SDL has no visible display (its video driver is ") +
                 (driver ? driver : "none") + ")";
        return std::nullopt;
    }
    int width = line.size ? line.size->first : kDefaultWidth;
    int height = line.size ? line.size->second : kDefaultHeight;
    const double zoom = line.zoom ? *line.zoom : fitZoom(width, height);
    // Rounding down keeps the window within the fitted area, and the minimum of 1 keeps a tiny
    // zoom from asking for an empty window.
    const int windowWidth = std::max(1, static_cast<int>(std::floor(width * zoom)));
    const int windowHeight = std::max(1, static_cast<int>(std::floor(height * zoom)));
    if (!line.zoom && zoom < 1)
        std::cout << "salon: the display is smaller than " << width << "x" << height
                  << "; the window shows it at " << windowWidth << "x" << windowHeight
                  << " (--zoom sets the scale)\n";
    // Stays empty when the window does not open; open() is given whyNot for the reason. The
    // session is declared after the window and so destroyed before it, while the window it draws
    // to still exists.
    std::optional<int> code;
    {
        std::unique_ptr<SdlWindow> window = SdlWindow::open("salon", windowWidth, windowHeight, &whyNot);
        if (window) {
            Session session(line, *window, width, height);
            code = session.run();
        }
    }
    // SDL stays initialised until the process ends: SDL_Quit unloads the GL
    // driver and leaves D-Bus allocations behind, which the leak checker
    // would otherwise report against us.
    return code;
}

} // namespace salon::desktop
