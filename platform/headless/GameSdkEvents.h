// Delivers the simulated ad SDK's rewarded-ad reports to the game, as the
// SDK's rewarded-ad class does through its three native methods.
#pragma once

#include "platform/headless/SimulatedAdSdk.h"

namespace salon::headless {

class GameSdkEvents : public AdSdkListener {
public:
    void rewardedAdLoaded() override;
    void rewardedAdFailed() override;
    void userEarnedReward() override;
};

} // namespace salon::headless
