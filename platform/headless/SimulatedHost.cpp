/*
 * Answers host calls from a fixed table and one switch, with no Java behind it.
 */
#include "platform/headless/SimulatedHost.h"

#include <array>

namespace salon::headless {

namespace {

constexpr std::array<std::string_view, 9> kVoidMethods{
    "hideBannerAd", "showBannerAd",  "displayAppLovinBennerAd",   "hideBannerAppLovin", "showAdIfAvailable",
    "Review_Popup", "AppOpenMethod", "showVideoSponsorAdsMethod", "AlertDialougeBox",
};

// One method takes an int and the rest take nothing, so "AlertDialougeBox" with "()V" finds
// nothing, just as an unknown name does.
std::string_view voidSignature(std::string_view method) {
    return method == "AlertDialougeBox" ? "(I)V" : "()V";
}

} // namespace

bool SimulatedHost::callVoid(std::string_view method, std::string_view signature, std::span<const int> args) {
    bool found = false;
    for (auto m : kVoidMethods)
        if (m == method && voidSignature(m) == signature) found = true;
    if (!found) return false;
    // Recorded before the observer runs, so an observer that reads calls() already finds this call
    // last.
    calls_.emplace_back(method);
    if (observer_) observer_(method, args);
    return true;
}

std::optional<bool> SimulatedHost::callBool(std::string_view method, std::string_view signature) {
    if (method == "NetworkisConnected" && signature == "()Z") return network_;
    return std::nullopt;
}

// No string method is offered, so every lookup ends as a failed one.
std::optional<std::string> SimulatedHost::callString(std::string_view, std::string_view) {
    return std::nullopt;
}

} // namespace salon::headless
