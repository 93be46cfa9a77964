// The host activity and the ad SDK as a desktop player meets them: the SDK
// has an interstitial ready and reports a rewarded ad a few seconds after
// launch (and again after each show), shows ads and the more-apps page as
// full-window overlays for a few seconds, then reports the close or the
// reward; the host reports an AdMob banner of 8 % of the window height,
// shows the app-open ad, the review popup, the sponsor video and the quit
// dialog as overlays, and reports banner taps. Everything it tells the game
// arrives through the game's native methods, between frames.
//
// Overlays are boxes in window pixels (origin top left) with a colour and a
// caption; OverlayLayer draws them over the scene.
#pragma once

#include "platform/headless/GameSdkEvents.h"
#include "platform/headless/SimulatedAdSdk.h"
#include "platform/headless/SimulatedHost.h"

#include "engine/base/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace salon::desktop {

struct OverlayItem {
    engine::Rect pixels; // origin top left, y down
    engine::Color4B fill;
    std::string caption;
    bool operator==(const OverlayItem&) const = default;
};

class DesktopSimulation final : public headless::GameSdkEvents {
public:
    struct Timing {
        double interstitialAfter = 3;  // seconds after launch
        double rewardedAfter = 5;      // after launch, and after each shown video
        double interstitialReload = 5; // after a shown interstitial
        double adSeconds = 3;          // an ad or page covers the window this long
        double admobBannerAfter = 2;   // the host reports its banner
    };

    DesktopSimulation(int windowWidth, int windowHeight, Timing timing);
    DesktopSimulation(int windowWidth, int windowHeight)
        : DesktopSimulation(windowWidth, windowHeight, Timing{}) {}

    [[nodiscard]] const std::shared_ptr<headless::SimulatedHost>& host() const { return host_; }
    [[nodiscard]] const std::shared_ptr<headless::SimulatedAdSdk>& sdk() const { return sdk_; }

    // Runs what falls due by `now` (seconds since launch).
    void update(double now);

    // A click at window pixels: true when an overlay took it (the game must
    // not see it).
    bool click(engine::Vec2 pixels);
    // The quit dialog's answer (keys Y / N); false when no dialog is open.
    bool answerQuitDialog(bool quit);
    // Escape or Backspace: closes a dismissable overlay first; false when
    // none is open and the key belongs to the game.
    bool back();
    // The app came back to the front: the host asks for an app-open ad.
    void cameToForeground();
    void toggleNetwork();
    // The window's new size in pixels: overlays from now on fill it. The
    // banner height already reported to the game stays.
    void resize(int windowWidth, int windowHeight);
    [[nodiscard]] bool networkConnected() const { return host_->networkConnected(); }

    // True while a full-window overlay covers the game.
    [[nodiscard]] bool modal() const;
    // What to draw over the game now, bottom first.
    [[nodiscard]] std::vector<OverlayItem> overlays() const;
    // Set when the player confirmed the quit dialog.
    [[nodiscard]] bool quitRequested() const { return quit_; }

    // AdSdkListener
    void showStarted(headless::AdShow kind) override;
    void showEnded(headless::AdShow kind) override;

private:
    enum class Page { NONE, APP_OPEN, REVIEW, SPONSOR_VIDEO, QUIT_DIALOG, BANNER_AD, ICON_AD };
    struct Timed {
        double at;
        std::function<void()> run;
    };
    enum class StripKind { PELLORA, ADMOB, APPLOVIN, ICON, RECTANGLE };
    // A banner, the icon ad or the rectangle banner: drawn over the game
    // without covering all of it, and clickable.
    struct Strip {
        engine::Rect pixels;
        engine::Color4B fill;
        std::string caption;
        StripKind kind;
    };

    void onHostCall(std::string_view method);
    void later(double delay, std::function<void()> run);
    void openPage(Page page);
    void closePage();
    // Closes the page or the more-apps show covering the game; true when
    // something covered it (an ad swallows the request).
    bool dismiss();
    void reportAdmobBanner();
    [[nodiscard]] std::vector<Strip> strips() const;
    [[nodiscard]] std::pair<engine::Rect, engine::Rect> quitButtons() const;
    [[nodiscard]] engine::Rect topStrip(int slot) const;
    [[nodiscard]] engine::Rect fullWindow() const;

    int width_, height_;
    Timing timing_;
    std::shared_ptr<headless::SimulatedHost> host_;
    std::shared_ptr<headless::SimulatedAdSdk> sdk_;
    double now_ = 0;
    std::vector<Timed> timed_;
    Page page_ = Page::NONE;
    double pageEnds_ = 0;
    std::function<void()> onPageClosed_;
    bool admobShown_ = true;
    bool admobReported_ = false;
    bool appLovinShown_ = false;
    bool quit_ = false;
};

} // namespace salon::desktop
