/*
 * Sends analytics calls to static Java methods. Each call takes the current thread's env, looks
 * its method up through the shared JniClass and gives up quietly if there is none. Text arguments
 * become Java strings for the length of the call, and whatever the method throws is cleared before
 * returning, so the game goes on without the event.
 */
#include "platform/jni/JniAnalytics.h"

#include "bridge/JavaMethods.h"

#include "platform/jni/JavaString.h"
#include "platform/jni/JniEnvironment.h"

namespace salon::jni {

namespace {

// Name and signature are taken from one shared declaration, so the lookup and the clearThrown call
// cannot disagree.
constexpr std::string_view kInitialize = java::analytics::initialize.name;
constexpr std::string_view kInitializeSignature = java::analytics::initialize.signature;
constexpr std::string_view kSetCurrentScreen = java::analytics::setCurrentScreen.name;
constexpr std::string_view kSetCurrentScreenSignature = java::analytics::setCurrentScreen.signature;
constexpr std::string_view kLogEvent = java::analytics::logEvent.name;
constexpr std::string_view kLogEventSignature = java::analytics::logEvent.signature;

// Local references made on an attached native thread are freed only when it
// detaches, so each one is deleted as soon as the call has returned.
void deleteLocal(JNIEnv* env, jobject ref) {
    if (ref != nullptr) env->DeleteLocalRef(ref);
}

} // namespace

void JniAnalytics::initialize() {
    JNIEnv* env = JniEnvironment::current();
    jmethodID id = class_->staticMethod(env, kInitialize, kInitializeSignature);
    // The id is checked before env is used directly, and before any string is made that would need
    // deleting.
    if (id == nullptr) return;
    env->CallStaticVoidMethod(class_->get(), id);
    class_->clearThrown(env, kInitialize, kInitializeSignature);
}

void JniAnalytics::setCurrentScreen(std::string_view name, std::string_view screenClass) {
    JNIEnv* env = JniEnvironment::current();
    jmethodID id = class_->staticMethod(env, kSetCurrentScreen, kSetCurrentScreenSignature);
    if (id == nullptr) return;
    jstring javaName = newJavaString(env, name);
    // Can be tried even if the first conversion failed, since newJavaString leaves no exception
    // pending.
    jstring javaClass = newJavaString(env, screenClass);
    if (javaName != nullptr && javaClass != nullptr) {
        env->CallStaticVoidMethod(class_->get(), id, javaName, javaClass);
        class_->clearThrown(env, kSetCurrentScreen, kSetCurrentScreenSignature);
    }
    // Outside the condition, because one string may exist when the other could not be made;
    // deleteLocal passes over the null one.
    deleteLocal(env, javaClass);
    deleteLocal(env, javaName);
}

void JniAnalytics::logEvent(std::string_view name) {
    JNIEnv* env = JniEnvironment::current();
    jmethodID id = class_->staticMethod(env, kLogEvent, kLogEventSignature);
    if (id == nullptr) return;
    jstring javaName = newJavaString(env, name);
    // Nothing was created, so there is nothing to delete on this way out.
    if (javaName == nullptr) return;
    env->CallStaticVoidMethod(class_->get(), id, javaName);
    class_->clearThrown(env, kLogEvent, kLogEventSignature);
    deleteLocal(env, javaName);
}

} // namespace salon::jni
