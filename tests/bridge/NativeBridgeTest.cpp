/*
 * Drives the game's native bridge in both directions: calls the game makes to the host, and native
 * callbacks that change game state. The fixture's recording host, audio, clock and trace stand in
 * for the platform, so a test sets an answer or a time, makes one bridge call and reads back what
 * was sent, stored or logged. Settings go through the shared UserDefault store, and the ad timer
 * and sound switches are globals that tests set or read directly.
 */
#include "bridge/NativeBridge.h"
#include "app/GameState.h"
#include "app/SettingsKeys.h"
#include "bridge/NativeCallbacks.h"
#include "tests/support/game/GameTest.h"

#include "engine/scene/Scene.h"
#include "engine/store/UserDefault.h"

#include <cmath>
#include <limits>

namespace salon {
namespace {

using engine::UserDefault;

class NativeBridgeTest : public test::GameTest {
protected:
    // Reads the raw text under a key, so a test can check the exact digits written and not a
    // number parsed back from them.
    std::string stored(const char* key) { return UserDefault::instance().getStringForKey(key); }
    std::vector<std::string> logLines() {
        std::vector<std::string> lines;
        for (const auto& line : traceOf("log"))
            lines.push_back(line.get("text"));
        return lines;
    }
    // The returned pointer does not own the scene. It stays good because the director keeps the
    // running scene after the local reference goes, so use it only until another scene replaces
    // this one.
    engine::Scene* runScene() {
        auto scene = engine::Scene::create();
        director().runWithScene(scene);
        return scene.get();
    }
};

TEST_F(NativeBridgeTest, SettersFlushAndAbsentKeysReadTheirDefaults) {
    EXPECT_EQ(NativeBridge::GetUserDefaultInt("nothing"), 0);
    EXPECT_FALSE(NativeBridge::GetUserDefaultBool("nothing"));
    EXPECT_EQ(NativeBridge::GetUserDefaultFloat("nothing"), 0.0f);
    EXPECT_FALSE(UserDefault::instance().hasKey("nothing")) << "a read must not write";

    NativeBridge::SetUserDefaultInt("i", -7);
    // Checked after each setter, because one flush at the end would hide a setter that leaves its
    // value in memory.
    EXPECT_FALSE(UserDefault::instance().hasUnsavedChanges());
    NativeBridge::SetUserDefaultBool("b", true);
    EXPECT_FALSE(UserDefault::instance().hasUnsavedChanges());
    NativeBridge::SetUserDefaultFloat("f", 0.7f);
    EXPECT_FALSE(UserDefault::instance().hasUnsavedChanges());

    // Dropping the instance makes the reads below load the file again, so they prove that the
    // values reached the disk. The float must come back exactly equal, not just close.
    UserDefault::destroyInstance(); // reopen from disk
    EXPECT_EQ(NativeBridge::GetUserDefaultInt("i"), -7);
    EXPECT_TRUE(NativeBridge::GetUserDefaultBool("b"));
    EXPECT_EQ(NativeBridge::GetUserDefaultFloat("f"), 0.7f);
}

TEST_F(NativeBridgeTest, DatePacksDayMonthAndYear) {
    struct Case {
        int year, month, day, expected;
    };
    // The packing is day * 1000000 + month * 10000 + year: 5 March 2027 gives 5000000 + 30000 +
    // 2027 = 5032027. The day has no leading zero, so the result has seven or eight digits.
    const Case cases[] = {{2026, 12, 20, 20122026}, {2027, 3, 5, 5032027}, {2000, 1, 1, 1012000}};
    for (const Case& c : cases) {
        // The clock is set to 23:00 on the day, so code that rounds to the nearest day, or is an
        // hour or more ahead, would report the next date.
        clock().setMilliseconds((engine::daysFromCivil(c.year, c.month, c.day) * 86400 + 23 * 3600) * 1000);
        EXPECT_EQ(NativeBridge::getDate(), c.expected) << c.year << '-' << c.month << '-' << c.day;
    }
}

TEST_F(NativeBridgeTest, SpinTimerStoresExactMillisecondDecimals) {
    const std::int64_t now = clock().millisecondsSinceEpoch();
    ASSERT_GT(now, std::int64_t{1} << 32) << "the deadline must not fit in 32 bits for this test to bite";

    NativeBridge::startSpinTimer(0.05f);
    // Despite its name, this global holds milliseconds: 0.05 h * 3600 s * 1000 = 180000. The
    // deadline is the clock's time plus that period.
    EXPECT_EQ(nextAdmobSeconds, 180000);
    EXPECT_EQ(nextAdmobTime, now + 180000);
    EXPECT_EQ(stored(keys::nextAdmobSeconds), "180000");
    EXPECT_EQ(stored(keys::nextAdmobTime), std::to_string(now + 180000));

    NativeBridge::stopSpinTimer();
    EXPECT_EQ(nextAdmobSeconds, 0);
    EXPECT_EQ(nextAdmobTime, 0);
    EXPECT_EQ(stored(keys::nextAdmobSeconds), "0");
    EXPECT_EQ(stored(keys::nextAdmobTime), "0");
}

TEST_F(NativeBridgeTest, SpinTimerKeepsGarbageHoursInRange) {
    const std::int64_t now = clock().millisecondsSinceEpoch();
    const float inf = std::numeric_limits<float>::infinity();
    // The longest period accepted: 365 days, or 31536000000 ms, which needs 64 bits. Infinity and
    // 1e30 hours are cut to it, while NaN, zero and negative hours give a period of 0 and a
    // deadline of now.
    const std::int64_t year = std::int64_t{365} * 24 * 3600 * 1000;
    struct Case {
        float hours;
        std::int64_t period;
    };
    const Case cases[] = {{std::nanf(""), 0}, {-1.0f, 0}, {0.0f, 0}, {-inf, 0}, {inf, year}, {1e30f, year}};
    for (const Case& c : cases) {
        NativeBridge::startSpinTimer(c.hours);
        EXPECT_EQ(nextAdmobSeconds, c.period) << c.hours;
        EXPECT_EQ(nextAdmobTime, now + c.period) << c.hours;
    }
}

TEST_F(NativeBridgeTest, AdScaleSetLogsAndScalesOnlyOnChange) {
    engine::Scene* scene = runScene();
    // The stored scale is what a new request is compared with, so it is set first. Asking for 1.0
    // again then logs the current scale and starts no action.
    NativeBridge::SetUserDefaultFloat(keys::AdScale, 1.0f);

    NativeBridge::GameAdsScaleSet(1.0f, 1);
    EXPECT_EQ(logLines(), std::vector<std::string>{"Cur View Scale 1.000000"});
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);

    clearTrace();
    NativeBridge::GameAdsScaleSet(0.9f, 2);
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{"Cur View Scale 1.000000", "set View Scale 0.900000 = 2"}));
    EXPECT_FLOAT_EQ(NativeBridge::GetUserDefaultFloat(keys::AdScale), 0.9f);
    // Halfway through, the height is still above its target. The second advance brings the total
    // to 1.1 s, past the end, and only the vertical scale has changed.
    advance(0.5);
    EXPECT_GT(scene->getScaleY(), 0.9f) << "the squeeze takes a second";
    advance(0.6);
    EXPECT_FLOAT_EQ(scene->getScaleY(), 0.9f);
    EXPECT_FLOAT_EQ(scene->getScaleX(), 1.0f);
}

TEST_F(NativeBridgeTest, AdScaleSetIgnoresScalesThatWouldHideTheScene) {
    engine::Scene* scene = runScene();
    NativeBridge::SetUserDefaultFloat(keys::AdScale, 1.0f);
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {0.0f, -0.5f, 1.5f, std::nanf(""), inf, -inf}) {
        // Clearing inside the loop makes the count cover one call: the current scale is logged,
        // and the second line, which marks a change, must be absent.
        clearTrace();
        NativeBridge::GameAdsScaleSet(bad, 2);
        EXPECT_EQ(logLines().size(), 1u) << bad;
        EXPECT_EQ(NativeBridge::GetUserDefaultFloat(keys::AdScale), 1.0f) << bad;
    }
    // Waits longer than the one-second squeeze, so an action started by one of the rejected values
    // would show in the scale by now.
    advance(1.1);
    EXPECT_EQ(scene->getScaleY(), 1.0f);
}

TEST_F(NativeBridgeTest, SoundOnRestoresOnlySwitchedOnChannels) {
    struct Case {
        bool music, sound;
        float musicVolume, effectsVolume;
    };
    // Volumes start at 0.33 so that an untouched channel shows.
    const Case cases[] = {{true, true, 0.1f, 0.7f},
                          {false, true, 0.33f, 0.7f},
                          {true, false, 0.1f, 0.33f},
                          {false, false, 0.33f, 0.33f}};
    for (const Case& c : cases) {
        isMusicOn = c.music;
        isSoundOn = c.sound;
        MusicSound = 0.1f;
        SFXSound = 0.7f;
        // Both volumes are set again in each round because soundOff below leaves them at 0
        // whatever the switches say. With music off and sound on, soundOn must leave music at 0.33
        // and raise effects to 0.7.
        audio().setBackgroundMusicVolume(0.33f);
        audio().setEffectsVolume(0.33f);
        soundOn();
        EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), c.musicVolume) << c.music << c.sound;
        EXPECT_FLOAT_EQ(audio().getEffectsVolume(), c.effectsVolume) << c.music << c.sound;
        soundOff();
        EXPECT_EQ(audio().getBackgroundMusicVolume(), 0.0f);
        EXPECT_EQ(audio().getEffectsVolume(), 0.0f);
    }
    EXPECT_TRUE(NativeBridge::hasInstance()) << "the native methods create the bridge";
}

TEST_F(NativeBridgeTest, NetworkProbeIsTrueOnlyWhenTheHostSaysSo) {
    EXPECT_FALSE(NativeBridge::isInternetConnected()) << "no answer configured: method missing";
    host().answerBool("NetworkisConnected", false);
    EXPECT_FALSE(NativeBridge::isInternetConnected());
    host().answerBool("NetworkisConnected", true);
    EXPECT_TRUE(NativeBridge::isInternetConnected());
    // Marking the method missing outweighs the true answer set just before, so the probe falls
    // back to false. The call is still recorded, which lets its signature be checked: no
    // arguments, boolean result.
    host().setMissing("NetworkisConnected");
    EXPECT_FALSE(NativeBridge::isInternetConnected());
    const RecordingChannel::Call* probe = host().last("NetworkisConnected");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->signature, "()Z");
}

TEST_F(NativeBridgeTest, ExitGameAsksForTheQuitDialog) {
    NativeBridge::ExitGame();
    const RecordingChannel::Call* call = host().last("AlertDialougeBox");
    ASSERT_NE(call, nullptr);
    // The signature is in JNI form: one int argument and no result. The argument list must match
    // it, here a single 0.
    EXPECT_EQ(call->signature, "(I)V");
    EXPECT_EQ(call->args, std::vector<int>{0});
    const engine::TraceRecord* line = lastTrace("host.call");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->get("target"), "host");
    EXPECT_EQ(line->get("method"), "AlertDialougeBox");
    EXPECT_EQ(line->get("sig"), "(I)V");
    EXPECT_EQ(line->get("args"), "0");
}

} // namespace
} // namespace salon
