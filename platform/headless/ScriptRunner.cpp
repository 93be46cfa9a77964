/*
 * Plays a parsed script against the game, with a fixed clock, a simulated host and a simulated ad
 * SDK in place of the real ones. start() loads the script, advance() plays it within a budget of
 * frames, and finish() waits for the files and gives the result code; run() does all three. Each
 * line goes through execute(), which either acts at once or fills a queue of touches and frames
 * that runPending() works off. stepFrame() moves the frame count, the wall clock, the director and
 * the ad SDK on together.
 */
#include "platform/headless/ScriptRunner.h"

#include "app/GameApp.h"
#include "bridge/NativeCallbacks.h"
#include "bridge/Outside.h"
#include "platform/headless/NativeMethodTable.h"
#include "screens/ScreenFlow.h"

#include "engine/app/Application.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <ostream>

namespace salon::headless {

namespace {

// Joins several lambdas into one callable whose overload is chosen by the argument's type, so
// std::visit reaches the one for the command held. A command type without a lambda does not
// compile.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

// Gives back both a context and a renderer, or neither and the reason in `error`. The renderer is
// created second because it needs the context. Only the arguments are used, no member of the
// runner.
ScriptRunner::GlStart ScriptRunner::makeGl(const engine::GlContextFactory& make, int width, int height) {
    GlStart gl;
    if (make)
        gl.context = make(width, height, &gl.error);
    else
        gl.error = "no GL context was given to the runner";
    if (!gl.context) return gl;
    gl.renderer = engine::Renderer::createGles2(&gl.error);
    if (!gl.renderer) gl.context.reset();
    return gl;
}

// Takes over what makeGl() or the start-up thread produced. Must run on the game's thread, since a
// context made on another thread has to be made current here before the renderer can use it.
void ScriptRunner::takeGl(GlStart gl) {
    glError_ = std::move(gl.error);
    if (gl.context && gl.makeCurrent && !gl.makeCurrent()) {
        glError_ = "the GL context could not be made current on the game's thread";
        // The renderer goes before the context its GL objects belong to.
        gl.renderer.reset();
        gl.context.reset();
    }
    gl_ = std::move(gl.context);
    // Lack of GL does not end the run: the script still plays, and only a `screenshot` line fails
    // for it.
    if (gl_)
        engine::Director::instance().setRenderer(std::move(gl.renderer));
    else
        err_ << "salon: no OpenGL ES context (" << glError_ << "); drawing nothing\n";
}

ScriptRunner::ScriptRunner(Options options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err), sdk_(std::make_shared<SimulatedAdSdk>(events_)),
      host_(std::make_shared<SimulatedHost>()) {
#if defined(__GLIBC__)
    // Pictures come and go by the megabyte: a fixed threshold keeps each in
    // pages of its own that go back to the system when freed, instead of
    // glibc raising the threshold and keeping freed pictures in its heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

ScriptRunner::~ScriptRunner() {
    if (statm_ >= 0) close(statm_);
    // The game's scenes and textures go while their GL context still exists.
    if (launched_) {
        GameApp::destroyOwned();
        engine::Director::reset();
    }
    // Comes after the game is taken down, so the simulated host and ad SDK stay installed for as
    // long as the game exists.
    Outside::reset();
    gl_.reset();
}

// Starts a message with "NAME:LINE: " and returns the stream; the caller writes the rest and the
// newline.
std::ostream& ScriptRunner::fault(int lineNumber) {
    return err_ << options_.scriptName << ":" << lineNumber << ": ";
}

// With an unlimited budget advance() comes back only at the end of the script, so the loop has
// nothing to do itself.
int ScriptRunner::run(const Script& script) {
    start(script);
    while (!advance(LLONG_MAX)) {
    }
    return finish();
}

// Resets the place in the script and the result code, but not the game, the frame count or the
// clock.
void ScriptRunner::start(Script script) {
    script_ = std::move(script);
    nextLine_ = 0;
    pending_.clear();
    over_ = false;
    code_ = kDone;
}

// True once the script is over; false when the budget ran out first, and the next call then goes
// on from the same place, even in the middle of a `wait`.
bool ScriptRunner::advance(long long frames) {
    // Compared this way round so that the sum cannot overflow: with frames_ at 10 and `frames` at
    // LLONG_MAX, the addition is never made and the limit is LLONG_MAX.
    const long long until = frames >= LLONG_MAX - frames_ ? LLONG_MAX : frames_ + frames;
    while (!over_) {
        // What a line queued is worked off before the next line is read, so lines never overlap.
        if (!pending_.empty()) {
            if (!runPending(until)) return false;
            lineFinished(currentLine_);
            continue;
        }
        if (frames_ >= until) return false;
        // After `quit`, or once the game has ended, the remaining lines are not run, and that is
        // not a failure.
        if (stopped_ || nextLine_ >= script_.lines.size()) break;
        const ScriptLine& line = script_.lines[nextLine_++];
        currentLine_ = line.number;
        // The first line that fails ends the script, and its code is kept for finish().
        if (int code = execute(line); code != kDone) {
            code_ = code;
            break;
        }
        // A line that queued something is finished further up instead, when its queue has run
        // empty.
        if (pending_.empty()) lineFinished(currentLine_);
    }
    over_ = true;
    return true;
}

int ScriptRunner::finish() {
    // Every screenshot is on disk before the run reports its end.
    const int shots = checkShots(true);
    engine::FileUtils::instance().finishWrites();
    // The script's own failure wins; a failed screenshot decides the result only when the script
    // itself went well.
    return code_ != kDone ? code_ : shots;
}

// Each entry is either a touch, with touchPhase 0 or more, or a run of frames, with touchPhase -1.
// When the budget ends within a run, the entry stays at the front with the frames it still has to
// play.
bool ScriptRunner::runPending(long long until) {
    while (!pending_.empty()) {
        if (frames_ >= until) return false;
        Pending& next = pending_.front();
        if (next.touchPhase >= 0) {
            // The position is passed by reference into the queue's front entry, so the entry may
            // be removed only after this call.
            queueTouch(next.touchPhase, next.at);
            pending_.pop_front();
            continue;
        }
        // Once the game has ended, the frames left in the entry are dropped, so a long `wait` does
        // not go on for nothing.
        while (next.frames > 0 && !stopped_ && !engine::Director::instance().isEnded()) {
            if (frames_ >= until) return false;
            stepFrame();
            --next.frames;
        }
        pending_.pop_front();
    }
    return true;
}

void ScriptRunner::lineFinished(int lineNumber) {
    // Checked after each line that did not fail. Setting stopped_ keeps the message to one and
    // makes advance() leave out the rest of the script.
    if (launched_ && !stopped_ && engine::Director::instance().isEnded()) {
        // Let the director take the running scene down, as its frame loop would.
        engine::Director::instance().stepFrame(kFrame);
        stopped_ = true;
        out_ << options_.scriptName << ":" << lineNumber << ": the game ended itself\n";
    }
}

// Carries out one line and gives kDone or a failure code. Set-up commands only store values for
// launch() to use, `wait` and `drag` only fill the queue, and the other input commands play their
// frames right here.
int ScriptRunner::execute(const ScriptLine& line) {
    engine::Director& director = engine::Director::instance();
    return std::visit(Overloaded{
                          [&](const WindowCommand& c) {
                              width_ = c.width;
                              height_ = c.height;
                              return kDone;
                          },
                          [&](const ClockSetCommand& c) {
                              start_ = c.local;
                              return kDone;
                          },
                          [&](const SeedCommand& c) {
                              seed_ = c.seed;
                              return kDone;
                          },
                          [&](const HostNetworkCommand& c) {
                              host_->setNetworkConnected(c.connected);
                              return kDone;
                          },
                          [&](const SdkReadyCommand& c) {
                              if (c.kind == AdKind::INTERSTITIAL)
                                  sdk_->setInterstitialAfter(c.after);
                              else
                                  sdk_->setRewardedAfter(c.after);
                              return kDone;
                          },
                          [&](const SdkRewardCommand& c) {
                              sdk_->setRewardEarned(c.earn);
                              return kDone;
                          },
                          [&](const SdkIconCommand& c) {
                              sdk_->setIconLoaded(c.loaded);
                              return kDone;
                          },
                          [&](const SdkBannerHeightCommand& c) {
                              sdk_->setBannerHeight(c.pixels);
                              return kDone;
                          },
                          [&](const ClockAdvanceCommand& c) {
                              // Kept apart from played time, so no frames pass. Before `launch`
                              // the advances just add up, and launch() applies them: 2.5 seconds
                              // add 2500.
                              extraMs_ += std::llround(c.seconds * 1000.0);
                              if (launched_) updateClock();
                              return kDone;
                          },
                          [&](const LaunchCommand&) { return launch(line.number); },
                          [&](const WaitCommand& c) {
                              // Rounded to whole frames, so a wait of less than half a frame plays
                              // none. The -1 marks the entry as frames, not a touch.
                              pending_.push_back({std::llround(c.seconds / kFrame), -1, {}});
                              return kDone;
                          },
                          [&](const PointerCommand& c) {
                              switch (c.phase) {
                              case PointerPhase::TAP:
                                  // Each call plays a frame, so the finger is down for one frame
                                  // before it lifts.
                                  queueTouch(0, c.at);
                                  queueTouch(2, c.at);
                                  break;
                              case PointerPhase::DOWN:
                                  queueTouch(0, c.at);
                                  break;
                              case PointerPhase::MOVE:
                                  queueTouch(1, c.at);
                                  break;
                              case PointerPhase::UP:
                                  queueTouch(2, c.at);
                                  break;
                              }
                              return kDone;
                          },
                          [&](const DragCommand& c) {
                              drag(c);
                              return kDone;
                          },
                          [&](const KeyCommand& c) {
                              // Press and release are both queued before the single frame that
                              // delivers them.
                              director.getEventDispatcher().queue(engine::KeyPressed{c.key});
                              director.getEventDispatcher().queue(engine::KeyReleased{c.key});
                              stepFrame();
                              return kDone;
                          },
                          [&](const HostLifecycleCommand& c) {
                              engine::Application* app = engine::Application::instance();
                              // The two ways mirror each other: the application hears of the
                              // background before the director pauses, and the director runs again
                              // before the application hears of the foreground.
                              if (c.background) {
                                  if (app) app->applicationDidEnterBackground();
                                  director.pause();
                              } else {
                                  director.resume();
                                  if (app) app->applicationWillEnterForeground();
                              }
                              return kDone;
                          },
                          [&](const NativeCommand& c) {
                              // The host would keep what these return (SDK keys); show it.
                              if (auto text = c.method->invoke(c.args))
                                  out_ << options_.scriptName << ":" << line.number << ": " << c.method->name
                                       << " returned \"" << *text << "\"\n";
                              return kDone;
                          },
                          [&](const ScreenshotCommand& c) { return screenshot(c, line.number); },
                          [&](const ExpectSceneCommand& c) { return expectScene(c, line.number); },
                          [&](const QuitCommand&) {
                              // Only sets the flag; advance() sees it before it takes the next
                              // line.
                              stopped_ = true;
                              return kDone;
                          },
                      },
                      line.command);
}

int ScriptRunner::launch(int lineNumber) {
    auto clock = engine::FixedClock::atLocal(start_);
    // A plain pointer, taken before the move below empties `clock`; from then on engine::Clock
    // holds the object and the runner only adjusts it.
    clock_ = clock.get();
    launchMs_ = clock->millisecondsSinceEpoch();
    engine::Clock::setInstance(std::move(clock));
    // Brings in any `clock +SECONDS` lines that came before `launch`.
    updateClock();
    // Done before the game starts, so that random draws made while it launches follow the script's
    // seed too.
    engine::Random::instance().seed(seed_);
    engine::AudioEngine::setInstance(std::make_unique<engine::RecordingAudioEngine>());

    engine::Director& director = engine::Director::instance();
    director.setFrameSize({static_cast<float>(width_), static_cast<float>(height_)});
    // Becomes valid only when the context is made on its own thread; otherwise takeGl() runs
    // before the game launches.
    std::future<GlStart> glStart;
    if (options_.gl) {
#ifndef __EMSCRIPTEN__
        // Loading the driver and compiling the shaders take longer than the
        // game's launch, and nothing draws before the launch ends: the
        // surfaceless context is made on a thread of its own meanwhile.
        if (!options_.glContext) glStart = std::async(std::launch::async, startSurfaceless, width_, height_);
#endif
        if (!glStart.valid()) takeGl(makeGl(options_.glContext, width_, height_));
        // Software GL makes every drawn frame costly and only screenshots look
        // at them: frames run the game, and a screenshot draws the one it takes.
        director.setDrawsEveryFrame(false);
    } else {
        glError_ = "the runner was started without GL";
    }

    Outside::setHost(host_);
    Outside::setAds(sdk_);
    // Set before the game starts, so that the destructor also takes down a game whose launch
    // failed.
    launched_ = true;

    registerScreens();
    salonNativeEntryPoint();
    engine::Application* app = engine::Application::instance();
    const bool launchedGame = app && app->applicationDidFinishLaunching();
    // Waits for the thread, and is done even when the launch failed, so that the runner owns the
    // context and releases it in order.
    if (glStart.valid()) takeGl(glStart.get());
    if (!launchedGame) {
        fault(lineNumber) << "the game did not launch\n";
        return kRuntimeFailure;
    }
    // The SDK's time starts at the launch; reports due at second 0 arrive here, ahead of the first
    // frame.
    sdk_->advanceTo(0);
    return kDone;
}

// Adds up the launch time, the played frames and the extra advances. At 60 frames a second, 90
// frames and one advance of 5 seconds put the clock 1500 + 5000 = 6500 ms past the start.
void ScriptRunner::updateClock() {
    if (!clock_) return;
    // From the frame count, so that many short waits do not drift.
    clock_->setMilliseconds(
        launchMs_ + std::llround(static_cast<double>(frames_) * 1000.0 / kFramesPerSecond) + extraMs_);
}

void ScriptRunner::stepFrame() {
    engine::Director& director = engine::Director::instance();
    // Once the run has stopped or the game has ended, neither the frame count nor the clock moves
    // any more.
    if (stopped_ || director.isEnded()) return;
    // Count and clock move first, so the game sees the time at the end of the frame it is working
    // on.
    ++frames_;
    updateClock();
    director.stepFrame(kFrame);
    sampleMemory();
    // SDK reports due by the end of this frame arrive before the next one, on
    // the engine's thread, as the host delivers them.
    sdk_->advanceTo(static_cast<double>(frames_) / kFramesPerSecond);
}

// Phase 0 is down, 1 is move and anything else is up. Script positions are engine coordinates
// while the events carry window pixels, hence the conversion. The finger's id is 0 throughout, and
// the frame played at the end delivers the event.
void ScriptRunner::queueTouch(int phase, const engine::Vec2& at) {
    engine::Director& director = engine::Director::instance();
    engine::Vec2 pixels = director.convertToUI(at);
    auto& events = director.getEventDispatcher();
    if (phase == 0)
        events.queue(engine::TouchBegan{0, pixels});
    else if (phase == 1)
        events.queue(engine::TouchMoved{0, pixels});
    else
        events.queue(engine::TouchEnded{0, pixels});
    stepFrame();
}

// Queues the press, then for each step a pause and a move, then the release. A drag of 10 frames
// in 4 steps has its moves due at frames 3, 5, 8 and 10: the pauses are 2, 1, 2 and 1 frames, and
// the four moves take the other 4. Press and release add one frame each.
void ScriptRunner::drag(const DragCommand& d) {
    const long long total = std::llround(d.seconds / kFrame);
    pending_.push_back({0, 0, d.from});
    for (int s = 1; s <= d.steps; ++s) {
        // Each move is delivered one frame after it is queued; the frames in
        // between make up the rest of the drag's time.
        long long before = std::llround(static_cast<double>(total) * (s - 1) / d.steps);
        // Rounding the running total and not each step keeps the steps adding up to `total`.
        long long upTo = std::llround(static_cast<double>(total) * s / d.steps);
        // With more steps than frames the pause would be negative; at 0 each move still takes its
        // own frame, so such a drag lasts longer than asked.
        pending_.push_back({std::max(0LL, upTo - before - 1), -1, {}});
        // Reaches 1 at the last step, so the finger is moved to the end point before it lifts
        // there.
        float f = static_cast<float>(s) / static_cast<float>(d.steps);
        pending_.push_back({0, 1, d.from + (d.to - d.from) * f});
    }
    pending_.push_back({0, 2, d.to});
}

int ScriptRunner::screenshot(const ScreenshotCommand& s, int lineNumber) {
    if (!gl_) {
        fault(lineNumber) << "cannot take a screenshot without GL: " << glError_ << "\n";
        return kRuntimeFailure;
    }
    std::filesystem::path folder = options_.shotsDir.empty() ? "." : options_.shotsDir;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = (folder / s.file).string();
    // Frames played by the script are not drawn, so the picture has to be drawn now.
    engine::Director::instance().drawFrame();
    // Encoded and written on the writer thread while the script goes on; on
    // the offscreen context, read too once the rasteriser has drawn it.
    engine::Renderer& renderer = engine::Director::instance().renderer();
    std::shared_ptr<engine::Renderer::FramebufferShot> shot;
    if (!options_.glContext) {
        shot = renderer.saveFramebufferPngLater(path);
    } else if (auto ticket = renderer.saveFramebufferPngInBackground(path)) {
        // Wrapped in the same type as the offscreen case, so that checkShots() treats both alike.
        shot = std::make_shared<engine::Renderer::FramebufferShot>();
        *shot = {path, true, std::move(ticket)};
    }
    if (!shot) {
        fault(lineNumber) << "cannot save the screenshot " << path << "\n";
        return kRuntimeFailure;
    }
    // The line number is kept because a failure may show only many lines later.
    shots_.push_back({lineNumber, std::move(shot)});
    sampleMemory();
    out_ << "screenshot " << path << "\n";
    if (options_.onScreenshot) options_.onScreenshot(s.file, path);
    // Looks at all shots finished by now, so the code returned may belong to an earlier
    // `screenshot` line; the message names that line.
    return checkShots(false);
}

// Keeps the highest resident size seen, with the texture bytes and the frame of that moment.
void ScriptRunner::sampleMemory() {
    if (noStatm_) return;
    // Opened once and kept; reading from offset 0 gives current figures each time. A failed open
    // is remembered in noStatm_ and not tried again.
    if (statm_ < 0) statm_ = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    noStatm_ = statm_ < 0;
    char text[128];
    // One byte is left free for the terminating zero that sscanf needs.
    const ssize_t n = statm_ < 0 ? -1 : pread(statm_, text, sizeof text - 1, 0);
    if (n <= 0) return;
    text[n] = 0;
    // Total and resident size, in pages.
    long long total = 0, resident = 0;
    if (std::sscanf(text, "%lld %lld", &total, &resident) != 2) return;
    // 25600 pages of 4096 bytes make 104857600 bytes.
    const std::int64_t bytes = resident * sysconf(_SC_PAGESIZE);
    if (bytes <= peak_.residentBytes) return;
    peak_ = {bytes, engine::Texture2D::livePixelBytes() + engine::Texture2D::liveDeviceBytes(), frames_};
}

// With `all` false it passes over shots still under way and does not wait for them; with `all`
// true it waits for each one. A single failure is enough to make the result kRuntimeFailure, but
// the remaining shots are still looked at.
int ScriptRunner::checkShots(bool all) {
    // Pending reads are completed first, since a shot that has not been read may have no ticket to
    // wait for yet.
    if (all && launched_) engine::Director::instance().renderer().finishFramebufferShots();
    int code = kDone;
    for (auto it = shots_.begin(); it != shots_.end();) {
        const auto& ticket = it->shot->ticket;
        if (!all && (!it->shot->read || (ticket && !ticket->done()))) {
            ++it;
            continue;
        }
        if (!ticket) {
            fault(it->line) << "cannot save the screenshot " << it->shot->path << "\n";
            code = kRuntimeFailure;
        } else if (!ticket->wait()) {
            fault(it->line) << "cannot save the screenshot " << ticket->path() << ": " << ticket->error()
                            << "\n";
            code = kRuntimeFailure;
        }
        // A shot that was dealt with leaves the list, so its failure is reported once; erase()
        // gives the next position.
        it = shots_.erase(it);
    }
    return code;
}

// Compares the exact trace name of the running scene. A mismatch gives kExpectFailed, not
// kRuntimeFailure, and without a scene the message says "(no scene)".
int ScriptRunner::expectScene(const ExpectSceneCommand& e, int lineNumber) {
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    std::string running = scene ? scene->getTraceName() : "(no scene)";
    if (running == e.name) return kDone;
    fault(lineNumber) << "expected scene " << e.name << ", running is " << running << "\n";
    return kExpectFailed;
}

} // namespace salon::headless
