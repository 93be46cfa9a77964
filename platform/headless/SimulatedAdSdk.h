// A stand-in for the ad SDK's bridge class: it answers the game's static-method
// calls the way the real SDK does ("YES" when an ad is loaded, the banner
// height as text) and reports its events through a listener at the frame
// boundary where they fall due, never from inside the game's own call.
//
// What it has loaded is set by its owner: the headless runner from the
// script's `sdk` lines, the desktop from fixed delays. Times are the runner's
// seconds since launch, passed to advanceTo() before each frame.
#pragma once

#include "bridge/Outside.h"

#include <optional>
#include <string>
#include <vector>

namespace salon::headless {

// What covers the game while the SDK shows it.
enum class AdShow { INTERSTITIAL, REWARDED, MORE_APPS };

// What the SDK reports. The headless runner forwards the rewarded-ad events
// to the game's native callbacks; the desktop also draws the shows.
class AdSdkListener {
public:
    virtual ~AdSdkListener() = default;
    virtual void rewardedAdLoaded() {}
    virtual void rewardedAdFailed() {}
    virtual void userEarnedReward() {}
    // A full-screen show started or ended (see SimulatedAdSdk::Show).
    virtual void showStarted(AdShow kind) {}
    virtual void showEnded(AdShow kind) {}
};

class SimulatedAdSdk final : public StaticMethodChannel {
public:
    struct Show {
        AdShow kind;
        double endsAt;
    };
    struct IconBox {
        int left, top, width, height; // screen pixels, origin top left
    };

    explicit SimulatedAdSdk(AdSdkListener& listener) : listener_(listener) {}

    // When an interstitial is ready: `seconds` from now, or never.
    void setInterstitialAfter(std::optional<double> seconds);
    // When the SDK reports a loaded rewarded ad (and, after each shown video,
    // the next one): `seconds` from now, or never.
    void setRewardedAfter(std::optional<double> seconds);
    // What showing a rewarded video ends with.
    void setRewardEarned(bool earn) { rewardEarned_ = earn; }
    void setIconLoaded(bool loaded) { iconLoaded_ = loaded; }
    void setBannerHeight(int pixels) { bannerHeight_ = pixels; }
    // How long a shown ad or the more-apps page covers the game (0: it ends
    // at the next frame boundary).
    void setShowSeconds(double seconds) { showSeconds_ = seconds; }
    // After an interstitial was shown, the next one is ready this much later;
    // nullopt keeps the shown one ready.
    void setInterstitialReload(std::optional<double> seconds) { interstitialReload_ = seconds; }

    // Moves the SDK's time forward and delivers every event due by `now`,
    // in time order.
    void advanceTo(double now);
    [[nodiscard]] double now() const { return now_; }

    [[nodiscard]] bool interstitialReady() const;
    [[nodiscard]] bool rewardedLoaded() const { return rewardedLoaded_; }
    [[nodiscard]] bool bannerVisible() const { return bannerVisible_; }
    [[nodiscard]] int bannerHeight() const { return bannerHeight_; }
    [[nodiscard]] bool rectangleBannerVisible() const { return rectangleVisible_; }
    // The icon ad's box while one is shown.
    [[nodiscard]] const std::optional<IconBox>& iconAd() const { return icon_; }
    // The show covering the game now, if any.
    [[nodiscard]] const std::optional<Show>& currentShow() const { return show_; }
    // Ends the current show at once (the desktop's close button).
    void closeShow();

    bool callVoid(std::string_view method, std::string_view signature, std::span<const int> args) override;
    std::optional<bool> callBool(std::string_view method, std::string_view signature) override;
    std::optional<std::string> callString(std::string_view method, std::string_view signature) override;

private:
    void startShow(AdShow kind);
    void finishShow();

    AdSdkListener& listener_;
    double now_ = 0;
    std::optional<double> interstitialAt_;
    std::optional<double> interstitialReload_;
    std::optional<double> rewardedAfter_;
    std::optional<double> rewardedAt_;
    bool rewardedLoaded_ = false;
    bool rewardEarned_ = true;
    bool iconLoaded_ = false;
    int bannerHeight_ = 0;
    double showSeconds_ = 0;
    bool bannerVisible_ = false;
    bool rectangleVisible_ = false;
    std::optional<IconBox> icon_;
    std::optional<Show> show_;
    // A rewarded video asked for while none is loaded fails at the next boundary.
    bool failPending_ = false;
};

} // namespace salon::headless
