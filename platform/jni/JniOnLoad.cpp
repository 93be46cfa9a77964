// The library's load and unload hooks. Loading keeps the VM, finds the host's
// classes with the loader that loaded the library (the only moment that
// loader is at hand), installs the JNI channels as the game's outside world,
// puts the machine's clock and a machine-seeded random engine in place of
// the fixed test ones, and runs the game's entry point.
#include <jni.h>

#include <memory>
#include <random>

#include "bridge/NativeCallbacks.h"
#include "bridge/Outside.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Trace.h"
#include "platform/jni/JniAnalytics.h"
#include "platform/jni/JniChannel.h"
#include "platform/jni/JniClass.h"
#include "platform/jni/JniEnvironment.h"
#include "salon/BuildSettings.h"

namespace {

using salon::jni::JniClass;

// Held for the life of the library. The rewarded-ad class is called only
// from Java, but its global reference keeps it (and with it the binding of
// its native methods) from being unloaded while the library lives.
struct LoadedClasses {
    std::shared_ptr<JniClass> host;
    std::shared_ptr<JniClass> ads;
    std::shared_ptr<JniClass> rewarded;
    std::shared_ptr<JniClass> analytics;
};

LoadedClasses& loadedClasses() {
    static LoadedClasses classes;
    return classes;
}

} // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    using namespace salon;
    void* envSlot = nullptr;
    if (vm == nullptr || vm->GetEnv(&envSlot, jni::JniEnvironment::kVersion) != JNI_OK) return JNI_ERR;
    auto* env = static_cast<JNIEnv*>(envSlot);
    try {
        jni::JniEnvironment::setVm(vm);
        engine::Clock::setInstance(std::make_unique<engine::SystemClock>());
        engine::Random::instance().seed(std::random_device{}());
        LoadedClasses& classes = loadedClasses();
        classes.host = JniClass::find(env, build::kHostActivityClass);
        classes.ads = JniClass::find(env, build::kAdsBridgeClass);
        classes.rewarded = JniClass::find(env, build::kAdsRewardedClass);
        classes.analytics = JniClass::find(env, build::kAnalyticsClass);
        Outside::setHost(std::make_shared<jni::JniChannel>(classes.host));
        Outside::setAds(std::make_shared<jni::JniChannel>(classes.ads));
        Outside::setAnalytics(std::make_shared<jni::JniAnalytics>(classes.analytics));
    } catch (...) {
        // Out of memory while setting up: the game then runs against the null
        // outside world, which skips every call.
        engine::Trace::line("jni.skip").str("method", "JNI_OnLoad").str("reason", "exception");
    }
    try {
        salonNativeEntryPoint();
    } catch (...) {
        engine::Trace::line("jni.skip").str("method", "salonNativeEntryPoint").str("reason", "exception");
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
    return jni::JniEnvironment::kVersion;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void* /*reserved*/) {
    using namespace salon;
    try {
        Outside::reset();
        void* envSlot = nullptr;
        JNIEnv* env = nullptr;
        if (vm != nullptr && vm->GetEnv(&envSlot, jni::JniEnvironment::kVersion) == JNI_OK)
            env = static_cast<JNIEnv*>(envSlot);
        LoadedClasses& classes = loadedClasses();
        for (auto* held : {&classes.host, &classes.ads, &classes.rewarded, &classes.analytics}) {
            if (*held) (*held)->release(env);
            held->reset();
        }
    } catch (...) {
    }
    jni::JniEnvironment::setVm(nullptr);
}
