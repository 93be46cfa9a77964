/*
 * Holds the storage of the global game state and gives it its starting values. One function
 * assigns them all, and a static initialiser at the end calls it, so process start and a later
 * reset lead to the same state. Launch then overwrites the screen, sound and ad values with those
 * of the device and the store.
 */
#include "app/GameState.h"

namespace salon {

// Defined without initialisers: resetGameState() below is the one place
// that states every initial value, and it runs during static initialisation.
engine::Size CurscreenSize;
engine::Size screenSize;
engine::Size ViewResolutionSize;
float GameLayerPositionX;
float GameLayerPositionY;
float LongdeviceScaleXDiff;
float LongdeviceScaleYDiff;
float Device_Resosultion_Height;

bool isMusicOn;
bool isSoundOn;
float MusicSound;
float SFXSound;
bool isFirstTime;

int WhichLevel;
int LevelCount;
float ScrollLevelPosX;
int GirlCharcterInt;
std::string ExitName;
std::string NextName;

int HairStyleSelect;
int HairVideoSelect;
int LevelHairSelect;
int GirlHairColorInt;
int PhotoHair;
std::array<int, kChoiceSlots> MakeupInt;
std::array<int, kChoiceSlots> DressUpInt;

bool isPlayAreaPopupOpen;
bool isVideoPopup;
int open_check;
bool LockManage;

bool isAdmobEnable;
std::int64_t nextAdmobSeconds;
std::int64_t nextAdmobTime;
int TapBannerAds;
bool IsAdsPlay;
int SECOND_AFTER_AD;
std::int64_t AdDisplayTime;
std::int64_t AdCounter;
std::int64_t OpenAdDisplayTime;
std::int64_t OpenAdCounter;
bool RateUsManage;

// A variable added above needs a line here too, or a reset would leave its old value in place.
void resetGameState() {
    CurscreenSize = {};
    screenSize = {};
    ViewResolutionSize = {640, 1136};
    GameLayerPositionX = GameLayerPositionY = 0;
    LongdeviceScaleXDiff = LongdeviceScaleYDiff = 0;
    Device_Resosultion_Height = 0;

    isMusicOn = true;
    isSoundOn = true;
    // These two volumes hold only until loadSettings() replaces them with the stored ones.
    MusicSound = 0.2f;
    SFXSound = 0.5f;
    isFirstTime = false;

    WhichLevel = 1;
    LevelCount = 1;
    ScrollLevelPosX = 0;
    GirlCharcterInt = 1;
    ExitName.clear();
    NextName.clear();

    HairStyleSelect = 1;
    HairVideoSelect = 1;
    LevelHairSelect = 1;
    GirlHairColorInt = 1;
    PhotoHair = 1;
    MakeupInt.fill(0);
    DressUpInt.fill(0);

    isPlayAreaPopupOpen = false;
    isVideoPopup = false;
    open_check = 0;
    LockManage = false;

    isAdmobEnable = false;
    nextAdmobSeconds = nextAdmobTime = 0;
    TapBannerAds = 0;
    IsAdsPlay = false;
    SECOND_AFTER_AD = 60;
    AdDisplayTime = AdCounter = 0;
    OpenAdDisplayTime = OpenAdCounter = 0;
    RateUsManage = false;
}

namespace {
// Has to stay below the definitions: within one source file, dynamic initialisation follows their
// order, so the strings are constructed before clear() is called on them. The comma expression
// just turns the void call into a value for the constant.
[[maybe_unused]] const bool initialised = (resetGameState(), true);
} // namespace

} // namespace salon
