// Any bytes as a headless script: the parser must answer every input with a
// script or one error (a line number inside the text and a message), and
// never call the game.
#include "bridge/NativeCallbacks.h"
#include "platform/headless/ScriptParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const salon::headless::ParsedScript parsed = salon::headless::ScriptParser::parse(text);
    if (parsed.error) {
        const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (parsed.error->line < 1 || parsed.error->line > lines || parsed.error->message.empty())
            std::abort();
    }
    return 0;
}

// The parser looks native methods up by name and argument kinds only; the
// game is not linked in, and a call to any of them is a fault.
#define SALON_NEVER_CALLED(signature)                                                                        \
    signature {                                                                                              \
        std::abort();                                                                                        \
    }
SALON_NEVER_CALLED(void soundOn())
SALON_NEVER_CALLED(void soundOff())
SALON_NEVER_CALLED(void admobAdReceive(float))
SALON_NEVER_CALLED(void adViewWillPresentScreen(float))
SALON_NEVER_CALLED(void adViewDidDismissScreen(float))
SALON_NEVER_CALLED(void bannerAdScaleGet(int, float))
SALON_NEVER_CALLED(void bannerAdScaleFaild())
SALON_NEVER_CALLED(void rewardAdShowDone())
SALON_NEVER_CALLED(void rewardAdShowFailed())
SALON_NEVER_CALLED(void fulladCloseAnroid())
SALON_NEVER_CALLED(void oppenAdAnroid())
SALON_NEVER_CALLED(void openadCloseAnroid())
SALON_NEVER_CALLED(void applovinBannerClick())
SALON_NEVER_CALLED(std::string applovinIdSet())
SALON_NEVER_CALLED(std::string ironSourceIdSet())
SALON_NEVER_CALLED(std::string firebaseid())
SALON_NEVER_CALLED(std::string firebasename())
SALON_NEVER_CALLED(std::string firebasetype())
SALON_NEVER_CALLED(void PelloraOnRewardADLoaded())
SALON_NEVER_CALLED(void PelloraOnRewardAdFailedToLoad())
SALON_NEVER_CALLED(void PelloraOnUserEarnedReward())
