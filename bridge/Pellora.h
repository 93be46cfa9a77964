// The ad and cross-promotion SDK as the scenes use it: top banner,
// interstitial, rewarded video, rectangle banner, icon ad and the more-apps
// page, each one static method of the SDK's bridge class in the host. A
// method the host lacks is skipped; queries then answer false or 0.
//
// It also holds the one registered reward listener, to which the SDK's three
// reward callbacks are forwarded.
#pragma once

#include "bridge/PelloraRewardListener.h"

namespace salon {

class Pellora {
public:
    // Where the rectangle banner goes, passed through to the SDK; the exit
    // popup uses 1.
    using rectangleBannerPostion = int;

    static void showBannerAdsTop();
    static void hideBannerAds();
    // The banner height in pixels; 0 when the SDK's answer is not a number.
    [[nodiscard]] static int getBannerHeight();
    static void showInterstitialAds();
    [[nodiscard]] static bool isInterstitalADLoaded();
    static void showRewardAds();
    static void showRectangleBanner(rectangleBannerPostion position);
    static void hideRectangleBanner();
    [[nodiscard]] static bool isIconADLoaded();
    // A box in design coordinates centred on (x, y), sent to the SDK as a
    // screen rectangle in pixels (left, top, width, height; y down).
    static void showIconAd(float x, float y, float width, float height);
    static void hideIconAd();
    static void showMoreApps();

    // Replaces the registered listener (null clears it). The listener must
    // stay alive while registered; destroying it unregisters it.
    static void setPelloraRewardListener(PelloraRewardListener* listener);
    static void removePelloraRewardListener();
    [[nodiscard]] static PelloraRewardListener* pelloraRewardListener();

    // The SDK's reward callbacks.
    static void onRewardAdLoaded();
    static void onRewardAdFailedToLoad();
    static void onUserEarnedReward();
};

} // namespace salon
