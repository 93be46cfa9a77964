// The native methods of the host's GL view renderer: the frame loop, input,
// lifecycle and folders, each forwarded to the FrameLoop. The thread that
// delivers surfaces and frames is the engine thread; input, lifecycle and
// folder calls made on another thread run on it at the start of the next
// frame (see EngineThread.h). Arrays and strings from Java may be null or of
// any length; no C++ exception and no Java exception of ours is left for the
// VM.
//
// The renderer class declares them (static or not):
//   native int[] nativeContextAttributes();
//   native void nativeSetPaths(String writableDir, String assetDir);
//   native void nativeInit(int width, int height);     // each new surface
//   native boolean nativeRender();                     // false: finish the activity
//   native void nativeTouchesBegin(int id, float x, float y);
//   native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);
//   native void nativeTouchesEnd(int id, float x, float y);
//   native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);
//   native void nativeKeyEvent(int keyCode, boolean isPressed);
//   native void nativeOnPause();
//   native void nativeOnResume();
#include <jni.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Trace.h"
#include "platform/jni/EngineThread.h"
#include "platform/jni/FrameLoop.h"
#include "platform/jni/Guarded.h"
#include "platform/jni/JavaString.h"
#include "platform/jni/JniSymbols.h"
#include "platform/jni/Utf16.h"

namespace {

using salon::jni::EngineThread;
using salon::jni::FrameLoop;
using salon::jni::guarded;
using Phase = FrameLoop::TouchPhase;

void onEngine(const char* method, std::function<void()> call) noexcept {
    try {
        EngineThread::instance().run(method, std::move(call));
    } catch (...) {
    }
}

// The array's values; empty for null or when the VM cannot read it.
template <class T, class Array, class Read> std::vector<T> valuesOf(JNIEnv* env, Array array, Read read) {
    std::vector<T> values;
    if (array == nullptr) return values;
    const jsize length = env->GetArrayLength(array);
    if (length <= 0) return values;
    values.resize(static_cast<std::size_t>(length));
    (env->*read)(array, 0, length, values.data());
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        values.clear();
    }
    return values;
}

// One event per index that all three arrays have; the rest is ignored. The
// arrays are read on the calling thread, where their references live.
void touches(const char* method, JNIEnv* env, Phase phase, jintArray ids, jfloatArray xs, jfloatArray ys) {
    std::vector<jint> id = valuesOf<jint>(env, ids, &JNIEnv::GetIntArrayRegion);
    std::vector<jfloat> x = valuesOf<jfloat>(env, xs, &JNIEnv::GetFloatArrayRegion);
    std::vector<jfloat> y = valuesOf<jfloat>(env, ys, &JNIEnv::GetFloatArrayRegion);
    const std::size_t count = std::min({id.size(), x.size(), y.size()});
    if (count == 0) return;
    onEngine(method, [phase, count, id = std::move(id), x = std::move(x), y = std::move(y)] {
        for (std::size_t i = 0; i < count; ++i)
            FrameLoop::instance().touch(phase, id[i], x[i], y[i]);
    });
}

// A folder from Java, or nullopt when there is none or it is refused: a NUL
// would cut the path short and an unpaired surrogate has no UTF-8 form, so
// either would name another folder than the host meant. `refused` gets why.
std::optional<std::string> folderOf(JNIEnv* env, jstring path, std::string& refused) {
    const std::optional<std::u16string> units = salon::jni::javaUnits(env, path);
    if (!units) return std::nullopt;
    if (const char* why = salon::jni::unusableAsPath(*units)) {
        refused = why;
        return std::nullopt;
    }
    return salon::jni::utf16ToUtf8(*units);
}

} // namespace

extern "C" {

// The surface the host should ask for before creating its view: bits of red,
// green, blue, alpha, depth and stencil, then the multisample count.
JNIEXPORT jintArray JNICALL SALON_RENDERER_NATIVE(nativeContextAttributes)(JNIEnv* env, jobject) {
    static constexpr std::array<jint, 7> kAttributes = {8, 8, 8, 8, 24, 8, 0};
    jintArray result = env->NewIntArray(static_cast<jsize>(kAttributes.size()));
    if (result == nullptr) {
        env->ExceptionClear();
        return nullptr;
    }
    env->SetIntArrayRegion(result, 0, static_cast<jsize>(kAttributes.size()), kAttributes.data());
    return result;
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeSetPaths)(JNIEnv* env, jobject, jstring writableDir,
                                                             jstring assetDir) {
    guarded("nativeSetPaths", [&] {
        std::string writableRefused, assetsRefused;
        std::optional<std::string> writable = folderOf(env, writableDir, writableRefused);
        std::optional<std::string> assets = folderOf(env, assetDir, assetsRefused);
        onEngine("nativeSetPaths",
                 [writable = std::move(writable), assets = std::move(assets),
                  writableRefused = std::move(writableRefused), assetsRefused = std::move(assetsRefused)] {
                     for (const auto& [which, why] :
                          {std::pair{"writable", &writableRefused}, {"assets", &assetsRefused}})
                         if (!why->empty())
                             engine::Trace::line("jni.path")
                                 .str("which", which)
                                 .str("reason", "the " + std::string(which) + " folder has " + *why +
                                                    "; the previous folder is kept");
                     FrameLoop::instance().setPaths(writable, assets);
                 });
    });
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeInit)(JNIEnv*, jobject, jint width, jint height) {
    guarded("nativeInit", [&] {
        const EngineThread::Scope engine(EngineThread::instance());
        FrameLoop::instance().surfaceReady(width, height);
    });
}

JNIEXPORT jboolean JNICALL SALON_RENDERER_NATIVE(nativeRender)(JNIEnv*, jobject) {
    bool running = true;
    guarded("nativeRender", [&] {
        const EngineThread::Scope engine(EngineThread::instance());
        running = FrameLoop::instance().renderFrame();
    });
    return running ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeTouchesBegin)(JNIEnv*, jobject, jint id, jfloat x,
                                                                 jfloat y) {
    onEngine("nativeTouchesBegin", [=] { FrameLoop::instance().touch(Phase::BEGAN, id, x, y); });
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeTouchesEnd)(JNIEnv*, jobject, jint id, jfloat x,
                                                               jfloat y) {
    onEngine("nativeTouchesEnd", [=] { FrameLoop::instance().touch(Phase::ENDED, id, x, y); });
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeTouchesMove)(JNIEnv* env, jobject, jintArray ids,
                                                                jfloatArray xs, jfloatArray ys) {
    guarded("nativeTouchesMove", [&] { touches("nativeTouchesMove", env, Phase::MOVED, ids, xs, ys); });
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeTouchesCancel)(JNIEnv* env, jobject, jintArray ids,
                                                                  jfloatArray xs, jfloatArray ys) {
    guarded("nativeTouchesCancel",
            [&] { touches("nativeTouchesCancel", env, Phase::CANCELLED, ids, xs, ys); });
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeKeyEvent)(JNIEnv*, jobject, jint keyCode,
                                                             jboolean isPressed) {
    onEngine("nativeKeyEvent", [=] { FrameLoop::instance().key(keyCode, isPressed == JNI_TRUE); });
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeOnPause)(JNIEnv*, jobject) {
    onEngine("nativeOnPause", [] { FrameLoop::instance().pause(); });
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeOnResume)(JNIEnv*, jobject) {
    onEngine("nativeOnResume", [] { FrameLoop::instance().resume(); });
}

} // extern "C"
