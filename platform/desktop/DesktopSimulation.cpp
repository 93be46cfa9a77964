/*
 * Simulates the phone around the game: the host's banners, full-window pages and quit dialog, plus
 * an ad SDK driven by the same clock. Calls from the game arrive in onHostCall(), which changes a
 * flag or schedules work with later(); update() runs that work in time order and reports back
 * through the native callbacks. At most one page is open at a time, in page_. click() and back()
 * act on that page first, then on the SDK's current show. overlays() describes the same state for
 * drawing, using the rectangles that click() tests.
 */
#include "platform/desktop/DesktopSimulation.h"

#include "bridge/NativeCallbacks.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace salon::desktop {

namespace {

using headless::AdShow;

constexpr engine::Color4B kBannerFill{40, 90, 200, 235};
constexpr engine::Color4B kAdmobFill{30, 150, 80, 235};
constexpr engine::Color4B kAppLovinFill{200, 110, 20, 235};
constexpr engine::Color4B kAdFill{15, 15, 30, 245};
constexpr engine::Color4B kPageFill{245, 245, 250, 250};
constexpr engine::Color4B kDimFill{0, 0, 0, 170};
constexpr engine::Color4B kButtonFill{90, 90, 110, 255};

// Rounds up, so 0.2 s left still reads 1, and an end already passed reads 0 instead of a negative
// number.
std::string countdown(std::string what, double left) {
    return what + "\ncloses in " + std::to_string(std::max(0, static_cast<int>(std::ceil(left)))) + " s";
}

} // namespace

DesktopSimulation::DesktopSimulation(int windowWidth, int windowHeight, Timing timing)
    : width_(windowWidth), height_(windowHeight), timing_(timing),
      host_(std::make_shared<headless::SimulatedHost>()),
      sdk_(std::make_shared<headless::SimulatedAdSdk>(*this)) {
    // The observer and the timed callbacks capture `this`, so the object has to stay at its
    // address while they can run.
    host_->setObserver([this](std::string_view method, std::span<const int>) { onHostCall(method); });
    sdk_->setInterstitialAfter(timing_.interstitialAfter);
    sdk_->setRewardedAfter(timing_.rewardedAfter);
    sdk_->setInterstitialReload(timing_.interstitialReload);
    sdk_->setShowSeconds(timing_.adSeconds);
    sdk_->setIconLoaded(true);
    // Banners take 8% of the height, rounded: 77 pixels for 960. reportAdmobBanner() and
    // topStrip() use the same formula and have to change with it.
    sdk_->setBannerHeight(static_cast<int>(std::lround(0.08 * height_)));
    later(timing_.admobBannerAfter, [this] { reportAdmobBanner(); });
}

// The delay counts from simulated time, not from the wall clock. A delay of 0 runs in the next
// update(), or still in the current one when a timed callback asks for it.
void DesktopSimulation::later(double delay, std::function<void()> run) {
    timed_.push_back({now_ + delay, std::move(run)});
}

void DesktopSimulation::update(double now) {
    // Time never runs backwards; an older `now` only runs what is already due.
    const double until = std::max(now_, now);
    // The host's events and the SDK's in time order, earliest first; a
    // callback may schedule more.
    for (;;) {
        // The search starts afresh on each pass because a callback may have added entries. From
        // time 1.0, update(3.0) with entries at 1.5 and 2.5 runs the first; if that calls
        // later(0.5), the new entry at 2.0 runs before the one at 2.5. Entries with equal times
        // run in the order they were added.
        auto due = std::min_element(timed_.begin(), timed_.end(),
                                    [](const Timed& a, const Timed& b) { return a.at < b.at; });
        if (due == timed_.end() || due->at > until) break;
        // The clock stops at the entry's own time, so delays requested inside the callback count
        // from there, and the SDK is brought to that moment before the callback runs.
        now_ = std::max(now_, due->at);
        sdk_->advanceTo(now_);
        // The callback is moved out and its entry erased before the call, since a call to later()
        // from inside may invalidate `due`.
        auto run = std::move(due->run);
        timed_.erase(due);
        run();
    }
    now_ = until;
    sdk_->advanceTo(now_);
    // The quit dialog has no time limit and waits for an answer; other pages close once their time
    // is up.
    if (page_ != Page::NONE && page_ != Page::QUIT_DIALOG && now_ >= pageEnds_) closePage();
}

void DesktopSimulation::reportAdmobBanner() {
    // Checked when the report is due and not when it was scheduled, because the banner may have
    // been hidden in between.
    if (!admobShown_) return;
    admobReported_ = true;
    bannerAdScaleGet(1, static_cast<float>(std::lround(0.08 * height_)));
    admobAdReceive(1);
}

// Methods are matched by their exact spelling, and others are ignored. Showing and hiding banners
// only sets flags, which can happen at once; pages are opened through later(0).
void DesktopSimulation::onHostCall(std::string_view method) {
    // The game is inside its own call: anything that calls back waits for the
    // next frame boundary.
    if (method == "hideBannerAd") {
        admobShown_ = false;
    } else if (method == "showBannerAd") {
        admobShown_ = true;
        later(1.0, [this] { reportAdmobBanner(); });
    } else if (method == "displayAppLovinBennerAd") {
        appLovinShown_ = true;
    } else if (method == "hideBannerAppLovin") {
        appLovinShown_ = false;
    } else if (method == "showAdIfAvailable") {
        later(0, [this] { openPage(Page::APP_OPEN); });
    } else if (method == "Review_Popup") {
        later(0, [this] { openPage(Page::REVIEW); });
    } else if (method == "showVideoSponsorAdsMethod") {
        later(0, [this] { openPage(Page::SPONSOR_VIDEO); });
    } else if (method == "AlertDialougeBox") {
        later(0, [this] { openPage(Page::QUIT_DIALOG); });
    }
}

void DesktopSimulation::openPage(Page page) {
    // A page that is replaced is closed properly, so the game still gets its closing callback.
    if (page_ != Page::NONE) closePage();
    page_ = page;
    pageEnds_ = now_ + timing_.adSeconds;
    // Cleared here, so a caller that wants a closing callback has to set it after openPage()
    // returns.
    onPageClosed_ = nullptr;
}

// page_ is reset and the callback taken out before anything is called. Code that runs from here
// therefore sees no open page, and the callback runs at most once.
void DesktopSimulation::closePage() {
    Page page = page_;
    page_ = Page::NONE;
    if (page == Page::APP_OPEN) openadCloseAnroid();
    if (auto done = std::exchange(onPageClosed_, nullptr)) done();
}

void DesktopSimulation::showStarted(AdShow kind) {
    // The host mutes the game while an interstitial covers it.
    if (kind == AdShow::INTERSTITIAL) later(0, [] { adViewWillPresentScreen(2); });
}

void DesktopSimulation::showEnded(AdShow kind) {
    if (kind == AdShow::INTERSTITIAL) fulladCloseAnroid();
}

// Slots stack downwards from the top edge: at a height of 960, slot 0 starts at 0 and slot 1 at
// 77.
engine::Rect DesktopSimulation::topStrip(int slot) const {
    float h = static_cast<float>(std::lround(0.08 * height_));
    return {0, h * static_cast<float>(slot), static_cast<float>(width_), h};
}

engine::Rect DesktopSimulation::fullWindow() const {
    return {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
}

// Built from the current state on each call. The order matters: click() searches from the back, so
// where strips overlap the later one takes the click. `slot` advances only for a banner that is
// shown, so the next one moves up when the first is absent.
std::vector<DesktopSimulation::Strip> DesktopSimulation::strips() const {
    std::vector<Strip> out;
    int slot = 0;
    if (sdk_->bannerVisible())
        out.push_back({topStrip(slot++), kBannerFill, "Pellora banner ad", StripKind::PELLORA});
    // The host has one banner view: the AppLovin banner stands in AdMob's
    // place while it is shown, as on a phone, rather than below it.
    if (appLovinShown_)
        out.push_back(
            {topStrip(slot++), kAppLovinFill, "AppLovin banner (click: banner tap)", StripKind::APPLOVIN});
    else if (admobShown_ && admobReported_)
        out.push_back({topStrip(slot++), kAdmobFill, "AdMob banner (click: banner tap)", StripKind::ADMOB});
    if (const auto& icon = sdk_->iconAd())
        out.push_back({engine::Rect(static_cast<float>(icon->left), static_cast<float>(icon->top),
                                    static_cast<float>(icon->width), static_cast<float>(icon->height)),
                       kAppLovinFill, "icon ad", StripKind::ICON});
    if (sdk_->rectangleBannerVisible()) {
        // Keeps a 300 x 250 shape at 80% of the width: a window of 540 x 960 gives 432 x 360 at
        // (54, 528).
        float w = static_cast<float>(width_) * 0.8f, h = w * 250.0f / 300.0f;
        out.push_back(
            {engine::Rect((static_cast<float>(width_) - w) / 2, static_cast<float>(height_) * 0.55f, w, h),
             kBannerFill, "rectangle banner ad", StripKind::RECTANGLE});
    }
    return out;
}

// Returns the quit button first, then the stay button. They span 10% to 45% and 55% to 90% of the
// width. Drawing and click testing both call this, so what is seen is what reacts.
std::pair<engine::Rect, engine::Rect> DesktopSimulation::quitButtons() const {
    float w = static_cast<float>(width_) * 0.35f, h = static_cast<float>(height_) * 0.08f;
    float y = static_cast<float>(height_) * 0.58f;
    return {engine::Rect(static_cast<float>(width_) * 0.1f, y, w, h),
            engine::Rect(static_cast<float>(width_) * 0.55f, y, w, h)};
}

bool DesktopSimulation::modal() const {
    return page_ != Page::NONE || sdk_->currentShow().has_value();
}

// Returns true when the click was used up here. The quit dialog uses up clicks beside its buttons
// too, so nothing beneath it reacts.
bool DesktopSimulation::click(engine::Vec2 p) {
    if (page_ == Page::QUIT_DIALOG) {
        auto [quit, stay] = quitButtons();
        if (quit.containsPoint(p))
            answerQuitDialog(true);
        else if (stay.containsPoint(p))
            answerQuitDialog(false);
        return true;
    }
    // An open page or a running show takes the click before the strips are considered.
    if (dismiss()) return true;
    auto all = strips();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!it->pixels.containsPoint(p)) continue;
        if (it->kind == StripKind::ADMOB) {
            adViewWillPresentScreen(1);
            openPage(Page::BANNER_AD);
            // Has to follow openPage(), which clears the callback. It pairs with the
            // adViewWillPresentScreen(1) call above, so the game hears both the start and the end
            // of the visit.
            onPageClosed_ = [] { adViewDidDismissScreen(1); };
        } else {
            if (it->kind == StripKind::APPLOVIN) applovinBannerClick();
            openPage(it->kind == StripKind::ICON ? Page::ICON_AD : Page::BANNER_AD);
        }
        return true;
    }
    return false;
}

// Returns false and changes nothing when the dialog is not open. Once quitting has been chosen, a
// later answer to stay does not undo it.
bool DesktopSimulation::answerQuitDialog(bool quit) {
    if (page_ != Page::QUIT_DIALOG) return false;
    closePage();
    quit_ = quit_ || quit;
    return true;
}

// The back key on the quit dialog means stay.
bool DesktopSimulation::back() {
    if (page_ == Page::QUIT_DIALOG) return answerQuitDialog(false);
    return dismiss();
}

// True means something covers the game, not that it went away: an interstitial or rewarded ad uses
// up the request and stays until its time ends. A page is handled before a show, and only one of
// them per call.
bool DesktopSimulation::dismiss() {
    if (page_ != Page::NONE) {
        closePage();
        return true;
    }
    if (const auto& show = sdk_->currentShow()) {
        // Ads close by themselves; the more-apps page closes when asked.
        if (show->kind == AdShow::MORE_APPS) sdk_->closeShow();
        return true;
    }
    return false;
}

void DesktopSimulation::cameToForeground() {
    oppenAdAnroid();
}

void DesktopSimulation::toggleNetwork() {
    host_->setNetworkConnected(!host_->networkConnected());
}

void DesktopSimulation::resize(int windowWidth, int windowHeight) {
    width_ = windowWidth;
    height_ = windowHeight;
}

// Listed from the bottom up: strips, then the SDK's show, then the open page. click() asks in the
// opposite order, so the topmost item is the first to react.
std::vector<OverlayItem> DesktopSimulation::overlays() const {
    std::vector<OverlayItem> out;
    for (const Strip& s : strips())
        out.push_back({s.pixels, s.fill, s.caption});
    if (const auto& show = sdk_->currentShow()) {
        // The countdown uses simulated time, so it moves only when update() does.
        double left = show->endsAt - now_;
        switch (show->kind) {
        case AdShow::INTERSTITIAL:
            out.push_back({fullWindow(), kAdFill, countdown("Interstitial ad", left)});
            break;
        case AdShow::REWARDED:
            out.push_back({fullWindow(), kAdFill, countdown("Rewarded video", left)});
            break;
        case AdShow::MORE_APPS:
            out.push_back({fullWindow(), kPageFill, "More apps\n(click or Escape to go back)"});
            break;
        }
    }
    switch (page_) {
    case Page::NONE:
        break;
    case Page::APP_OPEN:
        out.push_back({fullWindow(), kAdFill, countdown("App-open ad", pageEnds_ - now_)});
        break;
    case Page::REVIEW:
        out.push_back({fullWindow(), kDimFill, "Enjoying the game?\nRate it! (click to close)"});
        break;
    case Page::SPONSOR_VIDEO:
        out.push_back({fullWindow(), kAdFill, countdown("Sponsor video", pageEnds_ - now_)});
        break;
    case Page::BANNER_AD:
    case Page::ICON_AD:
        out.push_back({fullWindow(), kPageFill, countdown("The advertiser's page", pageEnds_ - now_)});
        break;
    case Page::QUIT_DIALOG: {
        out.push_back({fullWindow(), kDimFill, "Quit the game?\n\n\n"});
        auto [quit, stay] = quitButtons();
        out.push_back({quit, kButtonFill, "Quit (Y)"});
        out.push_back({stay, kButtonFill, "Stay (N)"});
        break;
    }
    }
    return out;
}

} // namespace salon::desktop
