/*
 * Drives a SettingPanel inside a fake activity scene through taps and simulated time, then checks
 * the globals, stored settings, played effects and current scene that result. Each test starts
 * from a launched game with the flow hooks faked, so buttons that leave the activity lead to
 * screens such as FakeLoading. Time matters throughout: a new panel ignores taps until its lock
 * runs out, and many results show only after advance or step has run the actions. The video popup
 * tests extend the same fixture and follow a reward from the ad request through the Pellora
 * listener to the unlocked hairstyle.
 */
#include "frame/SettingPanel.h"

#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "bridge/Pellora.h"
#include "frame/FrameLayout.h"
#include "screens/ScreenLayout.h"
#include "tests/frame/FrameTestScenes.h"
#include "tests/support/game/GameTest.h"

#include "engine/actions/Actions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"

#include <cmath>
#include <map>

namespace salon {
namespace {

using engine::Vec2;

// activity and panel are borrowed pointers: the running scene keeps the nodes alive, so both
// dangle once that scene is gone, unless a test holds its own reference.
class SettingPanelTest : public test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(launch());
        test::registerFakeFlow();
        openActivity();
    }
    void TearDown() override {
        // The hooks are global, so fakes left in place would leak into the next test.
        FlowHooks::reset();
        GameTest::TearDown();
    }

    // Replaces the running scene with a new activity and points both members at it. A test may
    // call it again for a fresh panel, whose input lock then starts anew.
    void openActivity() {
        auto scene = engine::Scene::create();
        auto layer = engine::createNode<test::ActivityLayer>();
        activity = layer.get();
        scene->addChild(layer);
        auto made = SettingPanel::create();
        panel = made.get();
        activity->addChild(made, 20);
        director().replaceScene(scene);
        // One frame lets the director bring the new scene in before a test touches it.
        step();
    }

    // Past the input lock a new panel holds.
    void settle() { advance(1.6); }
    void tapOn(const engine::Node* node) { tap(test::worldCentre(node)); }

    // Counts over the audio's whole list of effects, so a test that expects an exact number must
    // allow for sounds played earlier in it.
    [[nodiscard]] int plays(const std::string& file) {
        int count = 0;
        for (const auto& effect : audio().effects())
            count += effect.file == file ? 1 : 0;
        return count;
    }
    [[nodiscard]] std::string sceneName() { return runningScene() ? runningScene()->getName() : ""; }

    test::ActivityLayer* activity = nullptr;
    SettingPanel* panel = nullptr;
};

// The lock holds even when the buttons are already in place, so taps at 0.6 s leave no mark at
// all: no row change, no level change, no pop sound.
TEST_F(SettingPanelTest, InputLockHoldsRowAndNextForTheFirstSecondAndAHalf) {
    panel->ViewComplete();
    advance(0.6); // the next button has landed, the row is open
    ASSERT_TRUE(panel->isInputLocked());
    const int whichLevel = WhichLevel;

    tapOn(panel->settingsToggle());
    tapOn(panel->nextButton());
    EXPECT_TRUE(panel->isRowOpen()) << "the toggle did not close the row";
    EXPECT_EQ(WhichLevel, whichLevel);
    EXPECT_EQ(plays("bubble pop.mp3"), 0);

    // 0.6 + 1.0 = 1.6 seconds, just past the lock of 1.5.
    advance(1.0);
    ASSERT_FALSE(panel->isInputLocked());
    tapOn(panel->nextButton());
    // The tap asks for the next scene; the swap is checked one frame later.
    step();
    EXPECT_EQ(WhichLevel, whichLevel + 1);
    EXPECT_EQ(sceneName(), "FakeLoading");
}

TEST_F(SettingPanelTest, ToggleOpensAndClosesTheRowIgnoringASecondTapWithinTheLock) {
    settle();
    engine::Sprite* toggle = panel->settingsToggle();
    ASSERT_FALSE(panel->isRowOpen());
    // A closed row is shrunk to scale 0, which is why scale and not visibility is checked here.
    EXPECT_EQ(panel->homeButton()->getScale(), 0.0f);

    tapOn(toggle);
    EXPECT_TRUE(panel->isRowOpen());
    // The ignored tap adds no sound either: a single pop is counted below.
    tapOn(toggle); // within 0.6 s
    EXPECT_TRUE(panel->isRowOpen());

    // 0.7 s outlasts both the opening animation and the 0.6 s lock, so positions are final and the
    // next tap counts.
    advance(0.7);
    const float panelScale = frame::panelScale();
    const float width = toggle->getContentSize().width * panelScale;
    EXPECT_FLOAT_EQ(panel->homeButton()->getScale(), panelScale);
    // Buttons sit 1.15 scaled toggle widths apart: home at 1 x 1.15, music at 2 x 1.15 = 2.3, and
    // next at 3 x 1.15 = 3.45, as checked in the ViewComplete test.
    EXPECT_NEAR(panel->homeButton()->getPositionX(), toggle->getPositionX() + 1.15f * width, 0.01f);
    EXPECT_NEAR(panel->musicButton()->getPositionX(), toggle->getPositionX() + 2.3f * width, 0.01f);
    EXPECT_EQ(plays("bubble pop.mp3"), 1);

    tapOn(toggle);
    EXPECT_FALSE(panel->isRowOpen());
    advance(0.7);
    EXPECT_EQ(panel->homeButton()->getScale(), 0.0f);
    EXPECT_EQ(panel->musicButton()->getScale(), 0.0f);
}

TEST_F(SettingPanelTest, MusicButtonSwitchesMusicAndEffectsTogether) {
    settle();
    tapOn(panel->settingsToggle());
    advance(0.7);
    ASSERT_TRUE(isMusicOn);

    tapOn(panel->musicButton());
    // One tap drives both flags, both live volumes, the stored settings and the button's picture,
    // and these must stay in step.
    EXPECT_FALSE(isMusicOn);
    EXPECT_FALSE(isSoundOn);
    EXPECT_EQ(audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(audio().getEffectsVolume(), 0.0f);
    EXPECT_FALSE(NativeBridge::GetUserDefaultBool(keys::isMusicOn));
    EXPECT_EQ(panel->musicPicture(), "SettingItem4.png");

    advance(0.7);
    tapOn(panel->musicButton());
    EXPECT_TRUE(isMusicOn);
    EXPECT_TRUE(isSoundOn);
    EXPECT_GT(audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_GT(audio().getEffectsVolume(), 0.0f);
    EXPECT_TRUE(NativeBridge::GetUserDefaultBool(keys::isSoundOn));
    EXPECT_EQ(panel->musicPicture(), "SettingItem3.png");
}

TEST_F(SettingPanelTest, NextButtonAdvancesWhichLevelOnce) {
    // No loading screen registered: the panel stays, so a second tap reaches it.
    FlowHooks::setLoadingScreen(nullptr);
    // The newest level is being played, so one accepted tap makes WhichLevel 3; a second accepted
    // one would make it 4.
    WhichLevel = LevelCount = 2;
    settle();
    panel->ViewComplete();
    advance(0.6);

    tapOn(panel->nextButton());
    advance(0.7);
    tapOn(panel->nextButton());
    EXPECT_EQ(WhichLevel, 3);
    // After both taps the button carries tag 10 and is hidden, while the level and the sound have
    // moved only once.
    EXPECT_EQ(panel->nextButton()->getTag(), 10);
    EXPECT_FALSE(panel->nextButton()->isVisible());
    EXPECT_EQ(plays("puzzlePut.mp3"), 1);
    EXPECT_EQ(countTrace("note"), 1u) << "the missing hook is noted once";
}

TEST_F(SettingPanelTest, UnderAnActivityPopupOnlyTheNextButtonAnswers) {
    settle();
    panel->ViewComplete();
    advance(0.6);
    tapOn(panel->settingsToggle()); // closes the row that ViewComplete opened
    advance(0.7);
    ASSERT_FALSE(panel->isRowOpen());

    // This flag blocks the toggle but not the next button, so a finished activity can still be
    // left.
    isPlayAreaPopupOpen = true;
    tapOn(panel->settingsToggle());
    EXPECT_FALSE(panel->isRowOpen());
    const int whichLevel = WhichLevel;
    tapOn(panel->nextButton());
    step();
    EXPECT_EQ(WhichLevel, whichLevel + 1);
    EXPECT_EQ(sceneName(), "FakeLoading");
}

TEST_F(SettingPanelTest, ViewCompleteRaisesLevelCountOnlyForTheNewestActivity) {
    struct Case {
        int whichLevel, levelCount, expected;
    };
    EXPECT_FALSE(panel->completionParticle()->isActive()) << "stopped until the activity is done";
    // LevelCount rises only when the finished level equals it: 4 of 4 gives 5, while replaying 2
    // of 4 leaves 4. Level 7 is the cap, so 7 of 7 stays 7 and leaves a note instead.
    for (Case c : {Case{1, 1, 2}, Case{4, 4, 5}, Case{2, 4, 4}, Case{6, 6, 7}, Case{7, 7, 7}}) {
        WhichLevel = c.whichLevel;
        LevelCount = c.levelCount;
        clearTrace();
        panel->ViewComplete();
        EXPECT_EQ(LevelCount, c.expected) << c.whichLevel << " of " << c.levelCount;
        EXPECT_EQ(countTrace("note"), c.whichLevel == 7 ? 1u : 0u) << c.whichLevel;
    }
    advance(0.6);
    EXPECT_TRUE(panel->isRowOpen());
    EXPECT_TRUE(panel->completionParticle()->isActive());
    EXPECT_GT(plays("PARTICLE2.mp3"), 0);
    const float width = panel->settingsToggle()->getContentSize().width * frame::panelScale();
    EXPECT_NEAR(panel->nextButton()->getPositionX(), panel->settingsToggle()->getPositionX() + 3.45f * width,
                0.01f);
    EXPECT_FLOAT_EQ(panel->nextButton()->getScale(), frame::panelScale());
}

TEST_F(SettingPanelTest, PraiseVoiceOddsOverManySeededDraws) {
    // The shares add up to 1 (30 + 10 + 5 + 3 + 12 sixtieths), so every draw must play one of
    // these files, and changing one share means changing another.
    const std::map<std::string, double> odds = {{"amzing.mp3", 1.0 / 2},
                                                {"GOOD_JOB.mp3", 1.0 / 6},
                                                {"owsome.mp3", 1.0 / 12},
                                                {"perfect.mp3", 1.0 / 20},
                                                {"Well_Done.mp3", 1.0 / 5}};
    constexpr int kDraws = 12000;
    for (int i = 0; i < kDraws; ++i)
        panel->play_vocal();

    std::map<std::string, int> seen;
    const auto& effects = audio().effects();
    // One effect per draw, none skipped, so the index in the loop below is also the draw number.
    ASSERT_EQ(effects.size(), static_cast<std::size_t>(kDraws));
    for (std::size_t i = 0; i < effects.size(); ++i) {
        ++seen[effects[i].file];
        EXPECT_EQ(effects[i].params.gain, 1.0f);
        EXPECT_EQ(effects[i].playing, i + 1 == effects.size()) << "each voice stops the one before";
    }
    EXPECT_EQ(seen.size(), odds.size());
    for (const auto& [file, p] : odds) {
        // Standard deviation of an observed share over kDraws draws. For p = 1/2 it is about
        // 0.0046, so the tolerance of 4 sigma is about 0.018; for p = 1/20 the tolerance is about
        // 0.008. Fewer draws would widen the band.
        const double sigma = std::sqrt(p * (1 - p) / kDraws);
        EXPECT_NEAR(seen[file] / double(kDraws), p, 4 * sigma) << file;
    }
}

TEST_F(SettingPanelTest, HomeStopsTheActivityAndOpensOneExitPopup) {
    for (int openCheck : {0, 1}) {
        SCOPED_TRACE(openCheck);
        // The pass with open_check 0 ends with the director paused, so it is resumed before the
        // new scene has to run.
        director().resume();
        openActivity();
        settle();
        // An endless action and a repeating timer give the home button something to stop; without
        // them the two checks after the tap would pass on an idle layer.
        activity->runAction(engine::RepeatForever::create(engine::DelayTime::create(1)));
        activity->schedule([](float) {}, 0.5f, "tick");
        // Value 0 lets the exit popup open, 1 holds it back. Input is cut and the activity stopped
        // either way.
        open_check = openCheck;
        tapOn(panel->settingsToggle());
        advance(0.7);
        tapOn(panel->homeButton());

        EXPECT_FALSE(director().getEventDispatcher().isEnabled());
        EXPECT_EQ(activity->getNumberOfRunningActions(), 0);
        EXPECT_FALSE(activity->isScheduled("tick"));
        // The popup comes after a delay, and the director and the effects are paused only if it
        // opens.
        advance(0.5);
        const bool opened = panel->getChildByName("FakeExitPopup") != nullptr;
        EXPECT_EQ(opened, openCheck == 0);
        EXPECT_EQ(director().isPaused(), openCheck == 0);
        EXPECT_EQ(audio().effectsPaused(), openCheck == 0);
        // The home tap left input disabled, so it is switched on by hand; otherwise the taps of
        // the next pass would go nowhere.
        director().getEventDispatcher().setEnabled(true);
        audio().resumeAllEffects();
    }
}

TEST_F(SettingPanelTest, PhotoShootDoneButtonLeadsToTheGirlSelection) {
    // At 7 of 7 ViewComplete leaves LevelCount alone, so it must still be 7 once the row has
    // opened.
    WhichLevel = LevelCount = 7;
    settle();
    panel->HideSettingPanel();
    EXPECT_FALSE(panel->settingsToggle()->isVisible());
    EXPECT_FALSE(panel->homeButton()->isVisible());
    EXPECT_FALSE(panel->musicButton()->isVisible());

    // Brings up the done button at once but delays ViewComplete: at 0.4 s the row is still closed,
    // at 0.4 + 0.2 = 0.6 s it is open.
    panel->EnableNextButton();
    EXPECT_FLOAT_EQ(panel->doneButton()->getScale(), frame::panelScale());
    advance(0.4);
    EXPECT_FALSE(panel->isRowOpen()) << "ViewComplete waits half a second";
    advance(0.2);
    EXPECT_TRUE(panel->isRowOpen());
    EXPECT_EQ(LevelCount, 7);

    advance(1.0);
    tapOn(panel->doneButton());
    step();
    EXPECT_EQ(sceneName(), "FakeGirlSelection");
}

TEST_F(SettingPanelTest, HiddenRowStillAnswersAtItsPlace) {
    settle();
    // Hiding affects drawing only: a tap at the toggle's place still reaches it.
    panel->HideSettingPanel();
    tapOn(panel->settingsToggle());
    EXPECT_TRUE(panel->isRowOpen());
}

// --- the hairstyle video popup ---------------------------------------------

class VideoPopupTest : public SettingPanelTest {
protected:
    void SetUp() override {
        SettingPanelTest::SetUp();
        // The activity owns these sprites and marks only borrows them; a reward must hide all
        // three.
        for (auto& mark : marks) {
            auto sprite = engine::Sprite::create("Lock_1.png");
            mark = sprite.get();
            activity->addChild(sprite);
        }
        // The marks belong to style 4, the style that HairVideoSelect picks below; the two numbers
        // must agree for the unlock to find them.
        activity->markedStyle = 4;
        activity->marks = marks;
        // The popup is opened after the lock has run out, then given 0.6 s to reach its full
        // scale.
        settle();
        HairVideoSelect = 4;
        panel->Video_Popup();
        advance(0.6);
    }
    std::array<engine::Node*, 3> marks{};
};

TEST_F(VideoPopupTest, RewardClosesThePopupAndUnlocksTheStyle) {
    EXPECT_TRUE(isPlayAreaPopupOpen);
    EXPECT_TRUE(isVideoPopup);
    EXPECT_EQ(plays("pop up Window open.mp3"), 1);
    EXPECT_FLOAT_EQ(panel->videoPopup()->getScale(), layout::scale());

    tapOn(panel->videoButton());
    EXPECT_EQ(ads().count("RewardVideoAD"), 0u) << "the press animation runs first";
    advance(0.5);
    EXPECT_EQ(ads().count("RewardVideoAD"), 1u);
    // Asking for the ad also registers the panel, which is how the reward finds its way back.
    EXPECT_EQ(Pellora::pelloraRewardListener(), panel);

    // The listener is dropped at once, so one registration pays one reward; closing and unlocking
    // follow in an action on the next step.
    Pellora::onUserEarnedReward();
    EXPECT_EQ(Pellora::pelloraRewardListener(), nullptr);
    EXPECT_TRUE(isVideoPopup) << "the unlock waits for the next action step";
    step();
    EXPECT_FALSE(isPlayAreaPopupOpen);
    EXPECT_FALSE(isVideoPopup);
    EXPECT_EQ(HairVideoSelect, 0);
    EXPECT_TRUE(NativeBridge::GetUserDefaultBool(keys::numbered(keys::HairStyle, 4)));
    for (engine::Node* mark : marks)
        EXPECT_FALSE(mark->isVisible());
    EXPECT_EQ(plays("pop up Window close.mp3"), 1);
    // The flags and the unlock come first; the shrink to scale 0 and the backdrop's removal wait
    // for the closing animation.
    advance(0.4);
    EXPECT_EQ(panel->videoPopup()->getScale(), 0.0f);
    EXPECT_EQ(panel->popupBackdrop()->getParent(), nullptr);
}

TEST_F(VideoPopupTest, CloseLeavesTheStyleLocked) {
    tapOn(panel->popupCloseButton());
    // The choice is dropped at the tap itself, without waiting for the animation, so a late reward
    // finds no style to unlock.
    EXPECT_EQ(HairVideoSelect, 0);
    advance(0.5);
    EXPECT_FALSE(isPlayAreaPopupOpen);
    EXPECT_FALSE(isVideoPopup);
    EXPECT_EQ(ads().count("RewardVideoAD"), 0u);

    // A reward that still arrives (the panel never asked) unlocks nothing.
    Pellora::setPelloraRewardListener(panel);
    Pellora::onUserEarnedReward();
    step();
    EXPECT_FALSE(NativeBridge::GetUserDefaultBool(keys::numbered(keys::HairStyle, 4)));
    for (engine::Node* mark : marks)
        EXPECT_TRUE(mark->isVisible());

    // The row answers again once the popup is gone.
    advance(1.0);
    tapOn(panel->settingsToggle());
    EXPECT_TRUE(panel->isRowOpen());
}

TEST_F(VideoPopupTest, SecondPopupReplacesTheFirst) {
    // These references keep the first popup and its backdrop alive after the panel lets go, so
    // their parents can still be read.
    engine::RefPtr<engine::Layer> first(panel->videoPopup());
    engine::RefPtr<engine::Sprite> firstBackdrop(panel->popupBackdrop());
    // An equal count afterwards shows that the new nodes took the place of the old ones and
    // nothing piled up.
    const std::size_t children = panel->getChildrenCount();
    panel->Video_Popup();
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(firstBackdrop->getParent(), nullptr);
    EXPECT_EQ(panel->getChildrenCount(), children);
}

// --- the registration never outlives the scene ------------------------------

TEST_F(SettingPanelTest, ListenerIsClearedWhenTheSceneGoes) {
    for (bool keptAlive : {false, true}) {
        SCOPED_TRACE(keptAlive);
        openActivity();
        // A panel can go in two ways: destroyed with its scene, or kept alive by this reference
        // and merely taken out of the running scene. The listener must be cleared in both, so
        // clearing it in a destructor alone would not be enough.
        engine::RefPtr<SettingPanel> hold(keptAlive ? panel : nullptr);
        Pellora::setPelloraRewardListener(panel);
        director().replaceScene(engine::Scene::create());
        step();
        EXPECT_EQ(Pellora::pelloraRewardListener(), nullptr);
        Pellora::onUserEarnedReward(); // nobody to reach
    }
}

} // namespace
} // namespace salon
