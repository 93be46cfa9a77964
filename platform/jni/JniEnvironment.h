// The process's Java VM and the JNIEnv of the calling thread.
//
// JNI_OnLoad hands the VM over once. current() then answers the env of any
// thread: a thread the VM already knows keeps its own; a native thread is
// attached on its first call (as a daemon named "salon-native") and detached
// again when it ends. A JNIEnv belongs to one thread and must not be kept
// across threads; call current() where the env is needed.
#pragma once

#include <jni.h>

namespace salon::jni {

class JniEnvironment {
public:
    static void setVm(JavaVM* vm);
    [[nodiscard]] static JavaVM* vm();
    // The calling thread's env, or null when there is no VM or it refused to
    // attach the thread.
    [[nodiscard]] static JNIEnv* current();

    // The JNI version the library asks for and reports from JNI_OnLoad.
    static constexpr jint kVersion = JNI_VERSION_1_6;
};

} // namespace salon::jni
