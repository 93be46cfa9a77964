/*
 * Forwards each request to the host as a call without arguments, named by an entry of the
 * java::host table, and reports nothing back.
 */
#include "bridge/AdSponsor.h"

#include "bridge/Outside.h"

namespace salon {

void AdSponsor::RateGame() {
    Outside::host().call(java::host::Review_Popup);
}

void AdSponsor::AppOpenMethod() {
    Outside::host().call(java::host::AppOpenMethod);
}

void AdSponsor::showVideoSponsorAds() {
    Outside::host().call(java::host::showVideoSponsorAdsMethod);
}

} // namespace salon
