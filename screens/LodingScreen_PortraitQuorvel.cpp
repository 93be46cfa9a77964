/*
 * Runs the start-up screen as a chain of actions and timers. init() places the art through one
 * mapping and sets up two independent starts: PlistLoad() after 1 s, and progressbar_fill_start()
 * as the last step of the title's animation. That starts a slow fill timer and an ad query, which
 * can swap the slow timer for a fast one while tickCount_ carries the progress across. The
 * hundredth progress_done() stops both timers and replaces the scene.
 */
#include "screens/LodingScreen_PortraitQuorvel.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/AdSponsor.h"
#include "bridge/NativeBridge.h"
#include "bridge/Pellora.h"
#include "screens/MainScreen.h"
#include "screens/ScreenLayout.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <string>

namespace salon {

using namespace engine;

namespace {

// Timer keys. kTick names the fill timer at both of its speeds, so one unschedule stops whichever
// is running.
constexpr const char* kTick = "progress_done";
constexpr const char* kAdQuery = "AdLoad";

// The 768 x 1024 artwork space of this screen mapped onto the window.
struct Artwork {
    float fx, fy;
    [[nodiscard]] Vec2 at(float x, float y) const { return {x * fx, y * fy}; }
    [[nodiscard]] float scale() const { return (fx + fy) / 2; }
};

// The base size follows screenSize, the divisors follow the window. With both portrait, fx is 640
// / 768 = 0.833 and fy is 1136 / 1024 = 1.109, so the artwork centre (384, 512) lands on (320,
// 568) and scale() gives about 0.97.
Artwork artwork() {
    const bool portraitBase = !(screenSize.width > screenSize.height);
    const Size win = layout::window();
    return {(portraitBase ? 640.0f : 1136.0f) / (win.width < win.height ? 768.0f : 1024.0f),
            (portraitBase ? 1136.0f : 640.0f) / (win.width > win.height ? 768.0f : 1024.0f)};
}

} // namespace

RefPtr<Scene> LodingScreen_PortraitQuorvel::createScene() {
    return layout::sceneWith<LodingScreen_PortraitQuorvel>();
}

void LodingScreen_PortraitQuorvel::registerAsFirstScene() {
    GameApp::setFirstSceneFactory(&createScene);
}

bool LodingScreen_PortraitQuorvel::init() {
    if (!Layer::init()) return false;
    const Artwork art = artwork();
    artScale_ = art.scale();
    const Size win = layout::window();

    Sprite* background = layout::addSprite(this, "bg_quorvel.png", art.at(384, 512), 1);
    background->setScale(1.5f * art.fx, 1.5f * art.fy);

    Sprite* title = layout::addSprite(this, "title_quorvel.png", art.at(396.28714f, 817.511108f), artScale_);
    // The fill is chained to this animation: 1 s of waiting plus three steps of 0.5 s. Changing a
    // duration here moves the start of the progress bar.
    title->runAction(Sequence::create(DelayTime::create(1.0f), ScaleTo::create(0.5f, art.fx, art.fy),
                                      ScaleTo::create(0.5f, 0, art.fy), ScaleTo::create(0.5f, art.fx, art.fy),
                                      CallFunc::create([this] { progressbar_fill_start(); })));

    const Vec2 barAt = art.at(387.071167f, 300.138062f);
    // Starts at its final height but 1000 units too far left, so it slides in sideways: in a
    // window 640 wide, x begins at 242 - 1000 = -758.
    Sprite* barBack = layout::addSprite(this, "progress_bar_back_part_quorvel.png",
                                        {win.width / 1024 * 387.071167f - 1000, barAt.y}, artScale_);
    barBack->runAction(EaseBackInOut::create(MoveTo::create(0.5f, barAt)));

    auto bar = ProgressTimer::create(Sprite::create("progress_bar_up_part_quorvel.png").get());
    bar_ = bar.get();
    bar_->setType(ProgressTimer::Type::BAR);
    bar_->setMidpoint({0, 0.5f});
    bar_->setBarChangeRate({1, 0});
    bar_->setPercentage(0);
    bar_->setPosition(barAt);
    bar_->setScale(artScale_);
    addChild(bar);

    counter_ = layout::addLabel(this, "0", "ARCO for OSX.otf", 60, art.at(388.095184f, 377.667267f),
                                Color3B::BLUE, 3);
    // Zero scale hides the counter until the first progress_done() gives it artScale_.
    counter_->setScale(0);

    Sprite* spinner = layout::addSprite(this, "loading_01_quorvel.png", art.at(392.191162f, 220.306f), 1);
    spinner->setScale(art.fx, art.fy);
    spinner->runAction(RepeatForever::create(Animate::create(Animation::create(
        {"loading_02_quorvel.png", "loading_03_quorvel.png", "loading_04_quorvel.png"}, 0.2f))));

    layout::listenKeys(this, [](KeyCode) { Director::instance().end(); });
    scheduleOnce([this](float) { PlistLoad(); }, 1.0f, "PlistLoad");
    return true;
}

void LodingScreen_PortraitQuorvel::PlistLoad() {
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    for (const char* sheet :
         {"BillPopupS.plist", "LevelComplateS.plist", "DailyMissonPopupS.plist", "SuperCoinTitleS.plist",
          "SuperCoinBtnS.plist", "SuparCoinPopupS.plist", "DailyMissonPenalS1.plist",
          "DailyMissonPenalS2.plist", "DailyMissonPenalS3.plist", "DailyMissonPenalS4.plist",
          "OtherBtns.plist", "OtherBtns1.plist"})
        frames.addSpriteFramesWithFile(sheet);
}

void LodingScreen_PortraitQuorvel::progressbar_fill_start() {
    schedule([this](float) { progress_done(); }, 0.6f, kTick);
    schedule([this](float) { AdLoad(); }, 1.0f, kAdQuery);
}

// Both timers go before the fast one is scheduled: it reuses the key kTick, and a query left
// running would restart it once a second. At 0.05 s a step, 100 steps take 5 s; without a loaded
// ad they take 60 s at 0.6 s.
void LodingScreen_PortraitQuorvel::AdLoad() {
    if (!Pellora::isInterstitalADLoaded()) return;
    stopFilling();
    schedule([this](float) { progress_done(); }, 0.05f, kTick);
}

void LodingScreen_PortraitQuorvel::stopFilling() {
    unschedule(kTick);
    unschedule(kAdQuery);
}

void LodingScreen_PortraitQuorvel::progress_done() {
    // Keeps a call after the hundredth step from replacing the scene again.
    if (tickCount_ >= 100) return;
    ++tickCount_;
    bar_->setPercentage(static_cast<float>(tickCount_));
    counter_->setScale(artScale_);
    layout::setLabelText(counter_, std::to_string(tickCount_));
    if (tickCount_ < 100) return;

    stopFilling();
    counter_->runAction(ScaleTo::create(0.5f, 0));
    counter_->setVisible(false);
    AdSponsor::AppOpenMethod();
    // The flag is read before it is written, so the run that first stores it leaves RateUsManage
    // untouched.
    if (NativeBridge::GetUserDefaultBool(keys::FirstTimeRateUs))
        RateUsManage = true;
    else
        NativeBridge::SetUserDefaultBool(keys::FirstTimeRateUs, true);
    Director::instance().replaceScene(MainScreen::createScene());
}

} // namespace salon
