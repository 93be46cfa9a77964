// The director runs the frame loop: it holds the running scene, the scheduler,
// the action manager, the input dispatcher and the renderer, and fits the
// design resolution into the window.
//
// One frame (stepFrame(dt)): deliver the input queued since the last frame,
// run the scheduler (updates, timers) and then the actions unless paused, apply
// a pending scene replacement, then draw. Game time (the trace's t) is the sum
// of the dt of every frame stepped. Everything runs on one thread.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Node;
class Scene;
class Scheduler;

// How the design resolution fills the window.
enum class ResolutionPolicy {
    EXACT_FIT,    // stretch both axes to the window; the whole design is visible
    NO_BORDER,    // uniform scale that fills the window; parts of the design may be cut
    SHOW_ALL,     // uniform scale that shows the whole design; the window may letterbox
    FIXED_HEIGHT, // uniform scale by height; the design width grows or shrinks to the window
    FIXED_WIDTH,  // uniform scale by width; the design height grows or shrinks to the window
};

class Director {
public:
    [[nodiscard]] static Director& instance();
    // Drops the running scene and every scheduled entry, action and listener,
    // and starts a fresh director (tests).
    static void reset();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
    ~Director();

    // --- scenes ------------------------------------------------------------
    // Starts the first scene at once; when one already runs, same as
    // replaceScene.
    void runWithScene(Scene* scene);
    // Replaces the running scene at the end of the current (or next) frame:
    // the handler that asks finishes on the old scene. The last request of a
    // frame wins.
    void replaceScene(Scene* scene);
    template <class T> void runWithScene(const RefPtr<T>& scene) {
        runWithScene(static_cast<Scene*>(scene.get()));
    }
    template <class T> void replaceScene(const RefPtr<T>& scene) {
        replaceScene(static_cast<Scene*>(scene.get()));
    }
    [[nodiscard]] Scene* getRunningScene() const { return running_.get(); }
    [[nodiscard]] bool hasPendingScene() const { return static_cast<bool>(next_); }
    // A node drawn over the running scene in every frame, in the same design
    // space (the runners' ad and dialog overlays). It belongs to no scene: it
    // gets no enter or exit, no actions and no input. Null removes it.
    void setOverlay(Node* node);
    [[nodiscard]] Node* getOverlay() const { return overlay_.get(); }
    // Runs for every scene about to start running, before its onEnter.
    void setSceneReplaceHook(std::function<void(Scene*)> hook) { replaceHook_ = std::move(hook); }

    // --- frame loop --------------------------------------------------------
    // Paused: timers and actions stop, input and drawing go on.
    void pause();
    void resume();
    [[nodiscard]] bool isPaused() const { return paused_; }
    // Stopped: stepFrame does nothing (the app is in the background).
    void stopAnimation();
    void startAnimation();
    [[nodiscard]] bool isAnimating() const { return animating_; }
    // Asks the runner to quit; the running scene exits at the next frame.
    void end();
    [[nodiscard]] bool isEnded() const { return ended_; }
    void setAnimationInterval(double seconds);
    [[nodiscard]] double getAnimationInterval() const { return animationInterval_; }

    void stepFrame(double dt);
    // Whether stepFrame draws (the default). A runner that only needs
    // pictures now and then (the headless one, before a screenshot) turns it
    // off and calls drawFrame itself; render targets still paint at once.
    void setDrawsEveryFrame(bool draws) { drawsEveryFrame_ = draws; }
    // Draws the running scene and the overlay as they stand.
    void drawFrame();
    [[nodiscard]] double getTotalTime() const { return totalTime_; }
    [[nodiscard]] std::uint64_t getTotalFrames() const { return totalFrames_; }
    [[nodiscard]] float getDeltaTime() const { return static_cast<float>(deltaTime_); }

    // --- window and design resolution --------------------------------------
    // The window (framebuffer) in pixels; keeps the design resolution policy.
    void setFrameSize(const Size& pixels);
    [[nodiscard]] const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size as the policy adjusted it (FIXED_WIDTH / FIXED_HEIGHT
    // change one side to fit the window).
    [[nodiscard]] const Size& getDesignResolutionSize() const { return designSize_; }
    [[nodiscard]] ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // The size of the engine's coordinate space (the adjusted design size).
    [[nodiscard]] const Size& getWinSize() const { return designSize_; }
    // The part of the design space the window shows, and its bottom left.
    [[nodiscard]] Size getVisibleSize() const;
    [[nodiscard]] Vec2 getVisibleOrigin() const;
    // Window pixels per design unit, per axis.
    [[nodiscard]] float getScaleX() const { return scaleX_; }
    [[nodiscard]] float getScaleY() const { return scaleY_; }
    // The rectangle of the window, in pixels from the bottom left, that the
    // design space is drawn into.
    [[nodiscard]] const Rect& getViewport() const { return viewport_; }
    void setContentScaleFactor(float factor);
    [[nodiscard]] float getContentScaleFactor() const { return contentScale_; }
    // A window location in pixels (origin top left, y down) to engine
    // coordinates, and back.
    [[nodiscard]] Vec2 convertToGL(const Vec2& windowPixels) const;
    [[nodiscard]] Vec2 convertToUI(const Vec2& enginePoint) const;

    // --- services ----------------------------------------------------------
    [[nodiscard]] Scheduler& getScheduler() { return *scheduler_; }
    [[nodiscard]] ActionManager& getActionManager() { return *actions_; }
    [[nodiscard]] EventDispatcher& getEventDispatcher() { return *dispatcher_; }
    [[nodiscard]] Renderer& renderer() { return *renderer_; }
    void setRenderer(std::unique_ptr<Renderer> renderer);

    // The director when one exists and is not being torn down (null else);
    // nodes use it to unregister while they die.
    [[nodiscard]] static Director* alive();

private:
    Director();
    void applyPendingScene();
    void startScene(RefPtr<Scene> scene);
    void stopRunningScene();
    void updateViewport();
    void shutdown();

    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    RefPtr<Node> overlay_;
    std::function<void(Scene*)> replaceHook_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::unique_ptr<Renderer> renderer_;

    bool paused_ = false;
    bool animating_ = true;
    bool ended_ = false;
    bool endApplied_ = false;
    double animationInterval_ = 1.0 / 60.0;
    double totalTime_ = 0;
    double deltaTime_ = 0;
    std::uint64_t totalFrames_ = 0;

    Size frameSize_{1080, 1920};
    Size requestedDesign_{1080, 1920};
    Size designSize_{1080, 1920};
    ResolutionPolicy policy_ = ResolutionPolicy::EXACT_FIT;
    float scaleX_ = 1, scaleY_ = 1;
    Rect viewport_{0, 0, 1080, 1920};
    float contentScale_ = 1;
    bool drawsEveryFrame_ = true;
};

} // namespace engine
