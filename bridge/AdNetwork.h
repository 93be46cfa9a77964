// Answers the host's ad notifications: keeps the AdMob banner fitted by the
// stored "AdScale", switches to the AppLovin banner for a while after the
// third AdMob banner tap of a run, gates the app-open ad by the minimum gap
// and by IsAdsPlay, and stores when full-screen ads close.
//
// A process-wide object created on first use and never added to a scene. Its
// disable check runs every frame on the director's scheduler while AdMob is
// off, so the switch back happens during the run as well as at launch.
#pragma once

#include "engine/scene/Layer.h"

#include <string_view>

namespace salon {

class AdNetwork : public engine::Layer {
public:
    [[nodiscard]] static AdNetwork* getInstance();
    [[nodiscard]] static bool hasInstance();
    // Drops the process-wide object and its disable check (tests).
    static void destroyInstance();

    // The scene rule of the banner fit: every scene that starts running gets
    // the vertical scale "AdScale" while that is a squeeze (below 1).
    static void installSceneScaleRule();

    // Host notifications by ad kind: "Benner", "interstitial", "rewarded".
    void AdmobAdReceiveAd(std::string_view kind);
    void AdmobadViewWillPresentScreen(std::string_view kind);
    void AdmobadViewDidDismissScreen(std::string_view kind);
    // The host's banner size report: kind 1 gives the AdMob banner height,
    // other kinds a height that the scene makes room for at once. Heights
    // that are not in (0, window height) are ignored.
    void bannerAdScaleGet(int kind, float height);
    void bannerAdScaleFaild();

    // Switches AdMob back on once the disable deadline has passed.
    void IsAdmobDisableChack(float dt);
    [[nodiscard]] bool isDisableCheckScheduled() const;

    // App-open gate, run when the app comes back to the front.
    void ShowOpenAd();
    // An interstitial / app-open ad was closed.
    void FullAdComplateTapCloseBtn();
    void OpenadComplateTapCloseBtn();

    // Height of the AdMob banner in pixels; 0 until the host reports it.
    [[nodiscard]] float getBannerHeight() const { return bannerHeight; }

    AdNetwork() = default;

protected:
    ~AdNetwork() override;

private:
    void scheduleDisableCheck();
    void unscheduleDisableCheck();

    float bannerHeight = 0;
};

} // namespace salon
