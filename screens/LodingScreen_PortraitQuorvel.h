// The first scene of every run: title art, a progress bar with a percentage
// counter, and the shared sprite sheets loaded into the frame cache. From
// 2.5 s the bar gains 1 % every 0.6 s until the ad SDK reports a loaded
// interstitial (asked once a second), then 1 % every 0.05 s. At 100 it asks
// the host for the app-open placement, decides whether review requests are
// due in this run (`RateUsManage`, from the second start-up of an
// installation on) and opens the main screen. Any key released ends the
// application; touches do nothing.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class ProgressTimer;
class Scene;
class Sprite;
} // namespace engine

namespace salon {

class LodingScreen_PortraitQuorvel : public engine::Layer {
public:
    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();
    // Makes this screen the one the application runs at launch (part of
    // registerScreens(), which also hooks the other flow screens in).
    static void registerAsFirstScene();

    bool init() override;

    void PlistLoad();
    void AdLoad();
    void progress_done();
    void progressbar_fill_start();

    [[nodiscard]] int tickCount() const { return tickCount_; }
    [[nodiscard]] engine::ProgressTimer* bar() const { return bar_; }
    [[nodiscard]] engine::Node* counter() const { return counter_; }

    LodingScreen_PortraitQuorvel() = default;

protected:
    ~LodingScreen_PortraitQuorvel() override = default;

private:
    void stopFilling();

    engine::ProgressTimer* bar_ = nullptr;
    engine::Node* counter_ = nullptr;
    float artScale_ = 1;
    int tickCount_ = 0;
};

} // namespace salon
