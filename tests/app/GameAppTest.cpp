/*
 * Exercises the application object from launch to teardown: the screen fit it publishes, the
 * settings it seeds, repairs and reloads, the AdMob pause, the sound switches and the move to the
 * background and back. Most tests launch once, change the store, the globals or the clock, then
 * relaunch and compare three places that must agree: the store, the global game state and the
 * audio engine. The clock is set by the tests, so dates and deadlines come out exact.
 */
#include "app/GameApp.h"
#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "bridge/NativeCallbacks.h"
#include "tests/support/game/GameTest.h"

#include "engine/app/Application.h"
#include "engine/scene/Scene.h"
#include "engine/store/UserDefault.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace salon {
namespace {

using engine::UserDefault;

class GameAppTest : public test::GameTest {
protected:
    static UserDefault& store() { return UserDefault::instance(); }
    static std::vector<bool> hairStyleFlags() {
        std::vector<bool> flags;
        // Style keys are numbered from 1, so flags[0] belongs to style 1.
        for (int style = 1; style <= 6; ++style)
            flags.push_back(store().getBoolForKey(keys::numbered(keys::HairStyle, style)));
        return flags;
    }
};

TEST_F(GameAppTest, LaunchPublishesTheFitAndRunsTheFirstScene) {
    // At 1080 x 2340 the visible height is 640 * 2340 / 1080 = 1386.67. Half the surplus over 1136
    // gives the offset 125.33, and a surplus above 35 switches the nudge on.
    ASSERT_TRUE(launch({1080, 2340}));
    EXPECT_EQ(CurscreenSize, engine::Size(1080, 2340));
    EXPECT_EQ(Device_Resosultion_Height, 2340);
    EXPECT_EQ(screenSize, engine::Size(640, 1136));
    EXPECT_NEAR(ViewResolutionSize.height, 1386.67, 0.01);
    EXPECT_NEAR(GameLayerPositionY, 125.33, 0.01);
    EXPECT_EQ(LongdeviceScaleYDiff, 35);
    EXPECT_EQ(GameLayerPositionX, 0);

    EXPECT_EQ(director().getResolutionPolicy(), engine::ResolutionPolicy::FIXED_WIDTH);
    EXPECT_NEAR(director().getWinSize().height, 1386.67, 0.5);
    EXPECT_EQ(director().getContentScaleFactor(), 1.0f);
    EXPECT_DOUBLE_EQ(director().getAnimationInterval(), 1.0 / 60.0);

    EXPECT_EQ(analytics().initializations(), 1);
    ASSERT_NE(director().getRunningScene(), nullptr);
    EXPECT_NE(findTrace("scene", "name", "LodingScreen_PortraitQuorvel"), nullptr);
    EXPECT_EQ(engine::Application::instance(), GameApp::owned());
}

TEST_F(GameAppTest, FirstLaunchSeedsTheStore) {
    // Nine hours past midnight on 5 March 2027. PrvDate packs the date as day, two-digit month and
    // year: 5 * 1000000 + 3 * 10000 + 2027 = 5032027.
    clock().setMilliseconds((engine::daysFromCivil(2027, 3, 5) * 86400 + 9 * 3600) * 1000);
    ASSERT_TRUE(launch());

    for (const char* key :
         {keys::isGamePlayFirstTime, keys::isGamePlayFirstTimeStart, keys::isGameLaunchFirstTime1,
          keys::isSpinEnable, keys::isMusicOn, keys::isSoundOn, keys::isAdmobEnable}) {
        EXPECT_TRUE(store().getBoolForKey(key)) << key;
    }
    // A missing bool key may also read as false, so the key's presence is checked separately.
    EXPECT_TRUE(store().hasKey(keys::IsRivewDone));
    EXPECT_FALSE(store().getBoolForKey(keys::IsRivewDone));
    EXPECT_EQ(store().getIntegerForKey(keys::PrvDate), 5032027);
    EXPECT_FLOAT_EQ(store().getFloatForKey(keys::SFXSound), 0.7f);
    EXPECT_FLOAT_EQ(store().getFloatForKey(keys::MusicSound), 0.1f);
    EXPECT_EQ(hairStyleFlags(), (std::vector<bool>{true, true, true, false, false, false}));

    EXPECT_TRUE(isAdmobEnable);
    EXPECT_TRUE(isMusicOn);
    EXPECT_TRUE(isSoundOn);
    EXPECT_FLOAT_EQ(MusicSound, 0.1f);
    EXPECT_FLOAT_EQ(SFXSound, 0.7f);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.1f);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0.7f);
    // The seeded values must already be flushed when launch returns, so that a process killed
    // right afterwards keeps them.
    EXPECT_FALSE(store().hasUnsavedChanges());
}

TEST_F(GameAppTest, LaterLaunchesKeepThePlayersSettings) {
    ASSERT_TRUE(launch());
    const int firstDate = store().getIntegerForKey(keys::PrvDate);
    // Style 4 is off after seeding; if a later launch seeded the flags again, this one would fall
    // back to false.
    NativeBridge::SetUserDefaultBool(keys::numbered(keys::HairStyle, 4), true);
    isMusicOn = false;
    GameApp::setMusicStatus(0);

    // Moves the calendar on by three days, so a PrvDate rewritten at relaunch would no longer
    // equal firstDate.
    clock().advanceSeconds(3 * 86400);
    ASSERT_TRUE(relaunch());
    EXPECT_EQ(hairStyleFlags(), (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_EQ(store().getIntegerForKey(keys::PrvDate), firstDate);
    EXPECT_FALSE(isMusicOn);
    EXPECT_EQ(MusicSound, 0.0f);
    EXPECT_TRUE(isSoundOn);
    EXPECT_EQ(audio().getBackgroundMusicVolume(), 0.0f);

    GameApp::owned()->applicationDidEnterBackground();
    EXPECT_FALSE(director().isAnimating());
    EXPECT_EQ(audio().getEffectsVolume(), 0.0f);
    // Coming back must restore the volumes held in the settings, not fixed defaults: the effects
    // return to 0.7 while the music, switched off before the relaunch, stays at 0.
    GameApp::owned()->applicationWillEnterForeground();
    EXPECT_TRUE(director().isAnimating());
    EXPECT_EQ(audio().getBackgroundMusicVolume(), 0.0f) << "music stays off";
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0.7f);
}

TEST_F(GameAppTest, EveryLaunchResetsTheRunMarkersAndAdClocks) {
    ASSERT_TRUE(launch());
    // These four values differ from what a launch writes, which makes a reset visible. The first
    // three must be reset; the ad gap of 90 must survive.
    NativeBridge::SetUserDefaultFloat(keys::AdScale, 0.9f);
    NativeBridge::SetUserDefaultBool(keys::IsVideoComplated, true);
    NativeBridge::SetUserDefaultInt(keys::GameStartNewDay, 4);
    NativeBridge::SetUserDefaultInt(keys::SECOND_AFTER_AD, 90);

    clock().advanceSeconds(500);
    ASSERT_TRUE(relaunch());
    EXPECT_EQ(store().getFloatForKey(keys::AdScale), 1.0f);
    EXPECT_FALSE(store().getBoolForKey(keys::IsVideoComplated));
    EXPECT_EQ(store().getIntegerForKey(keys::GameStartNewDay), 0);
    // The clocks are set back by the initial 60 s, before the stored gap loads.
    const auto past = static_cast<int>(clock().secondsSinceEpoch() - 60);
    // With the time at relaunch called now, both clocks must read now - 60. Loading the stored gap
    // of 90 before setting them would give now - 90 instead.
    EXPECT_EQ(store().getIntegerForKey(keys::AdCounter), past);
    EXPECT_EQ(store().getIntegerForKey(keys::OpenAdCounter), past);
    EXPECT_EQ(SECOND_AFTER_AD, 90);
}

TEST_F(GameAppTest, StoredAdGapBelowOneIsRepaired) {
    struct Case {
        int stored, loaded;
    };
    // A gap below 1 becomes 60, and the repaired value is written back to the store as well. The
    // smallest valid gap, 1, and INT_MAX pass unchanged.
    const Case cases[] = {{0, 60}, {-5, 60}, {INT_MIN, 60}, {1, 1}, {120, 120}, {INT_MAX, INT_MAX}};
    ASSERT_TRUE(launch());
    for (const Case& c : cases) {
        NativeBridge::SetUserDefaultInt(keys::SECOND_AFTER_AD, c.stored);
        ASSERT_TRUE(relaunch());
        EXPECT_EQ(SECOND_AFTER_AD, c.loaded) << c.stored;
        EXPECT_EQ(store().getIntegerForKey(keys::SECOND_AFTER_AD), c.loaded) << c.stored;
    }
}

TEST_F(GameAppTest, DisablePeriodSurvivesARestartUntilItsDeadline) {
    ASSERT_TRUE(launch());
    // Three ad presentations in a row switch AdMob off and set the deadline.
    for (int i = 0; i < 3; ++i)
        adViewWillPresentScreen(1);
    ASSERT_FALSE(isAdmobEnable);
    const std::int64_t deadline = nextAdmobTime;

    clock().advanceSeconds(100);
    ASSERT_TRUE(relaunch());
    EXPECT_FALSE(isAdmobEnable);
    // The period is held in milliseconds: 180000 is the 180 s that the two clock steps below, 100
    // and 80, add up to.
    EXPECT_EQ(nextAdmobSeconds, 180000);
    EXPECT_EQ(nextAdmobTime, deadline) << "the 64-bit deadline reads back exactly";

    // This lands on the deadline itself rather than past it, so a deadline equal to the current
    // time must already count as over.
    clock().advanceSeconds(80);
    ASSERT_TRUE(relaunch());
    EXPECT_TRUE(isAdmobEnable);
    EXPECT_TRUE(store().getBoolForKey(keys::isAdmobEnable));
    EXPECT_EQ(nextAdmobTime, 0);
    // The timers are stored as text because the integer setting cannot hold a 64-bit millisecond
    // time.
    EXPECT_EQ(store().getStringForKey(keys::nextAdmobTime), "0");
}

TEST_F(GameAppTest, UnreadableTimerTextDisablesTheRestore) {
    ASSERT_TRUE(launch());
    const std::string deadline = std::to_string(clock().millisecondsSinceEpoch() - 1000);
    // Covers empty text, no digits, trailing characters, exponent notation and a number too large
    // for 64 bits. Each must be rejected whole: reading "12x" as 12 would give a deadline long
    // past and switch AdMob back on.
    const char* garbage[] = {"", "abc", "12x", "1e5", "99999999999999999999"};
    for (const char* text : garbage) {
        NativeBridge::SetUserDefaultBool(keys::isAdmobEnable, false);
        NativeBridge::SetUserDefaultString(keys::nextAdmobSeconds, "180000");
        NativeBridge::SetUserDefaultString(keys::nextAdmobTime, text);
        ASSERT_TRUE(relaunch());
        EXPECT_EQ(nextAdmobTime, 0) << text;
        // A deadline of 0 means "none set" and must not be taken for one that has passed.
        EXPECT_FALSE(isAdmobEnable) << text;
    }
    // The control case: the same disabled state with a deadline one second in the past does
    // restore AdMob, so the results above come from the unreadable text.
    NativeBridge::SetUserDefaultString(keys::nextAdmobTime, deadline);
    ASSERT_TRUE(relaunch());
    EXPECT_TRUE(isAdmobEnable) << "a readable past deadline restores AdMob";
}

TEST_F(GameAppTest, SoundSwitchesStoreTheStandardVolumes) {
    ASSERT_TRUE(launch());
    // Starting from volumes other than 0.1 and 0.7 shows that switching on writes the standard
    // values instead of keeping the stored ones.
    NativeBridge::SetUserDefaultFloat(keys::MusicSound, 0.5f);
    NativeBridge::SetUserDefaultFloat(keys::SFXSound, 0.2f);
    struct Case {
        float arg;
        bool on;
    };
    // The switch means "not equal to zero". Negative zero equals zero and turns the sound off; -3
    // and NaN, which is unequal to everything, turn it on.
    const Case cases[] = {{0.0f, false}, {1.0f, true}, {-0.0f, false}, {-3.0f, true}, {std::nanf(""), true}};
    for (const Case& c : cases) {
        GameApp::setMusicStatus(c.arg);
        GameApp::setSoundStatus(c.arg);
        EXPECT_EQ(isMusicOn, c.on) << c.arg;
        EXPECT_EQ(isSoundOn, c.on) << c.arg;
        EXPECT_EQ(store().getBoolForKey(keys::isMusicOn), c.on);
        EXPECT_FLOAT_EQ(store().getFloatForKey(keys::MusicSound), c.on ? 0.1f : 0.0f);
        EXPECT_FLOAT_EQ(store().getFloatForKey(keys::SFXSound), c.on ? 0.7f : 0.0f);
        EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), c.on ? 0.1f : 0.0f) << c.arg;
        EXPECT_FLOAT_EQ(audio().getEffectsVolume(), c.on ? 0.7f : 0.0f) << c.arg;
    }
}

TEST_F(GameAppTest, BackgroundMutesWithoutStoppingPlayback) {
    ASSERT_TRUE(launch());
    audio().playBackgroundMusic("HairGameSound.mp3", true);
    GameApp::owned()->applicationDidEnterBackground();
    EXPECT_EQ(audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(audio().getEffectsVolume(), 0.0f);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    const std::uint64_t frames = director().getTotalFrames();
    // Ten steps must add no frame, because the director stops animating in the background.
    step(10);
    EXPECT_EQ(director().getTotalFrames(), frames) << "the frame loop stands still";
    GameApp::owned()->applicationWillEnterForeground();
    step();
    EXPECT_GT(director().getTotalFrames(), frames);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.1f);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0.7f);
}

TEST_F(GameAppTest, HostileStoredVolumesLoadInRange) {
    ASSERT_TRUE(launch());
    struct Case {
        float stored, loaded;
    };
    // Finite values are clamped to 0..1, so 5 loads as 1. Values that are not finite load as 0,
    // hence infinity gives silence rather than full volume.
    const Case cases[] = {{std::nanf(""), 0.0f},
                          {-1.0f, 0.0f},
                          {5.0f, 1.0f},
                          {std::numeric_limits<float>::infinity(), 0.0f},
                          {0.3f, 0.3f}};
    for (const Case& c : cases) {
        NativeBridge::SetUserDefaultFloat(keys::MusicSound, c.stored);
        NativeBridge::SetUserDefaultFloat(keys::SFXSound, c.stored);
        ASSERT_TRUE(relaunch());
        EXPECT_FLOAT_EQ(MusicSound, c.loaded) << c.stored;
        EXPECT_FLOAT_EQ(SFXSound, c.loaded) << c.stored;
    }
}

TEST_F(GameAppTest, EntryPointReplacesTheApplication) {
    salonNativeEntryPoint();
    GameApp* first = GameApp::owned();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(engine::Application::instance(), first);
    // The second call may destroy the first application, so the pointer held in first must not be
    // dereferenced from here on.
    salonNativeEntryPoint();
    EXPECT_NE(GameApp::owned(), nullptr);
    EXPECT_EQ(engine::Application::instance(), GameApp::owned())
        << "the old one must not clear the new registration";

    GameApp::destroyOwned();
    EXPECT_EQ(engine::Application::instance(), nullptr);
    EXPECT_TRUE(audio().ended()) << "ending the application shuts audio down";
}

// A factory that gives its scene a recognisable name, so the trace can show that launch ran this
// scene and not the built-in first one.
engine::RefPtr<engine::Scene> namedScene() {
    auto scene = engine::Scene::create();
    scene->setName("Registered");
    return scene;
}

TEST_F(GameAppTest, RegisteredFirstSceneRunsAtLaunch) {
    // The factory has to be registered before launch, which is when the first scene is made.
    GameApp::setFirstSceneFactory(namedScene);
    ASSERT_TRUE(launch());
    EXPECT_NE(findTrace("scene", "name", "Registered"), nullptr);
}

// A FIFO where the settings file should be (a broken phone, a hostile host):
// the game starts at once, as on a first launch, and the FIFO is moved aside.
TEST_F(GameAppTest, AFifoAsTheSettingsFileDoesNotHoldUpTheLaunch) {
    const std::string file = writableFolder() + "/UserDefault.xml";
    // Opening a FIFO for reading normally blocks until a writer appears, so a plain open of the
    // settings file would stall the launch.
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    // Launched on another thread so that a launch that blocks fails the test
    // instead of hanging it.
    auto launching = std::async(std::launch::async, [this] { return launch(); });
    if (launching.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Opening the write end lets a blocked reader continue, and closing it gives that reader
        // end of file. O_NONBLOCK makes the open fail at once if nobody is reading, so the cleanup
        // itself cannot hang.
        const int unblock = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
        if (unblock >= 0) ::close(unblock);
        // The launch thread uses this fixture, so it must finish before the test leaves; the
        // future from std::async would also block in its destructor.
        launching.wait();
        FAIL() << "the launch waited on the FIFO";
    }
    ASSERT_TRUE(launching.get());
    EXPECT_TRUE(store().getBoolForKey(keys::isGameLaunchFirstTime1));
    // A regular file now stands at the settings path, and the FIFO itself has been renamed with
    // the .corrupt suffix.
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_TRUE(std::filesystem::is_fifo(file + ".corrupt"));
}

} // namespace
} // namespace salon
