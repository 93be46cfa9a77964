// Analytics through static methods of the host's analytics class:
//   initialize()                                  "()V"
//   setCurrentScreen(String name, String class)   "(Ljava/lang/String;Ljava/lang/String;)V"
//   logEvent(String name)                         "(Ljava/lang/String;)V"
// The host side owns the analytics SDK (it creates the SDK's app object from
// its own activity in initialize()). A missing method or one that throws is
// skipped like every other JNI call; callable from any thread.
#pragma once

#include <memory>

#include "bridge/Outside.h"
#include "platform/jni/JniClass.h"

namespace salon::jni {

class JniAnalytics final : public AnalyticsService {
public:
    explicit JniAnalytics(std::shared_ptr<JniClass> javaClass) : class_(std::move(javaClass)) {}

    void initialize() override;
    void setCurrentScreen(std::string_view name, std::string_view screenClass) override;
    void logEvent(std::string_view name) override;

private:
    std::shared_ptr<JniClass> class_;
};

} // namespace salon::jni
