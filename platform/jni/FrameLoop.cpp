/*
 * Turns what the host reports into calls on the engine's director, dispatcher and application.
 * surfaceReady must come first: until it has launched the game, frames do nothing and input, pause
 * and resume are dropped. Each frame's step is the time since the last one, and lastFrame_ is
 * emptied wherever that gap would mean nothing: a new clock, a new surface or a return from the
 * background. A surface that arrives after launch keeps the game and replaces the renderer only
 * when the old one no longer fits the current context.
 */
#include "platform/jni/FrameLoop.h"

#include <EGL/egl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/Application.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Trace.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/store/UserDefault.h"
#include "screens/ScreenFlow.h"

namespace salon::jni {

namespace {

// "/data/a" becomes "/data/a/", while an empty path stays empty rather than turning into the root
// folder.
std::string asFolder(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// The pointer cast gives null when the renderer draws through some other backend, so callers must
// check.
engine::GlesBackend* glesBackend() {
    return dynamic_cast<engine::GlesBackend*>(&engine::Director::instance().renderer().backend());
}

} // namespace

FrameLoop& FrameLoop::instance() {
    static FrameLoop loop;
    return loop;
}

void FrameLoop::setTimeSource(MonotonicSeconds source) {
    time_ = std::move(source);
    // A time from the old clock cannot be subtracted from one of the new, so the next frame counts
    // as a fresh start.
    lastFrame_.reset();
}

double FrameLoop::now() const {
    if (time_) return time_();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void FrameLoop::setPaths(const std::optional<std::string>& writable,
                         const std::optional<std::string>& assets) {
    engine::FileUtils& files = engine::FileUtils::instance();
    // The slash is added before comparing, so that a host repeating its folder without one need
    // not make the store move again.
    if (writable && !writable->empty() && asFolder(*writable) != files.getWritablePath()) {
        files.setWritablePath(*writable);
        // The store moves there, with what was set before the folder was known.
        engine::UserDefault::writableFolderChanged();
    }
    if (assets && !assets->empty()) {
        std::vector<std::string> paths = files.searchPaths();
        // The folder from the last call goes first, so repeated calls do not pile up: after "a"
        // and then "b", only "b/" stands ahead of the other paths.
        if (!assetPath_.empty()) std::erase(paths, assetPath_);
        assetPath_ = asFolder(*assets);
        paths.insert(paths.begin(), assetPath_);
        files.setSearchPaths(std::move(paths));
    }
}

void FrameLoop::surfaceReady(int width, int height) {
    engine::Director& director = engine::Director::instance();
    // The size is set before launch, so the game's start-up code already finds the real one.
    director.setFrameSize({static_cast<float>(width), static_cast<float>(height)});
    if (!launched_) {
        installRenderer();
        launch();
    } else if (!rendererSurvived()) {
        // A surface after a lost context: the old names mean nothing (or
        // something else) in the context current now.
        if (engine::GlesBackend* old = glesBackend()) old->abandonContext();
        installRenderer();
    }
    lastFrame_.reset();
}

bool FrameLoop::rendererSurvived() const {
    // Without GL, the null renderer still fits as long as no context is current; once one appears,
    // this is false and a drawing renderer gets its chance.
    if (!gl_) return eglGetCurrentContext() == EGL_NO_CONTEXT;
    // A new context may reuse the handle of a lost one; a fresh context holds
    // none of the old backend's objects.
    const engine::GlesBackend* backend = glesBackend();
    return eglGetCurrentContext() == glContext_ && backend && backend->objectsAlive();
}

// The director gets a renderer either way: the GL one, or a null one with the reason traced. gl_
// and glContext_ are set together, so the handle is null whenever nothing is drawn.
void FrameLoop::installRenderer() {
    engine::Director& director = engine::Director::instance();
    std::string why;
    std::unique_ptr<engine::Renderer> renderer;
    if (eglGetCurrentContext() != EGL_NO_CONTEXT)
        renderer = engine::Renderer::createGles2(&why);
    else
        why = "no GL context is current";
    gl_ = renderer != nullptr;
    glContext_ = gl_ ? eglGetCurrentContext() : nullptr;
    if (!gl_) {
        engine::Trace::line("render.error").str("text", "drawing nothing: " + why);
        renderer = engine::Renderer::createNull();
    }
    director.setRenderer(std::move(renderer));
}

void FrameLoop::launch() {
    // Set before the application runs, so a launch that fails is not tried again at the next
    // surface; the director is ended instead.
    launched_ = true;
    engine::Application* app = engine::Application::instance();
    registerScreens();
    if (!app || !app->applicationDidFinishLaunching()) {
        engine::Trace::line("log").str("text", "the game did not launch");
        engine::Director::instance().end();
    }
}

// With the previous frame at 10.0 s, a frame at 10.016 steps 0.016, one at 12.0 steps 0.25 and one
// at 9.9 steps 0.001. With no previous frame, an interval of 0.02 is used as it is.
double FrameLoop::frameDelta(std::optional<double> previous, double now, double interval) {
    if (!previous) return std::clamp(interval, kMinFrameSeconds, kMaxFrameSeconds);
    const double dt = now - *previous;
    if (!(dt > kMinFrameSeconds)) return kMinFrameSeconds; // also NaN
    return std::min(dt, kMaxFrameSeconds);
}

bool FrameLoop::renderFrame() {
    engine::Director& director = engine::Director::instance();
    // True keeps the host drawing while it waits for the first surface; false would tell it to
    // finish.
    if (!launched_) return true;
    const double at = now();
    const double dt = frameDelta(lastFrame_, at, director.getAnimationInterval());
    // Stores the real time, not the clamped step, so what a long stall cut off is lost and not
    // caught up over later frames.
    lastFrame_ = at;
    // After the game ended this lets the running scene exit once.
    director.stepFrame(dt);
    return !director.isEnded();
}

void FrameLoop::touch(TouchPhase phase, int id, float x, float y) {
    if (!launched_ || !std::isfinite(x) || !std::isfinite(y)) return;
    engine::EventDispatcher& events = engine::Director::instance().getEventDispatcher();
    const engine::Vec2 at{x, y};
    switch (phase) {
    case TouchPhase::BEGAN:
        events.queue(engine::TouchBegan{id, at});
        break;
    case TouchPhase::MOVED:
        events.queue(engine::TouchMoved{id, at});
        break;
    case TouchPhase::ENDED:
        events.queue(engine::TouchEnded{id, at});
        break;
    case TouchPhase::CANCELLED:
        events.queue(engine::TouchCancelled{id, at});
        break;
    }
}

std::optional<engine::KeyCode> FrameLoop::keyFromAndroid(int code) {
    using engine::KeyCode;
    // Android's KeyEvent codes: digits and letters run in order.
    constexpr int kDigit0 = 7, kDigit9 = 16, kLetterA = 29, kLetterZ = 54;
    // Code 8 is one past kDigit0 and gives NUM_0 + 1; code 30 likewise gives A + 1. This needs
    // KeyCode to keep its digits and its letters consecutive.
    if (code >= kDigit0 && code <= kDigit9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::NUM_0) + (code - kDigit0));
    if (code >= kLetterA && code <= kLetterZ)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (code - kLetterA));
    static constexpr std::pair<int, KeyCode> kNamed[] = {
        {4, KeyCode::BACK},        {19, KeyCode::UP_ARROW},    {20, KeyCode::DOWN_ARROW},
        {21, KeyCode::LEFT_ARROW}, {22, KeyCode::RIGHT_ARROW}, {61, KeyCode::TAB},
        {62, KeyCode::SPACE},      {66, KeyCode::ENTER},       {67, KeyCode::BACKSPACE},
        {82, KeyCode::MENU},       {111, KeyCode::ESCAPE},
    };
    for (const auto& [android, key] : kNamed)
        if (android == code) return key;
    return std::nullopt;
}

void FrameLoop::key(int androidKeyCode, bool pressed) {
    if (!launched_) return;
    const std::optional<engine::KeyCode> key = keyFromAndroid(androidKeyCode);
    if (!key) return;
    engine::EventDispatcher& events = engine::Director::instance().getEventDispatcher();
    if (pressed)
        events.queue(engine::KeyPressed{*key});
    else
        events.queue(engine::KeyReleased{*key});
}

// The application hears of it while the director still runs; resume() goes the other way round,
// director first. A pause before launch leaves background_ false, so the resume that follows it is
// ignored too.
void FrameLoop::pause() {
    if (!launched_ || background_) return;
    background_ = true;
    if (engine::Application* app = engine::Application::instance()) app->applicationDidEnterBackground();
    engine::Director::instance().pause();
}

void FrameLoop::resume() {
    if (!launched_ || !background_) return;
    background_ = false;
    engine::Director::instance().resume();
    if (engine::Application* app = engine::Application::instance()) app->applicationWillEnterForeground();
    // The time spent away is not game time.
    lastFrame_.reset();
}

} // namespace salon::jni
