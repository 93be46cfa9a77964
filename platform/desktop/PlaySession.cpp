/*
 * Ties the simulated host and ad SDK, the overlay layer and the game together for one run.
 * Starting installs the outside services and the overlay before launching the game, and the
 * destructor takes them down again. In each frame the simulation runs first, its overlays and the
 * session's own notices go to the overlay layer, and then the director steps the game. Placement
 * keeps one rectangle, used both to draw the frame and to map input back into it.
 */
#include "platform/desktop/PlaySession.h"

#include "app/GameApp.h"
#include "bridge/NativeCallbacks.h"
#include "bridge/Outside.h"
#include "platform/desktop/JsonlAnalytics.h"
#include "screens/ScreenFlow.h"

#include "engine/app/Application.h"
#include "engine/audio/AudioEngine.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

#include <unistd.h>

#include <algorithm>
#include <ostream>

namespace salon::desktop {

namespace {

// How long a notice about the saves stays on screen.
constexpr double kNoticeSeconds = 8;

} // namespace

PlaySession::PlaySession(int gameWidth, int gameHeight)
    : width_(gameWidth), height_(gameHeight),
      area_(0, 0, static_cast<float>(gameWidth), static_cast<float>(gameHeight)),
      sim_(std::make_unique<DesktopSimulation>(gameWidth, gameHeight)) {}

// The overlay is detached and released, and the game destroyed, while the director still exists;
// the services go after both.
PlaySession::~PlaySession() {
    engine::Director& director = engine::Director::instance();
    director.setOverlay(nullptr);
    overlay_ = nullptr;
    if (launched_) GameApp::destroyOwned();
    engine::Director::reset();
    Outside::reset();
    engine::AudioEngine::setInstance(nullptr);
}

bool PlaySession::start(const std::string& data, std::ostream& err) {
    // Comes first, so that a notice raised during the launch is caught. The elapsed time is still
    // 0 then, so such a notice stays until second 8.
    notices_ = std::make_unique<headless::RunnerNotices>(err);
    notices_->onStoreNotice([this](const std::string& text) {
        // The full line went to the terminal; the window says what it means.
        notice_ = text.find("kept in memory") != std::string::npos
                      ? "Progress is not being saved:\nthe data folder cannot be written"
                      : "The saved settings could not be read";
        noticeUntil_ = elapsed_ + kNoticeSeconds;
    });
    Outside::setHost(sim_->host());
    Outside::setAds(sim_->sdk());
    auto analytics = std::make_shared<JsonlAnalytics>(data + "/analytics.jsonl");
    // In a folder that cannot be written at all, the settings' notice says so
    // once for both.
    if (!analytics->good() && access(data.c_str(), W_OK) == 0)
        err << "salon: cannot write " << data << "/analytics.jsonl\n";
    Outside::setAnalytics(analytics);
    overlay_ = OverlayLayer::create();
    engine::Director::instance().setOverlay(overlay_.get());

    // Set before the launch is attempted, so the destructor also cleans up after one that failed.
    launched_ = true;
    registerScreens();
    salonNativeEntryPoint();
    engine::Application* app = engine::Application::instance();
    if (!app || !app->applicationDidFinishLaunching()) {
        err << "salon: the game did not launch\n";
        return false;
    }
    return true;
}

void PlaySession::place(engine::Size d) {
    // The smaller ratio makes both sides fit. A 720 x 1280 game in a 1920 x 1080 framebuffer gets
    // 0.84375, an area of 607.5 x 1080 starting at x = 656.25.
    const float s = std::min(d.width / static_cast<float>(width_), d.height / static_cast<float>(height_));
    const float w = width_ * s, h = height_ * s;
    area_ = {(d.width - w) / 2, (d.height - h) / 2, w, h};
    engine::Renderer& renderer = engine::Director::instance().renderer();
    // At the game's own size no scaling is needed, so empty values are passed instead of an area.
    if (static_cast<int>(d.width) == width_ && static_cast<int>(d.height) == height_)
        renderer.setOutput({}, {});
    else
        renderer.setOutput(d, area_);
}

engine::Vec2 PlaySession::toGamePixels(engine::Vec2 p) const {
    // Avoids dividing by an empty area. Points in the bars beside the area are not clamped: they
    // come out negative or beyond the game's size.
    if (area_.size.width <= 0 || area_.size.height <= 0) return p;
    // The area is centred, so its top edge lies as far down as its bottom edge lies up.
    return {(p.x - area_.origin.x) * width_ / area_.size.width,
            (p.y - area_.origin.y) * height_ / area_.size.height};
}

void PlaySession::frame(double dt, double elapsed, bool inBackground) {
    engine::Director& director = engine::Director::instance();
    if (sim_->quitRequested()) director.end();
    // Stored before the simulation runs, so a notice raised by it is timed from this frame.
    elapsed_ = elapsed;
    sim_->update(elapsed);
    std::vector<OverlayItem> items = sim_->overlays();
    const engine::Size px = director.getFrameSize();
    if (elapsed < noticeUntil_)
        items.push_back(
            {engine::Rect(0, px.height * 0.82f, px.width, px.height * 0.12f), {90, 30, 30, 230}, notice_});
    // Added last and fully opaque, so it covers the notice and the simulation's overlays too.
    if (inBackground) {
        items.push_back({engine::Rect(0, 0, px.width, px.height),
                         {20, 20, 30, 255},
                         "The app is in the background\n(B brings it back)"});
    }
    overlay_->show(items);
    director.stepFrame(dt);
    // Asked after the step, because the loop may have been stopped during it.
    if (!director.isAnimating()) {
        // The director draws nothing while its loop is stopped; the window
        // shows the overlays alone.
        engine::Renderer& renderer = director.renderer();
        renderer.setView(director.getWinSize(), director.getViewport());
        renderer.beginFrame(director.getFrameSize());
        overlay_->visit(renderer, engine::AffineTransform::identity());
        renderer.endFrame();
    }
}

} // namespace salon::desktop
