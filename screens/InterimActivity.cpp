#include "screens/InterimActivity.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "bridge/Analytics.h"
#include "bridge/Pellora.h"
#include "screens/GirlSelection.h"
#include "screens/Loding_Screen.h"
#include "screens/ScreenLayout.h"

#include "engine/input/Touch.h"
#include "engine/nodes/LayerColor.h"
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
    ExitName = activity_.name + "Exit";
    NextName = activity_.name + "Next";
    Pellora::showBannerAdsTop();
    Pellora::hideIconAd();
    Pellora::removePelloraRewardListener();

    engine::Size win = layout::window();
    auto backdrop = engine::LayerColor::create({236, 214, 226, 255}, win.width, win.height);
    backdrop->setName(activity_.name + "Backdrop");
    addChild(backdrop, -1);

    addActivityPanel();
    viewScale(this);
    layout::listenTouches(this, [this](engine::Touch*) { onTap(); });
    layout::enableTouches(true);
    return true;
}

void InterimActivity::onTap() {
    if (completed_) return;
    completed_ = true;
    if (!activity_.completesOnTap) {
        if (activity_.next) {
            if (auto scene = activity_.next()) engine::Director::instance().replaceScene(scene);
        }
        return;
    }
    if (!activity_.endEvent.empty()) Analytics::logEvent(activity_.endEvent);
    completeThroughPanel();
}

// --- activity panel seam -------------------------------------------------
// The activity panel is not part of the game yet. Until it is, the interim
// scene has none, and completing it does what the panel's next (or, in the
// photo shoot, done) button would: count the activity as completed, then open
// the loading screen with the next activity number, or the girl selection
// after the last activity.

void InterimActivity::addActivityPanel() {}

void InterimActivity::completeThroughPanel() {
    if (WhichLevel == LevelCount) ++LevelCount;
    if (WhichLevel >= 7) {
        engine::Director::instance().replaceScene(GirlSelection::createScene());
        return;
    }
    ++WhichLevel;
    engine::Director::instance().replaceScene(Loding_Screen::createScene());
}

} // namespace salon
