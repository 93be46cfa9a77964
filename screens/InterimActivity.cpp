/*
 * Runs a placeholder activity from a description passed in at creation: init() reports it, draws
 * its caption and adds the panel, and the first tap outside the panel's buttons ends it. That tap
 * either opens the scene made by the `next` callback or logs the end event and passes completion
 * to the panel. The one-way `completed_` flag makes later taps do nothing.
 */
#include "screens/InterimActivity.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "bridge/Analytics.h"
#include "bridge/Pellora.h"
#include "frame/SettingPanel.h"
#include "screens/ScreenLayout.h"

#include "engine/input/Touch.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace salon {

engine::RefPtr<engine::Scene> InterimActivity::createScene(Activity activity) {
    return layout::sceneWith<InterimActivity>(std::move(activity));
}

bool InterimActivity::init() {
    if (!engine::Layer::init()) return false;
    setName(activity_.name);
    Analytics::setCurrentScreen(activity_.screen);
    Analytics::logEvent(activity_.startEvent);
    // The exit popup logs `ExitName` when the player leaves for the map. An activity named
    // NailView gives NailViewExit and NailViewNext.
    ExitName = activity_.name + "Exit";
    NextName = activity_.name + "Next";
    Pellora::showBannerAdsTop();
    Pellora::hideIconAd();
    Pellora::removePelloraRewardListener();

    engine::Size win = layout::window();
    auto backdrop = engine::LayerColor::create({236, 214, 226, 255}, win.width, win.height);
    backdrop->setName(activity_.name + "Backdrop");
    addChild(backdrop, -1);
    layout::addLabel(this, activity_.name, "ARCO for OSX.otf", 64, layout::view(320, 620), {120, 40, 140}, 3);
    layout::addLabel(this, "tap to finish", "ARCO for OSX.otf", 36, layout::view(320, 520), {120, 40, 140},
                     2);

    // The panel has to exist before touches are listened to, since both onPanel() and the
    // completion step use `panel_` without a null check.
    addActivityPanel();
    viewScale(this);
    // A touch on one of the panel's buttons is left to that button and does not also finish the
    // activity.
    layout::listenTouches(this, [this](engine::Touch* touch) {
        if (!onPanel(touch->getLocation())) onTap();
    });
    layout::enableTouches(true);
    return true;
}

// The flag is set before anything else, so neither the end event nor a scene change can happen
// twice.
void InterimActivity::onTap() {
    if (completed_) return;
    completed_ = true;
    // A stage that leads to another scene returns before the end event and the panel, so neither
    // is used for it.
    if (!activity_.completesOnTap) {
        if (activity_.next) {
            if (auto scene = activity_.next()) engine::Director::instance().replaceScene(scene);
        }
        return;
    }
    if (!activity_.endEvent.empty()) Analytics::logEvent(activity_.endEvent);
    completeThroughPanel();
}

void InterimActivity::addActivityPanel() {
    auto panel = SettingPanel::create();
    panel_ = panel.get();
    addChild(panel, 20);
}

// The photo shoot ends with the panel's done button (which completes it);
// every other activity completes at once and flies the next button in.
void InterimActivity::completeThroughPanel() {
    if (activity_.name == "PhotoShootView")
        panel_->EnableNextButton();
    else
        panel_->ViewComplete();
}

// Each button is tested in the space of its own parent, because the buttons need not share one. A
// button that is null or has no parent counts as not touched.
bool InterimActivity::onPanel(const engine::Vec2& world) const {
    for (const engine::Node* button : {static_cast<const engine::Node*>(panel_->settingsToggle()),
                                       static_cast<const engine::Node*>(panel_->homeButton()),
                                       static_cast<const engine::Node*>(panel_->musicButton()),
                                       static_cast<const engine::Node*>(panel_->nextButton()),
                                       static_cast<const engine::Node*>(panel_->doneButton())}) {
        if (button && button->getParent() &&
            button->containsPoint(button->getParent()->convertToNodeSpace(world)))
            return true;
    }
    return false;
}

} // namespace salon
