// What a scene implements to hear about rewarded videos: the SDK loaded one,
// failed to load one, or the player watched one to the end.
//
// At most one listener is registered with Pellora at a time. A listener
// unregisters itself when it is destroyed, so the registration never points
// at a scene that is gone.
#pragma once

namespace salon {

class PelloraRewardListener {
public:
    virtual void onRewardAdLoaded() = 0;
    virtual void onRewardAdFailedToLoad() = 0;
    virtual void onUserEarnedReward() = 0;

protected:
    PelloraRewardListener() = default;
    PelloraRewardListener(const PelloraRewardListener&) = default;
    PelloraRewardListener& operator=(const PelloraRewardListener&) = default;
    virtual ~PelloraRewardListener();
};

} // namespace salon
