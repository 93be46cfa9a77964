/*
 * Turns each host or SDK event into one trace entry and then at most one forwarded action: ad
 * events go to AdNetwork, sound to NativeBridge and rewarded-ad loading to Pellora, while a few
 * only set a flag. The id queries come in pairs, where the traced function delegates to its Answer
 * twin, so both give the same text and only the first leaves a trace.
 */
#include "bridge/NativeCallbacks.h"

#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/AdNetwork.h"
#include "bridge/HostNumbers.h"
#include "bridge/NativeBridge.h"
#include "bridge/Pellora.h"

#include "engine/base/Trace.h"

#include <salon/BuildSettings.h>

namespace {

using salon::AdNetwork;
using salon::NativeBridge;
using salon::Pellora;

// Called first in every callback that traces, so the entry is made before any effect of the
// forwarded call.
void trace(const char* method, std::string args = {}) {
    engine::Trace::line("native").str("method", method).str("args", args);
}

// The host's ad kind number: 1 banner, 2 interstitial, 3 rewarded; any other
// value (fractions, NaN, infinities included) names no kind.
const char* adKindName(float kind) {
    // The spelling is passed to AdNetwork as it stands, so it is part of the interface between the
    // two.
    if (kind == 1.0f) return "Benner";
    if (kind == 2.0f) return "interstitial";
    if (kind == 3.0f) return "rewarded";
    return nullptr;
}

} // namespace

void soundOn() {
    trace("soundOn");
    (void)NativeBridge::getInstance();
    NativeBridge::SoundOn();
}

void soundOff() {
    trace("soundOff");
    (void)NativeBridge::getInstance();
    NativeBridge::SoundOff();
}

void admobAdReceive(float kind) {
    trace("admobAdReceive", salon::floatText(kind));
    if (const char* name = adKindName(kind)) AdNetwork::getInstance()->AdmobAdReceiveAd(name);
}

void adViewWillPresentScreen(float kind) {
    trace("adViewWillPresentScreen", salon::floatText(kind));
    if (const char* name = adKindName(kind)) AdNetwork::getInstance()->AdmobadViewWillPresentScreen(name);
}

void adViewDidDismissScreen(float kind) {
    trace("adViewDidDismissScreen", salon::floatText(kind));
    if (const char* name = adKindName(kind)) AdNetwork::getInstance()->AdmobadViewDidDismissScreen(name);
}

void bannerAdScaleGet(int kind, float height) {
    // Both arguments share one trace field, separated by a comma, with the kind first.
    trace("bannerAdScaleGet", std::to_string(kind) + "," + salon::floatText(height));
    AdNetwork::getInstance()->bannerAdScaleGet(kind, height);
}

void bannerAdScaleFaild() {
    trace("bannerAdScaleFaild");
    AdNetwork::getInstance()->bannerAdScaleFaild();
}

void rewardAdShowDone() {
    trace("rewardAdShowDone");
    // Goes through the flushing setter, so the flag is in the store before the host gets control
    // back.
    NativeBridge::SetUserDefaultBool(salon::keys::IsVideoComplated, true);
}

// Leaves the stored completion flag as it was; a failed show is only traced.
void rewardAdShowFailed() {
    trace("rewardAdShowFailed");
}

void fulladCloseAnroid() {
    trace("fulladCloseAnroid");
    AdNetwork::getInstance()->FullAdComplateTapCloseBtn();
}

void oppenAdAnroid() {
    trace("oppenAdAnroid");
    AdNetwork::getInstance()->ShowOpenAd();
}

void openadCloseAnroid() {
    trace("openadCloseAnroid");
    AdNetwork::getInstance()->OpenadComplateTapCloseBtn();
}

void applovinBannerClick() {
    trace("applovinBannerClick");
    // Held in memory only, unlike the reward flag above.
    salon::IsAdsPlay = true;
}

std::string applovinIdSetAnswer() {
    return salon::build::kAppLovinSdkKey;
}

std::string ironSourceIdSetAnswer() {
    return salon::build::kIronSourceAppKey;
}

// This and the next two answer with an empty string, not an error, so the host still receives a
// valid value.
std::string firebaseidAnswer() {
    return {};
}

std::string firebasenameAnswer() {
    return {};
}

std::string firebasetypeAnswer() {
    return {};
}

std::string applovinIdSet() {
    trace("applovinIdSet");
    return applovinIdSetAnswer();
}

std::string ironSourceIdSet() {
    trace("ironSourceIdSet");
    return ironSourceIdSetAnswer();
}

std::string firebaseid() {
    trace("firebaseid");
    return firebaseidAnswer();
}

std::string firebasename() {
    trace("firebasename");
    return firebasenameAnswer();
}

std::string firebasetype() {
    trace("firebasetype");
    return firebasetypeAnswer();
}

// The three reward callbacks may arrive with no listener registered; Pellora checks for that.
void PelloraOnRewardADLoaded() {
    trace("PelloraOnRewardADLoaded");
    Pellora::onRewardAdLoaded();
}

void PelloraOnRewardAdFailedToLoad() {
    trace("PelloraOnRewardAdFailedToLoad");
    Pellora::onRewardAdFailedToLoad();
}

void PelloraOnUserEarnedReward() {
    trace("PelloraOnUserEarnedReward");
    Pellora::onUserEarnedReward();
}
