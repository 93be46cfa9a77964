// The game's gateway to the settings store (typed getters; setters that flush
// at once), the host activity's static methods (network state, quit dialog),
// the wall clock, the ad-network disable timer, the banner scale "AdScale" of
// the running scene and the game's volumes.
//
// A process-wide object created on first use and never added to a scene; its
// operations are static and need no instance, but native callbacks create it
// first as the host expects of them.
#pragma once

#include "engine/scene/Layer.h"

#include <cstdint>
#include <string_view>

namespace salon {

class NativeBridge : public engine::Layer {
public:
    [[nodiscard]] static NativeBridge* getInstance();
    [[nodiscard]] static bool hasInstance();
    // Drops the process-wide object (tests).
    static void destroyInstance();

    // Settings store; every setter flushes. Absent keys read false / 0 / 0.0.
    static void SetUserDefaultInt(std::string_view key, int value);
    static void SetUserDefaultBool(std::string_view key, bool value);
    static void SetUserDefaultFloat(std::string_view key, float value);
    static void SetUserDefaultString(std::string_view key, std::string_view value);
    [[nodiscard]] static int GetUserDefaultInt(std::string_view key);
    [[nodiscard]] static bool GetUserDefaultBool(std::string_view key);
    [[nodiscard]] static float GetUserDefaultFloat(std::string_view key);

    // Today's local date as day * 1000000 + month * 10000 + year (20122026).
    [[nodiscard]] static int getDate();
    // Milliseconds since the epoch.
    [[nodiscard]] static std::int64_t getCurrentTime();
    // Seconds since the epoch.
    [[nodiscard]] static std::int64_t getCurrentSeconds();

    // Starts the ad-network disable period: nextAdmobSeconds = hours in ms,
    // nextAdmobTime = now + that, both stored as exact decimal text. Hours
    // that are not a positive finite number give an empty period (0, now).
    static void startSpinTimer(float hours);
    // Clears the period (both 0, stored as "0").
    static void stopSpinTimer();

    // Stores a new "AdScale" and scales the running scene to it over 1 s;
    // `source` only shows in the log (1 banner loaded, 2 host size report).
    // Scales outside (0, 1] are ignored: they would hide or flip the scene.
    static void GameAdsScaleSet(float scale, int source);
    // Scales the running scene to (1, "AdScale") over 1 s.
    static void resetGameAdsScale();
    // Stores "AdScale" = 1 and puts the running scene back to (1, 1) at once.
    static void clearGameAdsScale();
    // The stored "AdScale" when it is a usable squeeze (0 < s < 1), else 1.
    [[nodiscard]] static float fittedAdScale();

    // Volumes: off mutes both; on restores each switched-on channel.
    static void SoundOff();
    static void SoundOn();

    // Host activity: true only when the host says so.
    [[nodiscard]] static bool isInternetConnected();
    // Asks the host for its quit dialog; does not wait for it.
    static void ExitGame();

    // Tag of the action that scales the running scene to "AdScale".
    static constexpr int kAdScaleActionTag = 0x5ca1e;

    NativeBridge() = default;

protected:
    ~NativeBridge() override = default;
};

} // namespace salon
