// The loading screen between two activities. It asks the ad SDK for an
// interstitial and, after a short wait, opens the activity `WhichLevel`
// names (8 or more wraps to the hair spa; 0 or less keeps this screen).
// The long variant (4.5 s, "ad" loading frames) runs when the network is up
// and more than `SECOND_AFTER_AD` seconds have passed since the last
// interstitial closed; otherwise the short one (3.1 s). In runs with
// `RateUsManage` set it requests the review popup once, 1.5 s in.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
class Sprite;
} // namespace engine

namespace salon {

class Loding_Screen : public engine::Layer {
public:
    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();

    bool init() override;

    // The review check run every 0.2 s from 1.5 s on.
    void rateusMethod();

    [[nodiscard]] bool isLongVariant() const { return longVariant_; }
    [[nodiscard]] bool reviewRequested() const { return reviewRequested_; }

    Loding_Screen() = default;

protected:
    ~Loding_Screen() override = default;

private:
    void buildStrip();
    void openNextActivity();
    void onTouchBegan(const engine::Vec2& at);

    engine::Sprite* background_ = nullptr;
    engine::Sprite* sponsorButton_ = nullptr;
    engine::Sprite* moreGames_ = nullptr;
    bool longVariant_ = false;
    bool reviewRequested_ = false;
};

} // namespace salon
