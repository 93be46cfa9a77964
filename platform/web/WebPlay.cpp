/*
 * Sets up the game for a person, feeds it browser events and steps it from the browser's main
 * loop. Game::start() builds the parts in order of need: folders, clock and sound, then the canvas
 * context, the renderer, the play session and the input, and registers the event callbacks last.
 * Each tick() then advances the session, stores what was written and checks whether the director
 * has ended. At that point end() stops the loop and takes the parts down. The callbacks stay
 * registered, so a null input_ or play_ is what tells them the game is over.
 */
#include "platform/web/WebPlay.h"

#include "platform/desktop/PlaySession.h"
#include "platform/desktop/PlayerInput.h"
#include "platform/headless/RunnerFolders.h"
#include "platform/web/WebAudioEngine.h"
#include "platform/web/WebCanvas.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebStorage.h"

#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>

namespace salon::web {

namespace {

using desktop::PlayerInput;

// A frame that took longer (a stall, a tab brought back) still advances
// the game by this much at most.
constexpr double kLongestFrame = 0.1;

class Game {
public:
    bool start();
    void tick();
    // Does nothing before the input exists or after end() has dropped it.
    void back() {
        if (input_) input_->key(PlayerInput::Key::BACK);
    }

private:
    void refit();
    [[nodiscard]] engine::Vec2 toGame(double clientX, double clientY) const;
    void end();

    // Emscripten takes plain function pointers, so the handlers are static and get the Game back
    // through `self`, the pointer given at registration. Returning true from an input handler
    // suppresses the browser's default action.
    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* self);
    static EM_BOOL onVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
    static EM_BOOL onResize(int type, const EmscriptenUiEvent* e, void* self);
    static const char* onLeave(int type, const void* reserved, void* self);

    std::unique_ptr<engine::GlContext> gl_;
    std::unique_ptr<desktop::PlaySession> play_;
    std::unique_ptr<PlayerInput> input_;
    std::unique_ptr<WebStorage> storage_;
    int bufferWidth_ = 1, bufferHeight_ = 1;
    long touch_ = -1; // the finger that plays, while one is down
    // Both in seconds: the clock at the last tick, and the game time summed from the clamped
    // steps, which falls behind the real clock after a stall.
    double last_ = 0, elapsed_ = 0;
    bool drawn_ = false;
};

Game* g_game = nullptr;

bool Game::start() {
    std::string why;
    if (!headless::RunnerFolders::install(WebPage::kData, WebPage::kAssets, &why)) {
        std::cerr << "salon: " << why << "\n";
        return false;
    }
    storage_ = std::make_unique<WebStorage>();
    engine::Clock::setInstance(std::make_unique<engine::SystemClock>());
    // Two 32-bit draws make one 64-bit seed: the first is shifted to the upper half, the second
    // fills the lower. Draws of 1 and 2 give 0x100000002. The cast has to come before the shift,
    // or the upper bits would be lost.
    engine::Random::instance().seed((static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                    std::random_device{}());
    if (auto audio = WebAudioEngine::create())
        engine::AudioEngine::setInstance(std::move(audio));
    else
        std::cerr << "salon: the browser has no Web Audio; playing without sound\n";

    // The size is needed before the context, the frame and the session are made, as all three take
    // it.
    const WebCanvas::Fit fit = WebCanvas::fit();
    bufferWidth_ = fit.pixelWidth();
    bufferHeight_ = fit.pixelHeight();
    gl_ = WebCanvas::createContext(bufferWidth_, bufferHeight_, true, &why);
    if (!gl_) {
        std::cerr << "salon: " << why << "\n";
        WebPage::say("This browser cannot draw the game: " + why + ".");
        return false;
    }
    engine::Director& director = engine::Director::instance();
    // Set once from the launch size. refit() leaves it alone and changes only the buffer and where
    // the session places the frame.
    director.setFrameSize({static_cast<float>(bufferWidth_), static_cast<float>(bufferHeight_)});
    // Needs a current GL context, which createContext() has left in place.
    auto renderer = engine::Renderer::createGles2(&why);
    if (!renderer) {
        std::cerr << "salon: the canvas's WebGL context cannot draw: " << why << "\n";
        WebPage::say("This browser cannot draw the game: " + why + ".");
        return false;
    }
    director.setRenderer(std::move(renderer));
    play_ = std::make_unique<desktop::PlaySession>(bufferWidth_, bufferHeight_);
    play_->place({static_cast<float>(bufferWidth_), static_cast<float>(bufferHeight_)});
    // Works on the session's simulation, so it is made after play_ and dropped before it in end().
    input_ = std::make_unique<PlayerInput>(play_->simulation());
    if (!play_->start(WebPage::kData, std::cerr)) return false;

    // A press must begin on the canvas, but moves and releases are heard on the whole document, so
    // a drag that leaves the canvas is still followed. Touch events keep going to the element they
    // started on, so the canvas is enough for them.
    emscripten_set_mousedown_callback("#canvas", this, true, &Game::onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &Game::onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &Game::onMouse);
    emscripten_set_touchstart_callback("#canvas", this, true, &Game::onTouch);
    emscripten_set_touchmove_callback("#canvas", this, true, &Game::onTouch);
    emscripten_set_touchend_callback("#canvas", this, true, &Game::onTouch);
    emscripten_set_touchcancel_callback("#canvas", this, true, &Game::onTouch);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &Game::onKey);
    emscripten_set_visibilitychange_callback(this, true, &Game::onVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &Game::onResize);
    emscripten_set_beforeunload_callback(this, &Game::onLeave);
    WebPage::catchBack();
    std::cout
        << "salon: mouse or finger = finger, Escape/Backspace/the back gesture = back, B = background and "
           "back, N = network on/off, Y/N = answer the quit dialog\n";
    // Taken last, so the time spent starting up does not count towards the first frame.
    last_ = emscripten_get_now() / 1000.0;
    return true;
}

void Game::refit() {
    const WebCanvas::Fit fit = WebCanvas::fit();
    // Resizing clears the drawing buffer, so a resize event that leaves the pixel size as it was
    // is ignored.
    if (fit.pixelWidth() == bufferWidth_ && fit.pixelHeight() == bufferHeight_) return;
    bufferWidth_ = fit.pixelWidth();
    bufferHeight_ = fit.pixelHeight();
    gl_->resize(bufferWidth_, bufferHeight_);
    play_->place({static_cast<float>(bufferWidth_), static_cast<float>(bufferHeight_)});
}

// Two steps: from the window's CSS pixels to buffer pixels, then through the session's placement
// to the game's own pixels, which differ from the buffer's after a resize.
engine::Vec2 Game::toGame(double clientX, double clientY) const {
    return play_->toGamePixels(WebCanvas::toBufferPixels(clientX, clientY, bufferWidth_, bufferHeight_));
}

void Game::tick() {
    const double now = emscripten_get_now() / 1000.0;
    // If the last tick was at 10.0 s and this one is at 14.0 s, the game moves on by 0.1 s. last_
    // still becomes 14.0, so the other 3.9 s are dropped rather than caught up later.
    const double dt = std::clamp(now - last_, 0.0, kLongestFrame);
    last_ = now;
    elapsed_ += dt;
    play_->frame(dt, elapsed_, input_->inBackground());
    // Asked after every frame, so a save does not wait for the game to end.
    storage_->syncIfWritten();
    if (!drawn_) {
        drawn_ = true;
        WebPage::firstFrameDrawn();
    }
    engine::Director& director = engine::Director::instance();
    if (director.isEnded()) {
        director.stepFrame(dt);
        end();
    }
}

void Game::end() {
    // First, because tick() uses play_ and input_ without checking them, and no frame may come
    // once they are gone.
    emscripten_cancel_main_loop();
    // The game goes while the trace still hears it: its last writes are stored.
    input_.reset();
    play_.reset();
    // The director was given the renderer that draws with gl_, so it is reset while the context
    // still exists.
    engine::Director::reset();
    engine::AudioEngine::setInstance(nullptr);
    gl_.reset();
    storage_->syncIfWritten();
    WebPage::say("The game has ended. Reload the page to play again.");
    WebPage::finished(0);
}

EM_BOOL Game::onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto& game = *static_cast<Game*>(self);
    if (!game.input_) return false;
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        if (e->button != 0) return false;
        game.input_->press(game.toGame(e->clientX, e->clientY));
        return true;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
        // Ignored when nothing is pressed, and while a touch plays, so that mouse events cannot
        // move or end the touch's press.
        if (!game.input_->fingerDown() || game.touch_ >= 0) return false;
        // Without the button held, it came up outside the page.
        if (e->buttons & 1)
            game.input_->drag(game.toGame(e->clientX, e->clientY));
        else
            game.input_->cancel();
        return true;
    case EMSCRIPTEN_EVENT_MOUSEUP:
        if (e->button != 0 || game.touch_ >= 0) return false;
        game.input_->release(game.toGame(e->clientX, e->clientY));
        // The listener covers the whole document, so the event is left to the rest of the page as
        // well.
        return false;
    default:
        return false;
    }
}

EM_BOOL Game::onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto& game = *static_cast<Game*>(self);
    if (!game.input_) return false;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that this event is not about; only the changed ones count.
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            // One finger plays; the others rest on the glass.
            if (game.touch_ >= 0) continue;
            // From now on only this identifier is followed. If finger 0 plays and finger 1 lands,
            // 1 is skipped, and lifting it does nothing. Lifting 0 releases the press, and finger
            // 1, still down, does not take over: the next press needs a new touchstart.
            game.touch_ = t.identifier;
            game.input_->press(game.toGame(t.clientX, t.clientY));
        } else if (t.identifier == game.touch_) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                game.input_->drag(game.toGame(t.clientX, t.clientY));
            } else {
                game.touch_ = -1;
                if (type == EMSCRIPTEN_EVENT_TOUCHEND)
                    game.input_->release(game.toGame(t.clientX, t.clientY));
                else
                    game.input_->cancel();
            }
        }
    }
    // Taken: the page neither scrolls nor makes mouse events of it.
    return true;
}

EM_BOOL Game::onKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    auto& game = *static_cast<Game*>(self);
    // The handler is registered for keyup, so a key acts when it is let go, not while it is held.
    if (!game.input_ || e->repeat) return false;
    PlayerInput::Key key;
    if (!std::strcmp(e->key, "Escape") || !std::strcmp(e->key, "Backspace"))
        key = PlayerInput::Key::BACK;
    else if (!std::strcmp(e->key, "b") || !std::strcmp(e->key, "B"))
        key = PlayerInput::Key::BACKGROUND;
    else if (!std::strcmp(e->key, "n") || !std::strcmp(e->key, "N"))
        key = PlayerInput::Key::NETWORK;
    else if (!std::strcmp(e->key, "y") || !std::strcmp(e->key, "Y"))
        key = PlayerInput::Key::YES;
    else
        return false;
    // key() returns a line to print, or an empty string when there is nothing to say.
    if (std::string said = game.input_->key(key); !said.empty()) std::cout << "salon: " << said << "\n";
    game.storage_->syncIfWritten();
    return true;
}

EM_BOOL Game::onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    auto& game = *static_cast<Game*>(self);
    if (!game.input_) return false;
    // Browsers hold back animation frames in a hidden tab, so tick() cannot be relied on for the
    // sync that follows.
    game.input_->setBackground(e->hidden);
    // The page may be closed while hidden: what going to the background
    // wrote is stored now.
    game.storage_->syncIfWritten();
    return false;
}

EM_BOOL Game::onResize(int, const EmscriptenUiEvent*, void* self) {
    auto& game = *static_cast<Game*>(self);
    // play_ is null once the game has ended, and gl_ with it, so there is nothing left to refit.
    if (game.play_) game.refit();
    return false;
}

const char* Game::onLeave(int, const void*, void* self) {
    auto& game = *static_cast<Game*>(self);
    if (game.storage_) game.storage_->syncIfWritten();
    // Null lets the page close without the browser asking the player to confirm.
    return nullptr;
}

// The main loop takes a function without arguments, which is why the game is also reachable
// through g_game.
void tick() {
    g_game->tick();
}

} // namespace

void WebPlay::start() {
    g_game = new Game(); // lives as long as the page
    if (!g_game->start()) {
        WebPage::failed();
        return;
    }
    WebPage::running();
    // A rate of 0 means the browser's animation frames. With `false` the call returns at once
    // instead of simulating an endless loop, so the game must not live on this stack.
    emscripten_set_main_loop(&tick, 0, false);
}

} // namespace salon::web

extern "C" EMSCRIPTEN_KEEPALIVE void salon_web_back() {
    // Still null on a page that plays a script, or before the saves have loaded.
    if (salon::web::g_game) salon::web::g_game->back();
}
