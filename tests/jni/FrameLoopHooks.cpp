// Test-only natives of salontest.FrameHooks: a GL context standing in for the
// host's surface, a hand-moved frame clock, listeners that count what input
// reaches the engine, and the director's state, all in the same process
// state as libsalon_jni.so's own natives.
#include <jni.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/render/EglContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "platform/jni/FrameLoop.h"
#include "platform/jni/JavaString.h"

namespace {

using salon::jni::FrameLoop;

// Empty until createSurface succeeds and again after loseSurface. It is returned by reference so
// those two can replace the context that the pixel and error checks use.
std::unique_ptr<engine::EglContext>& surface() {
    static std::unique_ptr<engine::EglContext> context;
    return context;
}

// Time stands still between two calls of setFrameClock, so the driver decides exactly how long
// each frame appears to last.
double& frameClock() {
    static double seconds = 0;
    return seconds;
}

// What the probes heard: "began", "moved", "ended", "cancelled" per touch
// and "pressed:<key>", "released:<key>" per key (the KeyCode's number).
struct Heard {
    std::map<std::string, int> counts;
    engine::Vec2 lastTouch;
    // Stays -1 until a touch has been heard.
    int lastTouchId = -1;
    std::thread::id probeThread; // where the probes were installed
    int elsewhere = 0;           // events heard on any other thread
};

Heard& heard() {
    static Heard h;
    return h;
}

// Counts every event under its name, and a second time in elsewhere if it arrived on a thread
// other than the one that installed the probes.
void hear(const std::string& what) {
    ++heard().counts[what];
    if (std::this_thread::get_id() != heard().probeThread) ++heard().elsewhere;
}

void hearTouch(const std::string& phase, engine::Touch* touch) {
    hear(phase);
    heard().lastTouch = touch->getLocation();
    heard().lastTouchId = touch->getID();
}

engine::Director& director() {
    return engine::Director::instance();
}

} // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_salontest_FrameHooks_createSurface(JNIEnv*, jclass, jint width, jint height) {
    // The old context is destroyed before the new one is made, so the two never exist side by
    // side. If creation fails there is no surface at all.
    surface().reset();
    std::string why;
    surface() = engine::EglContext::create(width, height, &why);
    if (!surface()) std::printf("no EGL context for the GL checks: %s\n", why.c_str());
    return surface() ? JNI_TRUE : JNI_FALSE;
}

// Destroys the context: what the host's surface loses when the app is sent
// away and its GL context is not kept.
JNIEXPORT void JNICALL Java_salontest_FrameHooks_loseSurface(JNIEnv*, jclass) {
    surface().reset();
}

// glGetError also clears the error it returns, so a second call does not report the same one. GL
// codes are never negative, which leaves -1 free to mean that there is no surface.
JNIEXPORT jint JNICALL Java_salontest_FrameHooks_glError(JNIEnv*, jclass) {
    return surface() ? static_cast<jint>(glGetError()) : -1;
}

// The surface's pixel at (x, y) from the top left as 0xRRGGBBAA; -1 without
// a surface or a readable frame.
JNIEXPORT jlong JNICALL Java_salontest_FrameHooks_pixel(JNIEnv*, jclass, jint x, jint y) {
    if (!surface()) return -1;
    std::optional<engine::Image> image = surface()->readPixels();
    // The bounds are checked against the image that was read, since x and y come straight from the
    // driver.
    if (!image || x < 0 || y < 0 || x >= image->width || y >= image->height) return -1;
    // Four bytes per pixel: x = 3 starts at byte 12 of its row.
    const std::uint8_t* p = image->row(y) + static_cast<std::size_t>(x) * 4;
    // The first byte is widened before the shift, because 255 << 24 does not fit a 32-bit signed
    // int. Bytes 255, 0, 0, 255 give 0xFF0000FF, or 4278190335, so a real pixel is never negative
    // and cannot be taken for -1.
    return (static_cast<jlong>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

JNIEXPORT void JNICALL Java_salontest_FrameHooks_setFrameClock(JNIEnv*, jclass, jdouble seconds) {
    frameClock() = seconds;
}

JNIEXPORT void JNICALL Java_salontest_FrameHooks_useFrameClock(JNIEnv*, jclass) {
    // The source reads the clock anew on each call, so a later setFrameClock takes effect without
    // installing it again.
    FrameLoop::instance().setTimeSource([] { return frameClock(); });
}

JNIEXPORT void JNICALL Java_salontest_FrameHooks_installProbes(JNIEnv*, jclass) {
    // Wipes all earlier counts and the last touch. The thread is stored afterwards, since the wipe
    // would clear it too.
    heard() = {};
    heard().probeThread = std::this_thread::get_id();
    auto touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [](engine::Touch* t, engine::Event*) {
        hearTouch("began", t);
        // True claims the touch, so its moved, ended and cancelled phases come to this listener as
        // well.
        return true;
    };
    touches->onTouchMoved = [](engine::Touch* t, engine::Event*) { hearTouch("moved", t); };
    touches->onTouchEnded = [](engine::Touch* t, engine::Event*) { hearTouch("ended", t); };
    touches->onTouchCancelled = [](engine::Touch* t, engine::Event*) { hearTouch("cancelled", t); };
    auto keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [](engine::KeyCode k, engine::Event*) {
        // The number is the one the keyCode hook returns, so the driver can build the same name
        // and pass it to heard().
        hear("pressed:" + std::to_string(static_cast<int>(k)));
    };
    keys->onKeyReleased = [](engine::KeyCode k, engine::Event*) {
        hear("released:" + std::to_string(static_cast<int>(k)));
    };
    // Before every listener of the game, which keeps hearing too.
    director().getEventDispatcher().addEventListenerWithFixedPriority(touches, -100);
    director().getEventDispatcher().addEventListenerWithFixedPriority(keys, -100);
}

// Uses find, not the map's index operator, so asking about an event never adds an entry. An event
// that was not heard, or a name that cannot be read, gives 0.
JNIEXPORT jint JNICALL Java_salontest_FrameHooks_heard(JNIEnv* env, jclass, jstring what) {
    const auto& counts = heard().counts;
    const auto it = counts.find(salon::jni::fromJavaString(env, what).value_or(""));
    return it == counts.end() ? 0 : it->second;
}

// Adds up touch phases and keys alike. One touch that begins, moves twice and ends counts as 4.
JNIEXPORT jint JNICALL Java_salontest_FrameHooks_heardTotal(JNIEnv*, jclass) {
    int total = 0;
    for (const auto& [what, count] : heard().counts)
        total += count;
    return total;
}

// The last touch heard: id, then x and y in engine coordinates.
JNIEXPORT jint JNICALL Java_salontest_FrameHooks_heardElsewhere(JNIEnv*, jclass) {
    // Zero means that each event so far came on the thread that called installProbes.
    return heard().elsewhere;
}

JNIEXPORT jstring JNICALL Java_salontest_FrameHooks_writablePath(JNIEnv* env, jclass) {
    return salon::jni::newJavaString(env, engine::FileUtils::instance().getWritablePath());
}

JNIEXPORT jstring JNICALL Java_salontest_FrameHooks_firstSearchPath(JNIEnv* env, jclass) {
    const std::vector<std::string>& paths = engine::FileUtils::instance().searchPaths();
    return salon::jni::newJavaString(env, paths.empty() ? "" : paths.front());
}

// Packs id, x and y into one array so a single call fetches all three. The id travels as a float,
// and -1 says that no touch has been heard.
JNIEXPORT jfloatArray JNICALL Java_salontest_FrameHooks_lastTouch(JNIEnv* env, jclass) {
    const jfloat values[3] = {static_cast<jfloat>(heard().lastTouchId), heard().lastTouch.x,
                              heard().lastTouch.y};
    jfloatArray array = env->NewFloatArray(3);
    // A failed allocation returns null with a Java exception pending. Filling is skipped then, and
    // the exception reaches the driver when this method returns.
    if (array) env->SetFloatArrayRegion(array, 0, 3, values);
    return array;
}

JNIEXPORT jint JNICALL Java_salontest_FrameHooks_keyCode(JNIEnv* env, jclass, jstring name) {
    // The engine numbers of the keys the driver names.
    static const std::map<std::string, engine::KeyCode> keys = {
        {"BACK", engine::KeyCode::BACK},   {"MENU", engine::KeyCode::MENU},
        {"ENTER", engine::KeyCode::ENTER}, {"A", engine::KeyCode::A},
        {"Z", engine::KeyCode::Z},         {"NUM_0", engine::KeyCode::NUM_0},
        {"NUM_9", engine::KeyCode::NUM_9}, {"LEFT_ARROW", engine::KeyCode::LEFT_ARROW},
    };
    const auto it = keys.find(salon::jni::fromJavaString(env, name).value_or(""));
    // Names outside the table give -1.
    return it == keys.end() ? -1 : static_cast<jint>(it->second);
}

JNIEXPORT jboolean JNICALL Java_salontest_FrameHooks_launched(JNIEnv*, jclass) {
    return FrameLoop::instance().launched() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_salontest_FrameHooks_drawsWithGl(JNIEnv*, jclass) {
    return FrameLoop::instance().drawsWithGl() ? JNI_TRUE : JNI_FALSE;
}

// Identifies the director's renderer, to tell a kept one from a new one.
JNIEXPORT jlong JNICALL Java_salontest_FrameHooks_rendererId(JNIEnv*, jclass) {
    // The address serves only as a token to compare, and nothing turns it back into a pointer.
    return static_cast<jlong>(reinterpret_cast<std::uintptr_t>(&director().renderer()));
}

JNIEXPORT jint JNICALL Java_salontest_FrameHooks_lastFrameQuads(JNIEnv*, jclass) {
    return director().renderer().lastFrameStats().quads;
}

JNIEXPORT jstring JNICALL Java_salontest_FrameHooks_runningScene(JNIEnv* env, jclass) {
    engine::Scene* scene = director().getRunningScene();
    // An empty name stands for no running scene.
    return salon::jni::newJavaString(env, scene ? scene->getTraceName() : "");
}

JNIEXPORT jlong JNICALL Java_salontest_FrameHooks_totalFrames(JNIEnv*, jclass) {
    return static_cast<jlong>(director().getTotalFrames());
}

JNIEXPORT jdouble JNICALL Java_salontest_FrameHooks_totalTime(JNIEnv*, jclass) {
    return director().getTotalTime();
}

// Width comes first, then height. As in lastTouch, null is returned if the array cannot be
// allocated.
JNIEXPORT jfloatArray JNICALL Java_salontest_FrameHooks_frameSize(JNIEnv* env, jclass) {
    const engine::Size size = director().getFrameSize();
    const jfloat values[2] = {size.width, size.height};
    jfloatArray array = env->NewFloatArray(2);
    if (array) env->SetFloatArrayRegion(array, 0, 2, values);
    return array;
}

JNIEXPORT jboolean JNICALL Java_salontest_FrameHooks_directorPaused(JNIEnv*, jclass) {
    return director().isPaused() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_salontest_FrameHooks_directorEnded(JNIEnv*, jclass) {
    return director().isEnded() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_salontest_FrameHooks_activeTouches(JNIEnv*, jclass) {
    return static_cast<jint>(director().getEventDispatcher().activeTouchCount());
}

} // extern "C"
