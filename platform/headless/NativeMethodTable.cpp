/*
 * Makes the bridge's callbacks callable by name with a list of numbers. Small wrappers bring
 * functions of different shapes to one signature, and a constant table pairs each wrapper with a
 * name and a string of argument letters. The wrappers index the arguments without counting them,
 * so a caller must pass at least one number per letter.
 */
#include "platform/headless/NativeMethodTable.h"

#include "bridge/NativeCallbacks.h"

#include <array>

namespace salon::headless {

namespace {

// F is a template argument, so each callback gets a plain function of its own whose address fits
// in a constexpr table.
template <void (*F)()> std::optional<std::string> call0(std::span<const double>) {
    F();
    return std::nullopt;
}
template <void (*F)(float)> std::optional<std::string> callF(std::span<const double> a) {
    F(static_cast<float>(a[0]));
    return std::nullopt;
}
// Here the text is the result, even when empty; the other wrappers return nullopt for no result.
template <std::string (*F)()> std::optional<std::string> callS(std::span<const double>) {
    return F();
}

// Its int and float pair fits none of the templates. The cast drops fractions, so 2.9 arrives as
// 2.
std::optional<std::string> callBannerAdScaleGet(std::span<const double> a) {
    bannerAdScaleGet(static_cast<int>(a[0]), static_cast<float>(a[1]));
    return std::nullopt;
}

// Letters follow argument order: "if" means a[0] becomes an int and a[1] a float.
constexpr std::array kMethods{
    NativeMethod{"soundOn", "", call0<soundOn>},
    NativeMethod{"soundOff", "", call0<soundOff>},
    NativeMethod{"admobAdReceive", "f", callF<admobAdReceive>},
    NativeMethod{"adViewWillPresentScreen", "f", callF<adViewWillPresentScreen>},
    NativeMethod{"adViewDidDismissScreen", "f", callF<adViewDidDismissScreen>},
    NativeMethod{"bannerAdScaleGet", "if", callBannerAdScaleGet},
    NativeMethod{"bannerAdScaleFaild", "", call0<bannerAdScaleFaild>},
    NativeMethod{"rewardAdShowDone", "", call0<rewardAdShowDone>},
    NativeMethod{"rewardAdShowFailed", "", call0<rewardAdShowFailed>},
    NativeMethod{"fulladCloseAnroid", "", call0<fulladCloseAnroid>},
    NativeMethod{"oppenAdAnroid", "", call0<oppenAdAnroid>},
    NativeMethod{"openadCloseAnroid", "", call0<openadCloseAnroid>},
    NativeMethod{"applovinBannerClick", "", call0<applovinBannerClick>},
    NativeMethod{"applovinIdSet", "", callS<applovinIdSet>},
    NativeMethod{"ironSourceIdSet", "", callS<ironSourceIdSet>},
    NativeMethod{"firebaseid", "", callS<firebaseid>},
    NativeMethod{"firebasename", "", callS<firebasename>},
    NativeMethod{"firebasetype", "", callS<firebasetype>},
    NativeMethod{"PelloraOnRewardADLoaded", "", call0<PelloraOnRewardADLoaded>},
    NativeMethod{"PelloraOnRewardAdFailedToLoad", "", call0<PelloraOnRewardAdFailedToLoad>},
    NativeMethod{"PelloraOnUserEarnedReward", "", call0<PelloraOnUserEarnedReward>},
};

} // namespace

const NativeMethod* NativeMethodTable::find(std::string_view name) {
    // By reference, because the address returned must be that of the table's entry, which lasts
    // for the whole program, and not of a loop copy.
    for (const auto& m : kMethods)
        if (m.name == name) return &m;
    return nullptr;
}

std::span<const NativeMethod> NativeMethodTable::all() {
    return kMethods;
}

} // namespace salon::headless
