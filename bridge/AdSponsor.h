// One-line requests to the host activity: the store review popup, the
// app-open placement and the sponsor video. Used without an instance.
#pragma once

#include "engine/scene/Layer.h"

namespace salon {

class AdSponsor : public engine::Layer {
public:
    static void RateGame();
    static void AppOpenMethod();
    static void showVideoSponsorAds();

protected:
    ~AdSponsor() override = default;
};

} // namespace salon
