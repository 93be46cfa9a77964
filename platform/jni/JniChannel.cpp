/*
 * Calls static Java methods whose names and signatures are chosen at run time. Each of the three
 * calls goes through the same steps: check the signature's shape, get the env, look the method up,
 * call it, then clear what it threw before using the result. The shape check matters because JNI
 * does not verify that arguments and return type fit the method id.
 */
#include "platform/jni/JniChannel.h"

#include <vector>

#include "platform/jni/JavaString.h"
#include "platform/jni/JniEnvironment.h"

namespace salon::jni {

namespace {

// "(" followed by exactly `count` 'I' and ")V": the only void signatures whose
// arguments callVoid can supply. Checked before the lookup so that a method
// that exists with a different shape is never called with the wrong values.
bool intArgumentsVoid(std::string_view signature, std::size_t count) {
    // For two arguments "(II)V" has 2 + 3 characters and its tail from index 3 is ")V"; for none,
    // "()V" has 3. The length test also keeps front() and substr() within bounds.
    if (signature.size() != count + 3) return false;
    if (signature.front() != '(' || signature.substr(count + 1) != ")V") return false;
    for (std::size_t i = 1; i <= count; ++i) {
        if (signature[i] != 'I') return false;
    }
    return true;
}

constexpr std::string_view kBoolSignature = "()Z";
constexpr std::string_view kStringSignature = "()Ljava/lang/String;";

} // namespace

bool JniChannel::callVoid(std::string_view method, std::string_view signature, std::span<const int> args) {
    if (!intArgumentsVoid(signature, args.size())) return false;
    JNIEnv* env = JniEnvironment::current();
    jmethodID id = class_->staticMethod(env, method, signature);
    if (id == nullptr) return false;
    // The argument count is known only at run time, so the values go in an array through the "A"
    // form of the call.
    std::vector<jvalue> values(args.size());
    for (std::size_t i = 0; i < args.size(); ++i)
        values[i].i = static_cast<jint>(args[i]);
    env->CallStaticVoidMethodA(class_->get(), id, values.data());
    // False can therefore also mean that the method was found and ran partly before it threw.
    return !class_->clearThrown(env, method, signature);
}

std::optional<bool> JniChannel::callBool(std::string_view method, std::string_view signature) {
    if (signature != kBoolSignature) return std::nullopt;
    JNIEnv* env = JniEnvironment::current();
    jmethodID id = class_->staticMethod(env, method, signature);
    if (id == nullptr) return std::nullopt;
    const jboolean result = env->CallStaticBooleanMethod(class_->get(), id);
    // Checked before the result is read, since the value returned by a method that threw means
    // nothing.
    if (class_->clearThrown(env, method, signature)) return std::nullopt;
    return result == JNI_TRUE;
}

std::optional<std::string> JniChannel::callString(std::string_view method, std::string_view signature) {
    if (signature != kStringSignature) return std::nullopt;
    JNIEnv* env = JniEnvironment::current();
    jmethodID id = class_->staticMethod(env, method, signature);
    if (id == nullptr) return std::nullopt;
    auto result = static_cast<jstring>(env->CallStaticObjectMethod(class_->get(), id));
    if (class_->clearThrown(env, method, signature)) return std::nullopt;
    std::optional<std::string> text = fromJavaString(env, result);
    // Deleted here because on an attached native thread the reference would otherwise last until
    // the thread detaches. A null result skips this and has already given nullopt.
    if (result != nullptr) env->DeleteLocalRef(result);
    return text;
}

} // namespace salon::jni
