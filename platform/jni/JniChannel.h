// The static methods of one Java class as a StaticMethodChannel.
//
// Each call gets the calling thread's env (attaching a native thread), looks
// the method up through the class's cached global reference and calls it.
// The signature must have the shape the call promises ("(" + one 'I' per
// argument + ")V", "()Z", "()Ljava/lang/String;"); anything else, a method
// the class lacks and a method that throws all answer false / nullopt with no
// exception left pending. Safe to call from any thread.
#pragma once

#include <memory>

#include "bridge/Outside.h"
#include "platform/jni/JniClass.h"

namespace salon::jni {

class JniChannel final : public StaticMethodChannel {
public:
    explicit JniChannel(std::shared_ptr<JniClass> javaClass) : class_(std::move(javaClass)) {}

    bool callVoid(std::string_view method, std::string_view signature, std::span<const int> args) override;
    std::optional<bool> callBool(std::string_view method, std::string_view signature) override;
    std::optional<std::string> callString(std::string_view method, std::string_view signature) override;

private:
    std::shared_ptr<JniClass> class_;
};

} // namespace salon::jni
