#include "platform/jni/JniEnvironment.h"

#include <atomic>

namespace salon::jni {

namespace {

std::atomic<JavaVM*> theVm{nullptr};

// Detaches a thread that current() attached, when that thread ends. Threads
// the VM attached itself (Java threads, or native ones attached by their
// owner) are never detached here.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm != nullptr && vm == theVm.load()) vm->DetachCurrentThread();
    }
};

thread_local AttachedThread attachedHere;

} // namespace

void JniEnvironment::setVm(JavaVM* vm) {
    theVm.store(vm);
}

JavaVM* JniEnvironment::vm() {
    return theVm.load();
}

JNIEnv* JniEnvironment::current() {
    JavaVM* vm = theVm.load();
    if (vm == nullptr) return nullptr;
    void* env = nullptr;
    const jint status = vm->GetEnv(&env, kVersion);
    if (status == JNI_OK) return static_cast<JNIEnv*>(env);
    if (status != JNI_EDETACHED) return nullptr;

    JavaVMAttachArgs args{};
    args.version = kVersion;
    args.name = const_cast<char*>("salon-native");
    args.group = nullptr;
    // Daemon: a native thread that is still attached must not keep the VM
    // from shutting down.
#ifdef __ANDROID__
    JNIEnv* attached = nullptr;
#else
    void* attached = nullptr;
#endif
    if (vm->AttachCurrentThreadAsDaemon(&attached, &args) != JNI_OK) return nullptr;
    attachedHere.vm = vm;
    return static_cast<JNIEnv*>(attached);
}

} // namespace salon::jni
