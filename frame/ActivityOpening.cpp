/*
 * Sets a layer up as an activity. The one-name overload only derives the five names; the other
 * publishes NextName and ExitName before it creates the panel.
 */
#include "frame/ActivityOpening.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "bridge/Analytics.h"
#include "bridge/Pellora.h"
#include "frame/SettingPanel.h"

#include "engine/scene/Layer.h"

namespace salon::frame {

SettingPanel* openActivity(engine::Layer* scene, const ActivityNames& names) {
    scene->setName(names.layer);
    Analytics::setCurrentScreen(names.screen);
    Analytics::logEvent(names.startEvent);
    NextName = names.next;
    ExitName = names.exit;
    Pellora::showBannerAdsTop();
    Pellora::hideIconAd();
    viewScale(scene);
    Pellora::removePelloraRewardListener();
    auto panel = SettingPanel::create();
    // Names, start event and banner changes stay in effect even when null is returned.
    if (!panel) return nullptr;
    scene->addChild(panel, 20);
    return panel.get();
}

SettingPanel* openActivity(engine::Layer* scene, const std::string& name) {
    // Braces follow ActivityNames' field order, so exit comes before next.
    return openActivity(scene, {name, name, name + "Start", name + "Exit", name + "Next"});
}

} // namespace salon::frame
