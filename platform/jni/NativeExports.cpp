// The native methods of the host activity and of the ad SDK's rewarded-ad
// class. Each converts its JNI arguments and forwards to the game's plain
// C++ callback on the engine thread (at once there, at the next frame when
// called from another thread; see EngineThread.h); no C++ exception crosses
// back into the VM. The second parameter is the class (static natives) or
// the object (instance natives); neither is used, and both arrive as a
// jobject.
#include <jni.h>

#include <functional>
#include <string>
#include <utility>

#include "bridge/NativeCallbacks.h"
#include "platform/jni/EngineThread.h"
#include "platform/jni/Guarded.h"
#include "platform/jni/JavaString.h"
#include "platform/jni/JniSymbols.h"

namespace {

using salon::jni::EngineThread;
using salon::jni::guarded;

void onEngine(const char* method, std::function<void()> call) noexcept {
    try {
        EngineThread::instance().run(method, std::move(call));
    } catch (...) {
    }
}

// The callback's text as a new Java string; an empty one when the callback
// failed, null only when the VM cannot allocate a string at all. From another
// thread the answer comes at once and the call itself (what it traces) runs
// on the engine thread.
jstring stringResult(JNIEnv* env, const char* method, std::string (*callback)(),
                     std::string (*answer)()) noexcept {
    std::string text;
    bool ran = false;
    try {
        ran = EngineThread::instance().runHere(method, [&] { text = callback(); });
    } catch (...) {
    }
    if (!ran) {
        try {
            text = answer();
        } catch (...) {
        }
        onEngine(method, [callback] { (void)callback(); });
    }
    try {
        return salon::jni::newJavaString(env, text);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

// One export per callback of the same name: no arguments, one float kind,
// or a string result.
#define SALON_PLAIN(symbol, callback)                                                                        \
    JNIEXPORT void JNICALL symbol(JNIEnv*, jobject) {                                                        \
        onEngine(#callback, [] { callback(); });                                                             \
    }
#define SALON_FLOAT_KIND(symbol, callback)                                                                   \
    JNIEXPORT void JNICALL symbol(JNIEnv*, jobject, jfloat kind) {                                           \
        onEngine(#callback, [kind] { callback(kind); });                                                     \
    }
#define SALON_STRING(symbol, callback)                                                                       \
    JNIEXPORT jstring JNICALL symbol(JNIEnv* env, jobject) {                                                 \
        return stringResult(env, #callback, &callback, &callback##Answer);                                   \
    }

extern "C" {

SALON_PLAIN(SALON_HOST_NATIVE(soundOn), soundOn)
SALON_PLAIN(SALON_HOST_NATIVE(soundOff), soundOff)
SALON_FLOAT_KIND(SALON_HOST_NATIVE(admobAdReceive), admobAdReceive)
SALON_FLOAT_KIND(SALON_HOST_NATIVE(adViewWillPresentScreen), adViewWillPresentScreen)
SALON_FLOAT_KIND(SALON_HOST_NATIVE(adViewDidDismissScreen), adViewDidDismissScreen)

JNIEXPORT void JNICALL SALON_HOST_NATIVE(bannerAdScaleGet)(JNIEnv*, jobject, jint kind, jfloat height) {
    onEngine("bannerAdScaleGet", [kind, height] { bannerAdScaleGet(kind, height); });
}

SALON_PLAIN(SALON_HOST_NATIVE(bannerAdScaleFaild), bannerAdScaleFaild)
SALON_PLAIN(SALON_HOST_NATIVE(rewardAdShowDone), rewardAdShowDone)
SALON_PLAIN(SALON_HOST_NATIVE(rewardAdShowFailed), rewardAdShowFailed)
SALON_PLAIN(SALON_HOST_NATIVE(fulladCloseAnroid), fulladCloseAnroid)
SALON_PLAIN(SALON_HOST_NATIVE(oppenAdAnroid), oppenAdAnroid)
SALON_PLAIN(SALON_HOST_NATIVE(openadCloseAnroid), openadCloseAnroid)
SALON_PLAIN(SALON_HOST_NATIVE(applovinBannerClick), applovinBannerClick)
SALON_STRING(SALON_HOST_NATIVE(applovinIdSet), applovinIdSet)
SALON_STRING(SALON_HOST_NATIVE(ironSourceIdSet), ironSourceIdSet)
SALON_STRING(SALON_HOST_NATIVE(firebaseid), firebaseid)
SALON_STRING(SALON_HOST_NATIVE(firebasename), firebasename)
SALON_STRING(SALON_HOST_NATIVE(firebasetype), firebasetype)

SALON_PLAIN(SALON_REWARDED_NATIVE(PelloraOnRewardADLoaded), PelloraOnRewardADLoaded)
SALON_PLAIN(SALON_REWARDED_NATIVE(PelloraOnRewardAdFailedToLoad), PelloraOnRewardAdFailedToLoad)
SALON_PLAIN(SALON_REWARDED_NATIVE(PelloraOnUserEarnedReward), PelloraOnUserEarnedReward)

} // extern "C"
