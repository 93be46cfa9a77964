/*
 * Translates scene requests into calls on the ads channel and SDK callbacks into calls on one
 * registered listener. Queries arrive as strings and are parsed here, with a missing or unusable
 * answer falling back to false or 0.
 */
#include "bridge/Pellora.h"

#include "app/GameState.h"
#include "bridge/HostNumbers.h"
#include "bridge/Outside.h"

#include "engine/scene/Director.h"

namespace salon {

namespace {

// Not owned. It is cleared by the listener's destructor or by removal.
PelloraRewardListener* s_listener = nullptr;

void callSdk(const java::JavaMethod& method) {
    Outside::ads().call(method);
}

bool answersYes(const java::JavaMethod& method) {
    // Only the exact upper-case text counts as yes.
    return Outside::ads().askString(method).value_or("") == "YES";
}

} // namespace

PelloraRewardListener::~PelloraRewardListener() {
    // The comparison matters when a new scene registers before the old one is destroyed: the old
    // listener must not clear its successor.
    if (s_listener == this) s_listener = nullptr;
}

void Pellora::showBannerAdsTop() {
    callSdk(java::ads::bannerAdTop);
}

void Pellora::hideBannerAds() {
    callSdk(java::ads::hideBanner);
}

int Pellora::getBannerHeight() {
    auto answer = Outside::ads().askString(java::ads::bannerHeight);
    return answer ? parseDecimalInt(*answer).value_or(0) : 0;
}

void Pellora::showInterstitialAds() {
    callSdk(java::ads::interstitialAd);
}

bool Pellora::isInterstitalADLoaded() {
    return answersYes(java::ads::isLoadinterstitialAd);
}

void Pellora::showRewardAds() {
    callSdk(java::ads::RewardVideoAD);
}

void Pellora::showRectangleBanner(rectangleBannerPostion position) {
    const int args[] = {position};
    Outside::ads().call(java::ads::showRectangleBanner, args);
}

void Pellora::hideRectangleBanner() {
    callSdk(java::ads::rectangleBannerHide);
}

bool Pellora::isIconADLoaded() {
    return answersYes(java::ads::isIconLoaded);
}

// Offsets are scaled from the centre of the design area and y is flipped. With a 1080x1920 frame,
// a 540x960 window and scale 2, a 100x100 box at (270, 100) gives left 540 + (270 - 50 - 270) * 2
// = 440, top 960 - (100 + 50 - 480) * 2 = 1620 and size 200x200.
void Pellora::showIconAd(float x, float y, float width, float height) {
    const engine::Director& director = engine::Director::instance();
    const engine::Size& frame = director.getFrameSize();
    const engine::Size& window = director.getWinSize();
    double sx = director.getScaleX(), sy = director.getScaleY();
    double left = frame.width / 2.0 + (double(x) - width / 2.0 - window.width / 2.0) * sx;
    double top = frame.height / 2.0 - (double(y) + height / 2.0 - window.height / 2.0) * sy;
    const int args[] = {truncateToInt(left), truncateToInt(top), truncateToInt(width * sx),
                        truncateToInt(height * sy)};
    Outside::ads().call(java::ads::showIconAd, args);
}

void Pellora::hideIconAd() {
    // Hiding is a show request with zero width and height.
    showIconAd(0, 0, 0, 0);
}

void Pellora::showMoreApps() {
    callSdk(java::ads::moreApps);
}

void Pellora::setPelloraRewardListener(PelloraRewardListener* listener) {
    s_listener = listener;
}

void Pellora::removePelloraRewardListener() {
    s_listener = nullptr;
}

PelloraRewardListener* Pellora::pelloraRewardListener() {
    return s_listener;
}

void Pellora::onRewardAdLoaded() {
    // Set before the listener runs, and also when there is none, so the listener already sees the
    // flag as true.
    LockManage = true;
    if (s_listener) s_listener->onRewardAdLoaded();
}

void Pellora::onRewardAdFailedToLoad() {
    if (s_listener) s_listener->onRewardAdFailedToLoad();
}

void Pellora::onUserEarnedReward() {
    if (s_listener) s_listener->onUserEarnedReward();
}

} // namespace salon
