/*
 * Passes each simulated rewarded-ad report straight on to its own global callback in the bridge,
 * keeping no state.
 */
#include "platform/headless/GameSdkEvents.h"

#include "bridge/NativeCallbacks.h"

namespace salon::headless {

void GameSdkEvents::rewardedAdLoaded() {
    PelloraOnRewardADLoaded();
}
void GameSdkEvents::rewardedAdFailed() {
    PelloraOnRewardAdFailedToLoad();
}
void GameSdkEvents::userEarnedReward() {
    PelloraOnUserEarnedReward();
}

} // namespace salon::headless
