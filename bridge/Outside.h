// The narrow interfaces through which the game reaches the outside world:
// the static methods of the host activity and of the ad SDK's bridge class,
// and the analytics service. bridge/ declares them, platform/ implements them
// (JNI, the desktop simulator, the headless script runner), tests record them.
#pragma once

#include "bridge/JavaMethods.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace salon {

// One Java class's static methods, looked up by name and JNI signature
// ("NetworkisConnected", "()Z"). Every call answers nullopt/false when the
// method cannot be found or fails; it never throws.
class StaticMethodChannel {
public:
    virtual ~StaticMethodChannel() = default;
    // A void method taking only int arguments ("(I)V", "(IIII)V", "()V").
    virtual bool callVoid(std::string_view method, std::string_view signature, std::span<const int> args) = 0;
    // A method without arguments returning a boolean ("()Z").
    virtual std::optional<bool> callBool(std::string_view method, std::string_view signature) = 0;
    // A method without arguments returning a string ("()Ljava/lang/String;").
    virtual std::optional<std::string> callString(std::string_view method, std::string_view signature) = 0;

    // The same calls by an entry of the method table (bridge/JavaMethods.h),
    // which is how the game makes them.
    bool call(const java::JavaMethod& method, std::span<const int> args = {}) {
        return callVoid(method.name, method.signature, args);
    }
    std::optional<bool> askBool(const java::JavaMethod& method) {
        return callBool(method.name, method.signature);
    }
    std::optional<std::string> askString(const java::JavaMethod& method) {
        return callString(method.name, method.signature);
    }
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void initialize() = 0;
    virtual void setCurrentScreen(std::string_view name, std::string_view screenClass) = 0;
    virtual void logEvent(std::string_view name) = 0;
};

// The process-wide endpoints. Until a runner installs its own, each is a null
// implementation that finds no method and sends nothing. What host(), ads()
// and analytics() return traces every call ("host.call" with target "host" or
// "ads", "analytics.screen", "analytics.event") before passing it on, and
// stays the same object when another implementation is installed.
struct Outside {
    static StaticMethodChannel& host();
    static StaticMethodChannel& ads();
    static AnalyticsService& analytics();
    // Null installs the null implementation again.
    static void setHost(std::shared_ptr<StaticMethodChannel> channel);
    static void setAds(std::shared_ptr<StaticMethodChannel> channel);
    static void setAnalytics(std::shared_ptr<AnalyticsService> service);
    static void reset(); // back to the null implementations
};

} // namespace salon
