#include "bridge/AdNetwork.h"

#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/HostNumbers.h"
#include "bridge/NativeBridge.h"
#include "bridge/Outside.h"
#include "bridge/ProcessNode.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

#include <cmath>

namespace salon {

namespace {

constexpr const char* kDisableCheckKey = "IsAdmobDisableChack";

void callHost(const java::JavaMethod& method) {
    Outside::host().call(method);
}

// The banner scale that leaves room for a banner of `height` pixels, or 0
// when the height or the window cannot give a usable squeeze.
float squeezeFor(float height) {
    float window = CurscreenSize.height;
    if (!(window > 0.0f) || !std::isfinite(window)) return 0.0f;
    if (!(height >= 0.0f && height < window)) return 0.0f;
    return 1.0f - height / window;
}

} // namespace

AdNetwork* AdNetwork::getInstance() {
    return ProcessNode<AdNetwork>::get();
}

bool AdNetwork::hasInstance() {
    return ProcessNode<AdNetwork>::exists();
}

void AdNetwork::destroyInstance() {
    ProcessNode<AdNetwork>::destroy();
}

AdNetwork::~AdNetwork() {
    unscheduleDisableCheck();
}

void AdNetwork::installSceneScaleRule() {
    engine::Director::instance().setSceneReplaceHook([](engine::Scene* scene) {
        float scale = NativeBridge::fittedAdScale();
        if (scene && scale < 1.0f) scene->setScaleY(scale);
    });
}

void AdNetwork::AdmobAdReceiveAd(std::string_view kind) {
    if (kind != "Benner") return;
    if (isAdmobEnable) {
        float scale = squeezeFor(bannerHeight);
        if (scale > 0.0f) NativeBridge::GameAdsScaleSet(scale, 1);
        return;
    }
    // An AdMob banner arrived during the disable period: show AppLovin's.
    callHost(java::host::hideBannerAd);
    NativeBridge::clearGameAdsScale();
    callHost(java::host::displayAppLovinBennerAd);
    scheduleDisableCheck();
}

void AdNetwork::AdmobadViewWillPresentScreen(std::string_view kind) {
    if (kind == "interstitial") {
        NativeBridge::SoundOff();
        return;
    }
    if (kind != "Benner") return;
    IsAdsPlay = true;
    if (++TapBannerAds < 3) return;
    TapBannerAds = 0;
    NativeBridge::startSpinTimer(0.05f);
    isAdmobEnable = false;
    NativeBridge::SetUserDefaultBool(keys::isAdmobEnable, false);
    callHost(java::host::hideBannerAd);
    NativeBridge::clearGameAdsScale();
}

void AdNetwork::AdmobadViewDidDismissScreen(std::string_view kind) {
    if (kind != "Benner" || isAdmobEnable) return;
    callHost(java::host::displayAppLovinBennerAd);
    scheduleDisableCheck();
}

void AdNetwork::bannerAdScaleGet(int kind, float height) {
    if (kind == 1) {
        // The banner height is used later against the window height; keep
        // only a height that can leave part of the window to the scene.
        if (squeezeFor(height) > 0.0f) bannerHeight = height;
        return;
    }
    // A height of 0 (no banner any more) gives the scene its full height back.
    float scale = squeezeFor(height);
    if (scale > 0.0f) NativeBridge::GameAdsScaleSet(scale, 2);
}

void AdNetwork::bannerAdScaleFaild() {
    if (NativeBridge::GetUserDefaultFloat(keys::AdScale) == 1.0f) return;
    NativeBridge::SetUserDefaultFloat(keys::AdScale, 1.0f);
    NativeBridge::resetGameAdsScale();
}

void AdNetwork::IsAdmobDisableChack(float) {
    if (nextAdmobSeconds == 0 || nextAdmobTime == 0 || isAdmobEnable) return;
    if (NativeBridge::getCurrentTime() < nextAdmobTime) return;
    unscheduleDisableCheck();
    NativeBridge::stopSpinTimer();
    isAdmobEnable = true;
    NativeBridge::SetUserDefaultBool(keys::isAdmobEnable, true);
    callHost(java::host::hideBannerAppLovin);
    NativeBridge::clearGameAdsScale();
    callHost(java::host::showBannerAd);
}

bool AdNetwork::isDisableCheckScheduled() const {
    engine::Director* director = engine::Director::alive();
    return director && director->getScheduler().isScheduled(kDisableCheckKey, this);
}

void AdNetwork::ShowOpenAd() {
    OpenAdDisplayTime = NativeBridge::getCurrentSeconds();
    OpenAdCounter = NativeBridge::GetUserDefaultInt(keys::OpenAdCounter);
    if (NativeBridge::isInternetConnected() && OpenAdDisplayTime - OpenAdCounter > SECOND_AFTER_AD &&
        !IsAdsPlay) {
        callHost(java::host::showAdIfAvailable);
    }
    IsAdsPlay = false;
}

void AdNetwork::FullAdComplateTapCloseBtn() {
    NativeBridge::SoundOn();
    int now = storedSeconds(NativeBridge::getCurrentSeconds());
    NativeBridge::SetUserDefaultInt(keys::AdDisplayTime, now);
    NativeBridge::SetUserDefaultInt(keys::AdCounter, now);
}

void AdNetwork::OpenadComplateTapCloseBtn() {
    int now = storedSeconds(NativeBridge::getCurrentSeconds());
    NativeBridge::SetUserDefaultInt(keys::OpenAdDisplayTime, now);
    NativeBridge::SetUserDefaultInt(keys::OpenAdCounter, now);
}

void AdNetwork::scheduleDisableCheck() {
    // On the director's scheduler rather than the node's own: this object is
    // never part of the running scene, where node callbacks would stay paused.
    engine::Director::instance().getScheduler().schedule([this](float dt) { IsAdmobDisableChack(dt); }, this,
                                                         0, engine::Scheduler::kRepeatForever, 0, false,
                                                         kDisableCheckKey);
}

void AdNetwork::unscheduleDisableCheck() {
    if (engine::Director* director = engine::Director::alive()) {
        director->getScheduler().unschedule(kDisableCheckKey, this);
    }
}

} // namespace salon
