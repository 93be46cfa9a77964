// One Java class held by a global reference, with its static methods looked
// up by name and JNI signature and cached.
//
// The class is found once, on the thread that loads the library: only there
// does FindClass see the application's class loader; a native thread would
// see only the system classes. Every failure (missing class, missing method,
// wrong signature, a method that threw) is answered with null or false, leaves
// no exception pending and is noted once in the trace as a "jni.skip" line
// (class, method, sig, reason).
#pragma once

#include <jni.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace salon::jni {

class JniClass {
public:
    // Looks `path` ("org/example/App") up with the caller's class loader and
    // keeps a global reference. A class that cannot be found gives an object
    // whose methods are all missing.
    [[nodiscard]] static std::shared_ptr<JniClass> find(JNIEnv* env, std::string path);

    // The global reference is not deleted here: a JniClass lives for the
    // process, and at exit the VM may already be going away. release() drops
    // it while the VM is known to be alive (JNI_OnUnload).
    ~JniClass() = default;
    JniClass(const JniClass&) = delete;
    JniClass& operator=(const JniClass&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    // The global reference; null when the class was not found.
    [[nodiscard]] jclass get() const { return class_; }

    // Deletes the global reference; the methods are missing from then on.
    void release(JNIEnv* env);

    // The static method, or null when the class has none with this name and
    // signature. Answers, found or not, are cached per (name, signature).
    [[nodiscard]] jmethodID staticMethod(JNIEnv* env, std::string_view name, std::string_view signature);

    // After a call into Java: clears an exception the method threw and
    // reports whether there was one (noted in the trace with the method).
    bool clearThrown(JNIEnv* env, std::string_view name, std::string_view signature);

private:
    JniClass(std::string path, jclass globalRef) : path_(std::move(path)), class_(globalRef) {}
    void noteOnce(std::string_view reason, std::string_view name, std::string_view signature);

    std::string path_;
    jclass class_ = nullptr;
    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, jmethodID, std::less<>> methods_;
    std::set<std::string, std::less<>> noted_;
};

} // namespace salon::jni
