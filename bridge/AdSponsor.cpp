#include "bridge/AdSponsor.h"

#include "bridge/Outside.h"

namespace salon {

void AdSponsor::RateGame() {
    Outside::host().callVoid("Review_Popup", "()V", {});
}

void AdSponsor::AppOpenMethod() {
    Outside::host().callVoid("AppOpenMethod", "()V", {});
}

void AdSponsor::showVideoSponsorAds() {
    Outside::host().callVoid("showVideoSponsorAdsMethod", "()V", {});
}

} // namespace salon
