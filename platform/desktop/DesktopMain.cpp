#include "platform/desktop/DesktopMain.h"

#include "app/GameApp.h"
#include "bridge/NativeCallbacks.h"
#include "bridge/Outside.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopReplay.h"
#include "platform/desktop/DesktopSimulation.h"
#include "platform/desktop/JsonlAnalytics.h"
#include "platform/desktop/OverlayLayer.h"
#include "platform/desktop/SdlAudioEngine.h"
#include "platform/desktop/SdlWindow.h"
#include "platform/headless/RunnerFolders.h"
#include "platform/headless/TraceFileSink.h"
#include "screens/ScreenFlow.h"

#include "engine/app/Application.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Trace.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>

namespace salon::desktop {

namespace {

constexpr double kFrame = 1.0 / 60.0;
// A frame that took longer (a stall, a debugger) still advances the game
// by this much at most.
constexpr double kLongestFrame = 0.1;

bool haveDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Everything the window's run sets up, torn down in reverse order.
class Session {
public:
    Session(const headless::CommandLine& line, SdlWindow& window) : line_(line), window_(window) {}
    ~Session();
    int run();

private:
    bool start();

    const headless::CommandLine& line_;
    SdlWindow& window_;
    // Fixed frames, clock and seed, and no sound: a screenshot capture or a
    // replay.
    bool reproducible_ = false;
    engine::FixedClock* fixedClock_ = nullptr;
    std::int64_t startMs_ = 0;
    std::unique_ptr<DesktopSimulation> sim_;
    std::unique_ptr<DesktopInput> input_;
    std::optional<DesktopReplay> replay_;
    bool badReplay_ = false; // the run fails as a bad argument would
    engine::RefPtr<OverlayLayer> overlay_;
    std::unique_ptr<headless::TraceFileSink> trace_;
    bool launched_ = false;
};

Session::~Session() {
    engine::Director& director = engine::Director::instance();
    director.setOverlay(nullptr);
    overlay_ = nullptr;
    if (launched_) GameApp::destroyOwned();
    engine::Director::reset();
    Outside::reset();
    engine::AudioEngine::setInstance(nullptr);
}

bool Session::start() {
    std::string why;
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
        fixedClock_ = clock.get();
        startMs_ = clock->millisecondsSinceEpoch();
        engine::Clock::setInstance(std::move(clock));
        engine::Random::instance().seed(1);
        engine::AudioEngine::setInstance(std::make_unique<engine::RecordingAudioEngine>());
    } else {
        engine::Clock::setInstance(std::make_unique<engine::SystemClock>());
        engine::Random::instance().seed((static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                        std::random_device{}());
        if (auto audio = SdlAudioEngine::create(&why))
            engine::AudioEngine::setInstance(std::move(audio));
        else
            std::cerr << "salon: no sound (" << why << ")\n";
    }

    engine::Director& director = engine::Director::instance();
    engine::Size pixels = window_.drawableSize();
    director.setFrameSize(pixels);
    auto renderer = engine::Renderer::createGles2(&why);
    if (!renderer) {
        std::cerr << "salon: the window's OpenGL ES context cannot draw: " << why << "\n";
        return false;
    }
    director.setRenderer(std::move(renderer));

    sim_ =
        std::make_unique<DesktopSimulation>(static_cast<int>(pixels.width), static_cast<int>(pixels.height));
    input_ = std::make_unique<DesktopInput>(*sim_, &std::cout);
    Outside::setHost(sim_->host());
    Outside::setAds(sim_->sdk());
    auto analytics = std::make_shared<JsonlAnalytics>(data + "/analytics.jsonl");
    if (!analytics->good()) std::cerr << "salon: cannot write " << data << "/analytics.jsonl\n";
    Outside::setAnalytics(analytics);
    overlay_ = OverlayLayer::create();
    director.setOverlay(overlay_.get());

    launched_ = true;
    registerScreens();
    salonNativeEntryPoint();
    engine::Application* app = engine::Application::instance();
    if (!app || !app->applicationDidFinishLaunching()) {
        std::cerr << "salon: the game did not launch\n";
        return false;
    }
    if (!reproducible_)
        std::cout
            << "salon: mouse = finger, Escape/Backspace = back, B = background and back, N = network on/off, "
               "Y/N = answer the quit dialog; data in "
            << data << "\n";
    return true;
}

int Session::run() {
    if (!start()) return badReplay_ ? 2 : 3;
    engine::Director& director = engine::Director::instance();
    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    std::uint64_t last = SDL_GetPerformanceCounter();
    double elapsed = 0;
    long long frames = 0;
    while (!input_->quitRequested()) {
        if (replay_) replay_->pushDue(static_cast<int>(frames + 1), window_.id());
        SDL_Event e;
        while (SDL_PollEvent(&e))
            input_->handle(e, window_.sizes());
        if (sim_->quitRequested()) director.end();

        std::uint64_t now = SDL_GetPerformanceCounter();
        double dt =
            reproducible_ ? kFrame : std::clamp(static_cast<double>(now - last) / ticks, 0.0, kLongestFrame);
        last = now;
        elapsed += dt;
        ++frames;
        if (fixedClock_)
            fixedClock_->setMilliseconds(startMs_ +
                                         std::llround(static_cast<double>(frames) * 1000 * kFrame));
        sim_->update(elapsed);
        std::vector<OverlayItem> items = sim_->overlays();
        if (input_->inBackground()) {
            engine::Size px = window_.drawableSize();
            items.push_back({engine::Rect(0, 0, px.width, px.height),
                             {20, 20, 30, 255},
                             "The app is in the background\n(B brings it back)"});
        }
        overlay_->show(items);
        director.stepFrame(dt);
        if (!director.isAnimating()) {
            // The director draws nothing while its loop is stopped; the
            // window shows the overlays alone.
            engine::Renderer& renderer = director.renderer();
            renderer.setView(director.getWinSize(), director.getViewport());
            renderer.beginFrame(director.getFrameSize());
            overlay_->visit(renderer, engine::AffineTransform::identity());
            renderer.endFrame();
        }

        if (line_.screenshotAfter && frames == line_.screenshotAfter->first) {
            const std::string& file = line_.screenshotAfter->second;
            if (!director.renderer().saveFramebufferPng(file)) {
                std::cerr << "salon: cannot save the screenshot " << file << "\n";
                return 3;
            }
            std::cout << "screenshot " << file << "\n";
            return 0;
        }
        if (director.isEnded()) {
            director.stepFrame(dt);
            break;
        }
        window_.swap();
        if (!reproducible_ && !window_.vsync()) {
            // Pace to 60 Hz when the swap does not wait for the display.
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticks;
            if (spent < kFrame) SDL_Delay(static_cast<std::uint32_t>((kFrame - spent) * 1000));
        }
    }
    return 0;
}

} // namespace

std::optional<int> DesktopMain::run(const headless::CommandLine& line, std::string& whyNot) {
    if (!haveDisplay()) {
        whyNot = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return std::nullopt;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        whyNot = std::string("SDL cannot start the display: ") + SDL_GetError();
        return std::nullopt;
    }
    int width = line.size ? line.size->first : kDefaultWidth;
    int height = line.size ? line.size->second : kDefaultHeight;
    std::optional<int> code;
    {
        std::unique_ptr<SdlWindow> window = SdlWindow::open("salon", width, height, &whyNot);
        if (window) {
            Session session(line, *window);
            code = session.run();
        }
    }
    // SDL stays initialised until the process ends: SDL_Quit unloads the GL
    // driver and leaves D-Bus allocations behind, which the leak checker
    // would otherwise report against us.
    return code;
}

} // namespace salon::desktop
