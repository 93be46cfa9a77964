#include "platform/jni/JniClass.h"

#include "engine/base/Trace.h"

namespace salon::jni {

namespace {

// True when the text can go to the JVM as it is: the lookups take C strings in
// modified UTF-8, so an embedded NUL would silently cut the name short and a
// byte outside ASCII might not be valid there. Every class path, method name
// and signature the game uses is plain ASCII.
bool plainAscii(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0 || u >= 0x80) return false;
    }
    return true;
}

} // namespace

std::shared_ptr<JniClass> JniClass::find(JNIEnv* env, std::string path) {
    jclass global = nullptr;
    if (env != nullptr && plainAscii(path)) {
        jclass local = env->FindClass(path.c_str());
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            local = nullptr;
        }
        if (local != nullptr) {
            global = static_cast<jclass>(env->NewGlobalRef(local));
            env->DeleteLocalRef(local);
        }
    }
    std::shared_ptr<JniClass> found(new JniClass(std::move(path), global));
    if (global == nullptr) found->noteOnce("no class", "", "");
    return found;
}

void JniClass::release(JNIEnv* env) {
    std::lock_guard lock(mutex_);
    if (class_ != nullptr && env != nullptr) env->DeleteGlobalRef(class_);
    class_ = nullptr;
    methods_.clear();
}

jmethodID JniClass::staticMethod(JNIEnv* env, std::string_view name, std::string_view signature) {
    if (env == nullptr || class_ == nullptr) return nullptr;
    jmethodID id = nullptr;
    {
        std::lock_guard lock(mutex_);
        auto key = std::make_pair(std::string(name), std::string(signature));
        if (const auto it = methods_.find(key); it != methods_.end()) return it->second;
        if (plainAscii(key.first) && plainAscii(key.second)) {
            id = env->GetStaticMethodID(class_, key.first.c_str(), key.second.c_str());
            // NoSuchMethodError for a missing name or a signature that does
            // not match; a malformed signature may raise another error.
            if (env->ExceptionCheck()) {
                env->ExceptionClear();
                id = nullptr;
            }
        }
        methods_.emplace(std::move(key), id);
    }
    if (id == nullptr) noteOnce("no method", name, signature);
    return id;
}

bool JniClass::clearThrown(JNIEnv* env, std::string_view name, std::string_view signature) {
    if (env == nullptr || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    noteOnce("threw", name, signature);
    return true;
}

void JniClass::noteOnce(std::string_view reason, std::string_view name, std::string_view signature) {
    {
        std::lock_guard lock(mutex_);
        std::string key;
        key.append(reason).append(1, '\0').append(name).append(1, '\0').append(signature);
        if (!noted_.insert(std::move(key)).second) return;
    }
    engine::Trace::line("jni.skip")
        .str("class", path_)
        .str("method", name)
        .str("sig", signature)
        .str("reason", reason);
}

} // namespace salon::jni
