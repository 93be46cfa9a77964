// Test-only natives of salontest.NativeHooks. This library is linked against
// libsalon_jni.so and resolves the game, the engine and the JNI helpers from
// it, so it sees the very channels, state and store that the library's own
// natives use.
#include <jni.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/GameState.h"
#include "bridge/Outside.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Trace.h"
#include "engine/store/UserDefault.h"
#include "platform/jni/JavaString.h"
#include "platform/jni/JniEnvironment.h"

namespace {

using salon::jni::fromJavaString;
using salon::jni::newJavaString;

// Lies outside the other results, 1, 0 and -1, so a leftover exception cannot be mistaken for an
// answer.
constexpr jint kPending = -2;
constexpr const char* kPendingText = "<exception left pending>";

// A string that yields no value becomes empty text. Where null must stay distinct, fromJavaString
// is called directly, as traceCount does for its field.
std::string text(JNIEnv* env, jstring value) {
    return fromJavaString(env, value).value_or("");
}

// Only "ads" selects the ads channel; every other text, a misspelt one included, goes to the host
// channel.
salon::StaticMethodChannel& channel(const std::string& target) {
    return target == "ads" ? salon::Outside::ads() : salon::Outside::host();
}

// Copies the array, so the values can also be used on a thread where the Java reference is not
// valid. Null and empty arrays both give an empty vector, and null never reaches GetArrayLength.
std::vector<int> ints(JNIEnv* env, jintArray array) {
    std::vector<int> values;
    if (array == nullptr) return values;
    values.resize(static_cast<std::size_t>(env->GetArrayLength(array)));
    if (!values.empty()) env->GetIntArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
    return values;
}

// After a call into the library: a pending exception is what the library
// must never leave behind. It is cleared so the driver can report it.
bool leftPending(JNIEnv* env) {
    // Must run before further JNI work, because most JNI functions may not be called while an
    // exception is pending.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// An exception outranks the outcome: a call that reached Java and still left one pending gives -2,
// not 1.
jint voidResult(JNIEnv* env, bool reached) {
    return leftPending(env) ? kPending : (reached ? 1 : 0);
}

// Runs `work` on a new std::thread that the VM has never seen and waits for
// it. The thread's own pending-exception state is checked there.
template <class Work> void onNativeThread(Work&& work) {
    std::thread thread(std::forward<Work>(work));
    // The join lets callers hand over lambdas that capture their locals by reference, and lets
    // them read the results afterwards without a lock.
    thread.join();
}

// Answers a pending exception seen on a native thread, which has no Java
// frame to return it to.
bool pendingOnThisThread() {
    // Exceptions belong to a single thread, so this has to be called inside the work itself. A
    // thread without an environment counts as having none pending.
    JNIEnv* env = salon::jni::JniEnvironment::current();
    return env != nullptr && leftPending(env);
}

// Static, because it stays attached after traceStart returns and is read by later calls of
// traceCount.
engine::MemoryTraceSink& traceSink() {
    static engine::MemoryTraceSink sink;
    return sink;
}

using StateSlot = std::variant<bool*, int*, std::int64_t*, float*>;

// Maps names to the addresses of the game's own variables, so the two hooks below read and change
// live state, not a copy. A new entry needs one of the four types in StateSlot.
const std::map<std::string, StateSlot>& gameStateSlots() {
    static const std::map<std::string, StateSlot> slots = {
        {"isMusicOn", &salon::isMusicOn},
        {"isSoundOn", &salon::isSoundOn},
        {"MusicSound", &salon::MusicSound},
        {"SFXSound", &salon::SFXSound},
        {"LockManage", &salon::LockManage},
        {"isAdmobEnable", &salon::isAdmobEnable},
        {"nextAdmobSeconds", &salon::nextAdmobSeconds},
        {"nextAdmobTime", &salon::nextAdmobTime},
        {"TapBannerAds", &salon::TapBannerAds},
        {"IsAdsPlay", &salon::IsAdsPlay},
        {"SECOND_AFTER_AD", &salon::SECOND_AFTER_AD},
        {"OpenAdCounter", &salon::OpenAdCounter},
        {"OpenAdDisplayTime", &salon::OpenAdDisplayTime},
        {"CurscreenSize.height", &salon::CurscreenSize.height},
        {"CurscreenSize.width", &salon::CurscreenSize.width},
        {"Device_Resosultion_Height", &salon::Device_Resosultion_Height},
    };
    return slots;
}

} // namespace

extern "C" {

// The VM would otherwise find libsalon_jni's JNI_OnLoad through this
// library's dependencies and run the game's load a second time.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) {
    // Does nothing but name the JNI version, which is all the VM needs to accept this library.
    return JNI_VERSION_1_6;
}

// A lock taken and released: called by a Java thread when its work is done
// and by the thread that joined it, it orders the two for ThreadSanitizer,
// which cannot see Thread.join.
JNIEXPORT void JNICALL Java_salontest_NativeHooks_syncPoint(JNIEnv*, jclass) {
    // One mutex for all callers: the release by the first thread happens before the later thread
    // takes it, and that is the order being recorded.
    static std::mutex point;
    const std::lock_guard lock(point);
}

JNIEXPORT jint JNICALL Java_salontest_NativeHooks_callVoid(JNIEnv* env, jclass, jstring target,
                                                           jstring method, jstring signature,
                                                           jintArray args) {
    // All arguments are turned into C++ values by the helpers above, and the channel is called on
    // the Java thread that came in. The OnNativeThread variant makes the same call without that
    // thread.
    const std::vector<int> values = ints(env, args);
    const bool reached = channel(text(env, target)).callVoid(text(env, method), text(env, signature), values);
    return voidResult(env, reached);
}

JNIEXPORT jint JNICALL Java_salontest_NativeHooks_callBool(JNIEnv* env, jclass, jstring target,
                                                           jstring method, jstring signature) {
    const std::optional<bool> answer =
        channel(text(env, target)).callBool(text(env, method), text(env, signature));
    if (leftPending(env)) return kPending;
    // Four results: 1 for true, 0 for false, -1 when the channel gave no answer, and -2, returned
    // above, for a leftover exception.
    return answer ? (*answer ? 1 : 0) : -1;
}

JNIEXPORT jstring JNICALL Java_salontest_NativeHooks_callString(JNIEnv* env, jclass, jstring target,
                                                                jstring method, jstring signature) {
    const std::optional<std::string> answer =
        channel(text(env, target)).callString(text(env, method), text(env, signature));
    // leftPending has cleared the exception by now, so making a new Java string is allowed again.
    if (leftPending(env)) return newJavaString(env, kPendingText);
    // Null means no answer, while an empty string is an answer in its own right.
    return answer ? newJavaString(env, *answer) : nullptr;
}

JNIEXPORT jint JNICALL Java_salontest_NativeHooks_callVoidOnNativeThread(JNIEnv* env, jclass, jstring target,
                                                                         jstring method, jstring signature,
                                                                         jintArray args) {
    // The strings are converted here because env and the jstring references are valid only on the
    // calling thread. The lambda must use nothing but these copies.
    const std::string targetText = text(env, target), methodText = text(env, method);
    const std::string signatureText = text(env, signature);
    const std::vector<int> values = ints(env, args);
    jint result = 0;
    onNativeThread([&] {
        const bool reached = channel(targetText).callVoid(methodText, signatureText, values);
        // Checked on the new thread: the caller's env would not show an exception raised there.
        result = pendingOnThisThread() ? kPending : (reached ? 1 : 0);
    });
    return result;
}

JNIEXPORT jstring JNICALL Java_salontest_NativeHooks_callStringOnNativeThread(JNIEnv* env, jclass,
                                                                              jstring target, jstring method,
                                                                              jstring signature) {
    const std::string targetText = text(env, target), methodText = text(env, method);
    const std::string signatureText = text(env, signature);
    std::optional<std::string> answer;
    onNativeThread([&] {
        answer = channel(targetText).callString(methodText, signatureText);
        // The marker replaces any answer the call gave, so a leftover exception is always what the
        // driver sees.
        if (pendingOnThisThread()) answer = kPendingText;
    });
    return answer ? newJavaString(env, *answer) : nullptr;
}

JNIEXPORT jint JNICALL Java_salontest_NativeHooks_analyticsEventOnNativeThread(JNIEnv* env, jclass,
                                                                               jstring name) {
    const std::string nameText = text(env, name);
    // logEvent's outcome is not examined, so the result stays 1 unless an exception was left
    // pending.
    jint result = 1;
    onNativeThread([&] {
        salon::Outside::analytics().logEvent(nameText);
        if (pendingOnThisThread()) result = kPending;
    });
    return result;
}

JNIEXPORT jboolean JNICALL Java_salontest_NativeHooks_findClassOnNativeThread(JNIEnv* env, jclass,
                                                                              jstring classPath) {
    const std::string path = text(env, classPath);
    JavaVM* vm = nullptr;
    // A JNIEnv belongs to one thread, but the JavaVM may be shared, so it is what the new thread
    // uses to get an environment of its own.
    if (env->GetJavaVM(&vm) != JNI_OK) return JNI_FALSE;
    bool found = false;
    onNativeThread([&] {
        void* threadEnv = nullptr;
        // If attaching fails, found stays false, the same result as for a class that is not there.
        if (vm->AttachCurrentThread(&threadEnv, nullptr) != JNI_OK) return;
        auto* e = static_cast<JNIEnv*>(threadEnv);
        // A freshly attached thread has no Java caller whose class loader could be used, so plain
        // FindClass searches with the system loader. The result shows whether that is enough for
        // the given path, which uses slashes, as in java/lang/String.
        jclass local = e->FindClass(path.c_str());
        // A class that is not found leaves an exception pending. It is cleared before the calls
        // below.
        if (e->ExceptionCheck()) e->ExceptionClear();
        found = local != nullptr;
        if (local != nullptr) e->DeleteLocalRef(local);
        // A thread that attached itself has to detach before it ends.
        vm->DetachCurrentThread();
    });
    return found ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_salontest_NativeHooks_analyticsInitialize(JNIEnv* env, jclass) {
    salon::Outside::analytics().initialize();
    // The call itself yields nothing to report, so true is passed and the result is either 1 or,
    // for a leftover exception, -2.
    return voidResult(env, true);
}

JNIEXPORT jint JNICALL Java_salontest_NativeHooks_analyticsScreen(JNIEnv* env, jclass, jstring name,
                                                                  jstring screenClass) {
    salon::Outside::analytics().setCurrentScreen(text(env, name), text(env, screenClass));
    return voidResult(env, true);
}

JNIEXPORT jint JNICALL Java_salontest_NativeHooks_analyticsEvent(JNIEnv* env, jclass, jstring name) {
    salon::Outside::analytics().logEvent(text(env, name));
    return voidResult(env, true);
}

JNIEXPORT void JNICALL Java_salontest_NativeHooks_traceStart(JNIEnv*, jclass) {
    // Detaching first keeps a repeated start from attaching the same sink twice. The records are
    // cleared while it is detached, so counting begins at zero.
    engine::Trace::detach(&traceSink());
    traceSink().records.clear();
    engine::Trace::attach(&traceSink());
}

JNIEXPORT jint JNICALL Java_salontest_NativeHooks_traceCount(JNIEnv* env, jclass, jstring kind, jstring field,
                                                             jstring value) {
    const std::string kindText = text(env, kind);
    // Kept optional because null has a meaning here: without a field, every record of the kind is
    // counted and value is ignored. With field "method" and value "soundOn", only records whose
    // method is soundOn count.
    const std::optional<std::string> fieldText = fromJavaString(env, field);
    const std::string valueText = text(env, value);
    jint count = 0;
    for (const engine::TraceRecord& record : traceSink().records) {
        if (record.kind != kindText) continue;
        if (fieldText && record.get(*fieldText) != valueText) continue;
        ++count;
    }
    return count;
}

JNIEXPORT jboolean JNICALL Java_salontest_NativeHooks_applicationExists(JNIEnv*, jclass) {
    return engine::Application::instance() != nullptr ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jlong JNICALL Java_salontest_NativeHooks_clockMillis(JNIEnv*, jclass) {
    return engine::Clock::instance().millisecondsSinceEpoch();
}

JNIEXPORT void JNICALL Java_salontest_NativeHooks_setFixedClock(JNIEnv*, jclass, jlong ms) {
    // Replaces the clock for the whole process and hands over ownership of it. The fixed clock
    // stays until the next call sets another.
    engine::Clock::setInstance(std::make_unique<engine::FixedClock>(ms));
}

JNIEXPORT void JNICALL Java_salontest_NativeHooks_setWritablePath(JNIEnv* env, jclass, jstring path) {
    engine::FileUtils::instance().setWritablePath(text(env, path));
    // Drops the store that was opened under the old path, after the path has changed, so the next
    // access creates one that sees the new path.
    engine::UserDefault::destroyInstance();
}

JNIEXPORT jboolean JNICALL Java_salontest_NativeHooks_storeBool(JNIEnv* env, jclass, jstring key) {
    // No default is passed, so for a missing key the driver gets the store's own fallback.
    return engine::UserDefault::instance().getBoolForKey(text(env, key)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_salontest_NativeHooks_storeInt(JNIEnv* env, jclass, jstring key) {
    return engine::UserDefault::instance().getIntegerForKey(text(env, key));
}

JNIEXPORT jfloat JNICALL Java_salontest_NativeHooks_storeFloat(JNIEnv* env, jclass, jstring key) {
    return engine::UserDefault::instance().getFloatForKey(text(env, key));
}

JNIEXPORT jstring JNICALL Java_salontest_NativeHooks_storeString(JNIEnv* env, jclass, jstring key) {
    return newJavaString(env, engine::UserDefault::instance().getStringForKey(text(env, key)));
}

JNIEXPORT void JNICALL Java_salontest_NativeHooks_setStoreInt(JNIEnv* env, jclass, jstring key, jint value) {
    engine::UserDefault::instance().setIntegerForKey(text(env, key), value);
    // Flushed after each set, so the value does not wait in memory for some later write.
    engine::UserDefault::instance().flush();
}

JNIEXPORT void JNICALL Java_salontest_NativeHooks_setStoreBool(JNIEnv* env, jclass, jstring key,
                                                               jboolean value) {
    engine::UserDefault::instance().setBoolForKey(text(env, key), value == JNI_TRUE);
    engine::UserDefault::instance().flush();
}

JNIEXPORT void JNICALL Java_salontest_NativeHooks_setStoreFloat(JNIEnv* env, jclass, jstring key,
                                                                jfloat value) {
    engine::UserDefault::instance().setFloatForKey(text(env, key), value);
    engine::UserDefault::instance().flush();
}

JNIEXPORT jfloat JNICALL Java_salontest_NativeHooks_musicVolume(JNIEnv*, jclass) {
    return engine::AudioEngine::instance().getBackgroundMusicVolume();
}

JNIEXPORT jfloat JNICALL Java_salontest_NativeHooks_effectsVolume(JNIEnv*, jclass) {
    return engine::AudioEngine::instance().getEffectsVolume();
}

JNIEXPORT jdouble JNICALL Java_salontest_NativeHooks_gameState(JNIEnv* env, jclass, jstring name) {
    const auto& slots = gameStateSlots();
    const auto it = slots.find(text(env, name));
    // NaN marks an unknown name, since any ordinary number could be a real value. NaN is unequal
    // even to itself, so the driver has to test for it with isNaN.
    if (it == slots.end()) return std::numeric_limits<double>::quiet_NaN();
    // The generic lambda is compiled once for each pointer type. A bool reads as 0 or 1, and
    // 64-bit integers come through exactly up to 2^53.
    return std::visit([](auto* slot) { return static_cast<double>(*slot); }, it->second);
}

JNIEXPORT void JNICALL Java_salontest_NativeHooks_setGameState(JNIEnv* env, jclass, jstring name,
                                                               jdouble value) {
    const auto& slots = gameStateSlots();
    const auto it = slots.find(text(env, name));
    // An unknown name changes nothing and is not reported.
    if (it == slots.end()) return;
    // The cast follows the type of the slot: 2.7 becomes 2 in an int, stays a fraction in a float,
    // and becomes true in a bool, where only 0 gives false.
    std::visit([value](auto* slot) { *slot = static_cast<std::remove_pointer_t<decltype(slot)>>(value); },
               it->second);
}

} // extern "C"
