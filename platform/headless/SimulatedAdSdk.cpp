/*
 * Simulates an ad SDK on a clock that its owner moves. Calls from the game change banner and icon
 * state or start a show, and advanceTo later delivers what has fallen due. Loads, failures and
 * show ends reach the listener only through advanceTo, which closeShow also uses; showStarted
 * alone fires inside the game's own call. Due times are absolute seconds on now_, so the setters
 * count from the last advanceTo. One show runs at a time, and a request for another during it is
 * accepted but does nothing.
 */
#include "platform/headless/SimulatedAdSdk.h"

#include <array>

namespace salon::headless {

namespace {

constexpr std::string_view kVoid = "()V";
constexpr std::string_view kText = "()Ljava/lang/String;";

// The bridge class's methods by name and JNI signature; a call with any other
// pair finds nothing, as a failed JNI lookup does.
struct Known {
    std::string_view name, signature;
};
constexpr std::array kMethods{
    Known{"bannerAdTop", kVoid},
    Known{"hideBanner", kVoid},
    Known{"bannerHeight", kText},
    Known{"interstitialAd", kVoid},
    Known{"isLoadinterstitialAd", kText},
    Known{"RewardVideoAD", kVoid},
    Known{"showRectangleBanner", "(I)V"},
    Known{"rectangleBannerHide", kVoid},
    Known{"isIconLoaded", kText},
    Known{"showIconAd", "(IIII)V"},
    Known{"moreApps", kVoid},
};

bool known(std::string_view method, std::string_view signature) {
    for (const auto& k : kMethods)
        if (k.name == method && k.signature == signature) return true;
    return false;
}

std::optional<double> later(double now, std::optional<double> seconds) {
    if (!seconds) return std::nullopt;
    return now + *seconds;
}

} // namespace

void SimulatedAdSdk::setInterstitialAfter(std::optional<double> seconds) {
    interstitialAt_ = later(now_, seconds);
}

void SimulatedAdSdk::setRewardedAfter(std::optional<double> seconds) {
    rewardedAfter_ = seconds;
    // A new delay discards an ad already loaded, so even 0 seconds needs the next advanceTo before
    // a video can be shown.
    rewardedLoaded_ = false;
    rewardedAt_ = later(now_, seconds);
}

// Readiness is polled and has no event: a delay of 5 set at time 10 turns this true once now_
// reaches 15.
bool SimulatedAdSdk::interstitialReady() const {
    return interstitialAt_ && *interstitialAt_ <= now_;
}

void SimulatedAdSdk::advanceTo(double now) {
    // Time never runs backwards; an earlier value still delivers what is pending.
    if (now > now_) now_ = now;
    // Listener calls may change the settings; re-check after each one.
    for (;;) {
        if (failPending_) {
            failPending_ = false;
            listener_.rewardedAdFailed();
            continue;
        }
        bool showDue = show_ && show_->endsAt <= now_;
        bool loadDue = rewardedAt_ && *rewardedAt_ <= now_;
        // The earlier event goes first, and on a tie the show ends before the load is reported.
        if (showDue && (!loadDue || show_->endsAt <= *rewardedAt_)) {
            finishShow();
            continue;
        }
        if (loadDue) {
            // Cleared before the listener runs, so a delay it sets there survives and this load is
            // not reported twice.
            rewardedAt_.reset();
            rewardedLoaded_ = true;
            listener_.rewardedAdLoaded();
            continue;
        }
        break;
    }
}

void SimulatedAdSdk::startShow(AdShow kind) {
    show_ = Show{kind, now_ + showSeconds_};
    listener_.showStarted(kind);
}

void SimulatedAdSdk::finishShow() {
    AdShow kind = show_->kind;
    // The next loads count from the show's due end, not from now_: an end at 10 with a 2 s delay
    // loads at 12, and a single advanceTo(15) delivers both.
    double endedAt = show_->endsAt;
    // Emptied first, so listeners already see no show while they handle its end.
    show_.reset();
    if (kind == AdShow::INTERSTITIAL && interstitialReload_) interstitialAt_ = endedAt + *interstitialReload_;
    if (kind == AdShow::REWARDED) {
        rewardedAt_ = later(endedAt, rewardedAfter_);
        if (rewardEarned_)
            listener_.userEarnedReward();
        else
            listener_.rewardedAdFailed();
    }
    listener_.showEnded(kind);
}

void SimulatedAdSdk::closeShow() {
    if (!show_) return;
    // Moving the end to now_ lets advanceTo finish the show by the usual path, reward included.
    show_->endsAt = now_;
    advanceTo(now_);
}

bool SimulatedAdSdk::callVoid(std::string_view method, std::string_view signature,
                              std::span<const int> args) {
    if (!known(method, signature)) return false;
    if (method == "bannerAdTop")
        bannerVisible_ = true;
    else if (method == "hideBanner")
        bannerVisible_ = false;
    else if (method == "showRectangleBanner")
        rectangleVisible_ = true;
    else if (method == "rectangleBannerHide")
        rectangleVisible_ = false;
    else if (method == "showIconAd") {
        if (args.size() != 4) return false;
        // A zero-size box is the request to remove the icon.
        if ((args[2] == 0 && args[3] == 0) || !iconLoaded_)
            icon_.reset();
        else
            icon_ = IconBox{args[0], args[1], args[2], args[3]};
    } else if (!show_) {
        if (method == "interstitialAd" && interstitialReady()) {
            // Not ready again until finishShow sets the next time; without a reload delay the old
            // time stays and the ad remains ready.
            if (interstitialReload_) interstitialAt_.reset();
            startShow(AdShow::INTERSTITIAL);
        } else if (method == "RewardVideoAD") {
            if (rewardedLoaded_) {
                rewardedLoaded_ = false;
                startShow(AdShow::REWARDED);
            } else {
                // Only a flag, so repeated requests before the next advanceTo give one failure.
                failPending_ = true;
            }
        } else if (method == "moreApps") {
            startShow(AdShow::MORE_APPS);
        }
    }
    return true;
}

std::optional<bool> SimulatedAdSdk::callBool(std::string_view, std::string_view) {
    return std::nullopt;
}

std::optional<std::string> SimulatedAdSdk::callString(std::string_view method, std::string_view signature) {
    if (!known(method, signature)) return std::nullopt;
    if (method == "bannerHeight") return std::to_string(bannerHeight_);
    if (method == "isLoadinterstitialAd") return interstitialReady() ? "YES" : "NO";
    if (method == "isIconLoaded") return iconLoaded_ ? "YES" : "NO";
    return std::nullopt;
}

} // namespace salon::headless
