// The game state: the process-wide variables through which the scenes hand
// information to each other. Each keeps the name the rest of the game uses;
// all are touched only on the engine's main thread. resetGameState() puts
// every one back to its initial value (process start; tests).
#pragma once

#include "engine/base/Geometry.h"

#include <array>
#include <cstdint>
#include <string>

namespace salon {

// Screen fitting, written once at launch.
extern engine::Size CurscreenSize;      // window size at launch, device pixels
extern engine::Size screenSize;         // layout base: 640 x 1136 portrait, 1136 x 640 landscape
extern engine::Size ViewResolutionSize; // visible area in design units
extern float GameLayerPositionX;        // offset of the design frame inside the visible area
extern float GameLayerPositionY;
extern float LongdeviceScaleXDiff;      // 35 on screens much wider than the design frame
extern float LongdeviceScaleYDiff;      // 35 (33 landscape) on screens much taller
extern float Device_Resosultion_Height; // window height in pixels

// Sound.
extern bool isMusicOn;
extern bool isSoundOn;
extern float MusicSound; // music volume while music is on, 0..1
extern float SFXSound;   // effect volume while effects are on, 0..1
extern bool isFirstTime; // the background music has been started in this run

// Flow and progress.
extern int WhichLevel;        // activity being played, 1..7
extern int LevelCount;        // newest activity open on the map in this run
extern float ScrollLevelPosX; // the map's remembered scroll offset; 0 = not shown yet
extern int GirlCharcterInt;   // chosen girl, 1..3
extern std::string ExitName;  // event the exit popup logs for the current activity
extern std::string NextName;  // the current activity's next-step name

// Choices made in the activities.
inline constexpr std::size_t kChoiceSlots = 15;
extern int HairStyleSelect;
extern int HairVideoSelect;
extern int LevelHairSelect;
extern int GirlHairColorInt;
extern int PhotoHair;
extern std::array<int, kChoiceSlots> MakeupInt;
extern std::array<int, kChoiceSlots> DressUpInt;

// Popups and locks.
extern bool isPlayAreaPopupOpen;
extern bool isVideoPopup;
extern int open_check;  // 1 while the exit popup is open
extern bool LockManage; // a rewarded ad has been reported loaded in this run

// Ads.
extern bool isAdmobEnable;
extern std::int64_t nextAdmobSeconds; // disable period length, ms; 0 when none runs
extern std::int64_t nextAdmobTime;    // disable period end, ms since the epoch
extern int TapBannerAds;              // AdMob banner taps in this run, modulo 3
extern bool IsAdsPlay;                // the player was just sent out of the game
extern int SECOND_AFTER_AD;           // minimum ad gap, seconds
extern std::int64_t AdDisplayTime;
extern std::int64_t AdCounter;
extern std::int64_t OpenAdDisplayTime;
extern std::int64_t OpenAdCounter;
extern bool RateUsManage; // request the review popup on every between-activity loading screen

void resetGameState();

} // namespace salon
