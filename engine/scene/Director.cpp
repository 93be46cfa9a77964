/*
 * Runs one scene at a time, a frame per stepFrame call, and maps the design space that scenes are
 * laid out in onto the window's pixels. A frame passes through queued input, scheduler, actions, a
 * pending scene change and drawing, in that order. Setters mostly leave state that a later frame
 * reads: replaceScene parks the scene, end raises a flag. The size setters instead recompute the
 * scales and viewport at once, which drawing and both point conversions share.
 */
#include "engine/scene/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Trace.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/store/UserDefault.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
std::unique_ptr<Director> g_instance;
// Lets alive() look without creating an instance, as instance() would.
Director* g_alive = nullptr;

void traceDirector(const char* event) {
    Trace::line("director").str("event", event);
}

// ceil that ignores float noise: 639.00006 is 639, not 640.
float ceilTolerant(float v) {
    // The slack is a thousandth: 639.002 still gives 640.
    return std::ceil(v - 1e-3f);
}
} // namespace

Director& Director::instance() {
    if (!g_instance) {
        g_instance.reset(new Director());
        g_alive = g_instance.get();
    }
    return *g_instance;
}

void Director::reset() {
    if (g_instance) {
        // Shut down while g_instance is still set: unique_ptr clears itself before it deletes, so
        // a scene's exit callback calling instance() from the destructor would create a second
        // Director.
        g_instance->shutdown();
        g_alive = nullptr;
        g_instance.reset();
    }
    (void)instance();
}

Director* Director::alive() {
    return g_alive;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()), actions_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()), renderer_(Renderer::createNull()) {
    updateViewport();
}

Director::~Director() {
    shutdown();
    if (g_alive == this) g_alive = nullptr;
}

void Director::shutdown() {
    next_.reset();
    overlay_.reset();
    stopRunningScene();
    actions_->removeAllActions();
    scheduler_->unscheduleAll();
    dispatcher_->removeAllEventListeners();
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    startScene(RefPtr<Scene>(scene));
}

// Waits for applyPendingScene when a scene runs, so the caller, often code of that scene, isn't
// torn down under itself. A second call before then overwrites the first.
void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!running_ && !next_) {
        startScene(RefPtr<Scene>(scene));
        return;
    }
    next_ = RefPtr<Scene>(scene);
}

void Director::startScene(RefPtr<Scene> scene) {
    running_ = std::move(scene);
    Scene* s = running_.get();
    if (replaceHook_) replaceHook_(s);
    Trace::line("scene").str("name", s->getTraceName());
    s->onEnter();
    s->onEnterTransitionDidFinish();
}

void Director::stopRunningScene() {
    if (!running_) return;
    // The local reference keeps the scene alive through its three farewell calls.
    RefPtr<Scene> old = std::move(running_);
    old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
}

void Director::applyPendingScene() {
    if (!next_) return;
    RefPtr<Scene> incoming = std::move(next_);
    stopRunningScene();
    startScene(std::move(incoming));
    // The scene that went leaves its pictures behind in the cache; those the
    // new scene does not show go now.
    TextureCache::instance().removeUnusedTextures();
}

// Holds back only the scheduler and actions; input, scene changes and drawing go on. stopAnimation
// halts those too.
void Director::pause() {
    if (paused_) return;
    paused_ = true;
    traceDirector("pause");
    // The app may be stopped in the background: pictures being saved land now.
    FileUtils::instance().finishWrites();
}

void Director::resume() {
    if (!paused_) return;
    paused_ = false;
    traceDirector("resume");
}

void Director::stopAnimation() {
    if (!animating_) return;
    animating_ = false;
    traceDirector("stop");
}

void Director::startAnimation() {
    if (animating_) return;
    animating_ = true;
    traceDirector("start");
}

// Only marks the end; the next stepFrame takes the scene down, once.
void Director::end() {
    if (ended_) return;
    ended_ = true;
    traceDirector("end");
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0 && std::isfinite(seconds)) animationInterval_ = seconds;
}

void Director::stepFrame(double dt) {
    if (ended_) {
        if (!endApplied_) {
            endApplied_ = true;
            // Dropped first, so a scene still waiting is never entered.
            next_.reset();
            stopRunningScene();
            // What the game saved is made durable before the process goes.
            UserDefault::syncInstance();
        }
        return;
    }
    if (!animating_) {
        UserDefault::instanceEndFrame(); // a write while stopped is synced too
        return;
    }
    // The negated test catches NaN as well as negatives; such a frame still runs, with no time
    // passing.
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    deltaTime_ = dt;
    totalTime_ += dt;
    ++totalFrames_;
    Trace::setTime(totalTime_);
    FileUtils::instance().reportFinishedWrites();

    dispatcher_->dispatchQueued();
    if (!paused_) {
        scheduler_->update(dt);
        actions_->update(dt);
    }
    // After the game logic and before drawing, so a scene requested by this frame's input or
    // actions shows in this same frame.
    applyPendingScene();
    if (drawsEveryFrame_)
        drawFrame();
    else
        renderer_->backend().releaseDeletedTextures(); // no frame follows that would let them go
    // At most one sync round of the settings a frame, off this thread.
    UserDefault::instanceEndFrame();
}

void Director::drawFrame() {
    renderer_->setView(designSize_, viewport_);
    renderer_->beginFrame(frameSize_);
    if (running_) running_->visit(*renderer_, AffineTransform::identity());
    // Visited last, so it lies over the scene. The overlay stays across scene changes.
    if (overlay_) overlay_->visit(*renderer_, AffineTransform::identity());
    renderer_->endFrame();
}

void Director::setOverlay(Node* node) {
    overlay_ = node;
}

void Director::setRenderer(std::unique_ptr<Renderer> renderer) {
    // Null becomes the null renderer, so frames can use renderer_ unchecked.
    renderer_ = renderer ? std::move(renderer) : Renderer::createNull();
}

void Director::setFrameSize(const Size& pixels) {
    // Zero or NaN would spoil the divisions in updateViewport.
    if (!(pixels.width > 0) || !(pixels.height > 0)) return;
    frameSize_ = pixels;
    updateViewport();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (!(width > 0) || !(height > 0)) return;
    requestedDesign_ = {width, height};
    policy_ = policy;
    updateViewport();
}

void Director::updateViewport() {
    // Starts from the requested size each time, because the FIXED policies overwrite designSize_
    // and a resize must not build on that.
    designSize_ = requestedDesign_;
    scaleX_ = frameSize_.width / designSize_.width;
    scaleY_ = frameSize_.height / designSize_.height;
    switch (policy_) {
    case ResolutionPolicy::EXACT_FIT:
        break;
    case ResolutionPolicy::NO_BORDER:
        // The larger scale fills the frame and crops: design 960x640 in 1920x1080 gives scales 2
        // and 1.6875, so 2, and a viewport 1280 high starting at y -100.
        scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
        break;
    case ResolutionPolicy::SHOW_ALL:
        // The smaller scale leaves bars: the same sizes give 1.6875, a viewport 1620 wide and 150
        // pixels free on either side.
        scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        scaleX_ = scaleY_;
        // The width follows the frame: 1920 / 1.6875 is 1137.8, so 1138. Rounding up leaves no
        // uncovered strip.
        designSize_.width = ceilTolerant(frameSize_.width / scaleX_);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        scaleY_ = scaleX_;
        designSize_.height = ceilTolerant(frameSize_.height / scaleY_);
        break;
    }
    float w = designSize_.width * scaleX_, h = designSize_.height * scaleY_;
    viewport_ = Rect((frameSize_.width - w) / 2, (frameSize_.height - h) / 2, w, h);
}

Size Director::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NO_BORDER)
        return {frameSize_.width / scaleX_, frameSize_.height / scaleY_};
    return designSize_;
}

Vec2 Director::getVisibleOrigin() const {
    // Only cropping moves the origin: in the 960x640 example 960x540 is visible, starting at (0,
    // 50).
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        Size visible = getVisibleSize();
        return {(designSize_.width - visible.width) / 2, (designSize_.height - visible.height) / 2};
    }
    return {};
}

void Director::setContentScaleFactor(float factor) {
    if (factor > 0 && std::isfinite(factor)) contentScale_ = factor;
}

// Window y runs down from the top and engine y up, hence the flip before the viewport offset and
// scale come off. With that cropped view, window (0, 0) becomes (0, 590), the visible top left.
Vec2 Director::convertToGL(const Vec2& windowPixels) const {
    float glY = frameSize_.height - windowPixels.y;
    return {(windowPixels.x - viewport_.origin.x) / scaleX_, (glY - viewport_.origin.y) / scaleY_};
}

// The exact inverse of convertToGL: scale, offset, then flip.
Vec2 Director::convertToUI(const Vec2& enginePoint) const {
    float glY = enginePoint.y * scaleY_ + viewport_.origin.y;
    return {enginePoint.x * scaleX_ + viewport_.origin.x, frameSize_.height - glY};
}

} // namespace engine
