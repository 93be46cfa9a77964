// Every native method that the host activity and the ad SDK call, as plain
// C++ functions. platform/jni exports the Java_<class>_<method> symbols and
// forwards here; the desktop simulator, the headless runner and the tests call
// them directly. All run on the engine's main thread; none throws.
#pragma once

#include <string>

// The library's entry point, run once when the host loads it: creates the one
// GameApp (destroying an earlier one).
void salonNativeEntryPoint();

// Host activity.
void soundOn();
void soundOff();
void admobAdReceive(float kind);
void adViewWillPresentScreen(float kind);
void adViewDidDismissScreen(float kind);
void bannerAdScaleGet(int kind, float height);
void bannerAdScaleFaild();
void rewardAdShowDone();
void rewardAdShowFailed();
void fulladCloseAnroid();
void oppenAdAnroid();
void openadCloseAnroid();
void applovinBannerClick();
std::string applovinIdSet();
std::string ironSourceIdSet();
std::string firebaseid();
std::string firebasename();
std::string firebasetype();
// What the five above answer, with nothing traced (a call from another
// thread is answered with it at once; see platform/jni/EngineThread.h).
std::string applovinIdSetAnswer();
std::string ironSourceIdSetAnswer();
std::string firebaseidAnswer();
std::string firebasenameAnswer();
std::string firebasetypeAnswer();

// The ad SDK's rewarded-ad class.
void PelloraOnRewardADLoaded();
void PelloraOnRewardAdFailedToLoad();
void PelloraOnUserEarnedReward();
