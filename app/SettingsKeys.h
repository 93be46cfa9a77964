// The catalogue of every key the game keeps in the settings store, named as
// stored. The store's type of each and the value an absent key reads as:
// bool false, int 0, float 0.0, string "" (the two timer strings read as 0).
// Numbered keys are templates with one "%d"; numbered() fills them in.
#pragma once

#include <string>
#include <string_view>

namespace salon::keys {

// Launch markers.
inline constexpr const char* isGameLaunchFirstTime1 = "isGameLaunchFirstTime1";     // bool
inline constexpr const char* isGamePlayFirstTime = "isGamePlayFirstTime";           // bool
inline constexpr const char* isGamePlayFirstTimeStart = "isGamePlayFirstTimeStart"; // bool
inline constexpr const char* isSpinEnable = "isSpinEnable";                         // bool
inline constexpr const char* IsRivewDone = "IsRivewDone";                           // bool
inline constexpr const char* PrvDate = "PrvDate";                 // int, day*1000000 + month*10000 + year
inline constexpr const char* GameStartNewDay = "GameStartNewDay"; // int
inline constexpr const char* FirstTimeRateUs = "FirstTimeRateUs"; // bool

// Sound switches and volumes.
inline constexpr const char* isMusicOn = "isMusicOn";   // bool
inline constexpr const char* isSoundOn = "isSoundOn";   // bool
inline constexpr const char* MusicSound = "MusicSound"; // float
inline constexpr const char* SFXSound = "SFXSound";     // float

// Unlocks.
inline constexpr const char* HairStyle = "HairStyle_%d";                    // bool, styles 1..6
inline constexpr const char* IsVideoComplated = "IsVideoComplated";         // bool
inline constexpr const char* BA_ThumbButtons = "BA_ThumbButtons%d";         // int, per hair tool
inline constexpr const char* BA_ThumbButtons_New = "BA_ThumbButtons_New%d"; // int, per nail category
inline constexpr const char* BA_ThumbButtons_New_Level =
    "BA_ThumbButtons_New_Level%d"; // int, per makeup category
inline constexpr const char* BA_ThumbButtons_New_Level_End =
    "BA_ThumbButtons_New_Level_End%d"; // int, per dress-up category

// Ads.
inline constexpr const char* AdScale = "AdScale"; // float, vertical scale while a banner is fitted
inline constexpr const char* isAdmobEnable = "isAdmobEnable";       // bool
inline constexpr const char* nextAdmobSeconds = "nextAdmobSeconds"; // string, decimal milliseconds
inline constexpr const char* nextAdmobTime = "nextAdmobTime"; // string, decimal milliseconds since the epoch
inline constexpr const char* SECOND_AFTER_AD = "SECOND_AFTER_AD";     // int, seconds
inline constexpr const char* AdCounter = "AdCounter";                 // int, seconds (32-bit)
inline constexpr const char* AdDisplayTime = "AdDisplayTime";         // int, seconds (32-bit)
inline constexpr const char* OpenAdCounter = "OpenAdCounter";         // int, seconds (32-bit)
inline constexpr const char* OpenAdDisplayTime = "OpenAdDisplayTime"; // int, seconds (32-bit)

// A numbered key: the template with its "%d" replaced by n.
[[nodiscard]] inline std::string numbered(std::string_view keyTemplate, int n) {
    auto at = keyTemplate.find("%d");
    if (at == std::string_view::npos) return std::string(keyTemplate);
    std::string key(keyTemplate.substr(0, at));
    key += std::to_string(n);
    key += keyTemplate.substr(at + 2);
    return key;
}

} // namespace salon::keys
