// The native methods of the host's GL view renderer: the frame loop, input,
// lifecycle and folders, each forwarded to the FrameLoop. The host calls them
// all on its GL thread, the engine's one thread (see FrameLoop.h). Arrays and
// strings from Java may be null or of any length; no C++ exception and no
// Java exception of ours is left for the VM.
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
#include <optional>
#include <string>
#include <vector>

#include "platform/jni/FrameLoop.h"
#include "platform/jni/Guarded.h"
#include "platform/jni/JavaString.h"
#include "platform/jni/JniSymbols.h"

namespace {

using salon::jni::FrameLoop;
using salon::jni::guarded;
using Phase = FrameLoop::TouchPhase;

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

// One event per index that all three arrays have; the rest is ignored.
void touches(JNIEnv* env, Phase phase, jintArray ids, jfloatArray xs, jfloatArray ys) {
    const std::vector<jint> id = valuesOf<jint>(env, ids, &JNIEnv::GetIntArrayRegion);
    const std::vector<jfloat> x = valuesOf<jfloat>(env, xs, &JNIEnv::GetFloatArrayRegion);
    const std::vector<jfloat> y = valuesOf<jfloat>(env, ys, &JNIEnv::GetFloatArrayRegion);
    const std::size_t count = std::min({id.size(), x.size(), y.size()});
    for (std::size_t i = 0; i < count; ++i)
        FrameLoop::instance().touch(phase, id[i], x[i], y[i]);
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
        const std::optional<std::string> writable = salon::jni::fromJavaString(env, writableDir);
        const std::optional<std::string> assets = salon::jni::fromJavaString(env, assetDir);
        FrameLoop::instance().setPaths(writable, assets);
    });
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeInit)(JNIEnv*, jobject, jint width, jint height) {
    guarded("nativeInit", [&] { FrameLoop::instance().surfaceReady(width, height); });
}

JNIEXPORT jboolean JNICALL SALON_RENDERER_NATIVE(nativeRender)(JNIEnv*, jobject) {
    bool running = true;
    guarded("nativeRender", [&] { running = FrameLoop::instance().renderFrame(); });
    return running ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeTouchesBegin)(JNIEnv*, jobject, jint id, jfloat x,
                                                                 jfloat y) {
    guarded("nativeTouchesBegin", [&] { FrameLoop::instance().touch(Phase::BEGAN, id, x, y); });
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeTouchesEnd)(JNIEnv*, jobject, jint id, jfloat x,
                                                               jfloat y) {
    guarded("nativeTouchesEnd", [&] { FrameLoop::instance().touch(Phase::ENDED, id, x, y); });
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeTouchesMove)(JNIEnv* env, jobject, jintArray ids,
                                                                jfloatArray xs, jfloatArray ys) {
    guarded("nativeTouchesMove", [&] { touches(env, Phase::MOVED, ids, xs, ys); });
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeTouchesCancel)(JNIEnv* env, jobject, jintArray ids,
                                                                  jfloatArray xs, jfloatArray ys) {
    guarded("nativeTouchesCancel", [&] { touches(env, Phase::CANCELLED, ids, xs, ys); });
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeKeyEvent)(JNIEnv*, jobject, jint keyCode,
                                                             jboolean isPressed) {
    guarded("nativeKeyEvent", [&] { FrameLoop::instance().key(keyCode, isPressed == JNI_TRUE); });
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeOnPause)(JNIEnv*, jobject) {
    guarded("nativeOnPause", [] { FrameLoop::instance().pause(); });
}

JNIEXPORT void JNICALL SALON_RENDERER_NATIVE(nativeOnResume)(JNIEnv*, jobject) {
    guarded("nativeOnResume", [] { FrameLoop::instance().resume(); });
}

} // extern "C"
