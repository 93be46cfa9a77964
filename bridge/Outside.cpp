/*
 * Holds the three process-wide endpoints and swaps what lies behind them. Callers get a tracing
 * wrapper, which passes calls to the installed implementation or to a null one that reports
 * failure. Installing replaces only the wrapper's inner object, so references already handed out
 * reach the new implementation.
 */
#include "bridge/Outside.h"

#include "bridge/TracingAnalytics.h"
#include "bridge/TracingChannel.h"

namespace salon {

namespace {

// Answers as if every method were absent, so callers need no separate check for a host that is not
// there.
class NullChannel final : public StaticMethodChannel {
public:
    bool callVoid(std::string_view, std::string_view, std::span<const int>) override { return false; }
    std::optional<bool> callBool(std::string_view, std::string_view) override { return std::nullopt; }
    std::optional<std::string> callString(std::string_view, std::string_view) override {
        return std::nullopt;
    }
};

class NullAnalytics final : public AnalyticsService {
public:
    void initialize() override {}
    void setCurrentScreen(std::string_view, std::string_view) override {}
    void logEvent(std::string_view) override {}
};

// The installed endpoints sit behind tracing wrappers that live as long as
// the process, so a reference from host() stays valid across setHost().
struct Endpoints {
    TracingChannel host{"host", std::make_shared<NullChannel>()};
    TracingChannel ads{"ads", std::make_shared<NullChannel>()};
    TracingAnalytics analytics{std::make_shared<NullAnalytics>()};
};

Endpoints& endpoints() {
    // Built on the first call, so the endpoints are usable however early another file's static
    // initialization asks for them.
    static Endpoints all;
    return all;
}

} // namespace

StaticMethodChannel& Outside::host() {
    return endpoints().host;
}
StaticMethodChannel& Outside::ads() {
    return endpoints().ads;
}
AnalyticsService& Outside::analytics() {
    return endpoints().analytics;
}

void Outside::setHost(std::shared_ptr<StaticMethodChannel> channel) {
    // Null is replaced here, so the wrapper is left with an object to forward to.
    endpoints().host.setInner(channel ? std::move(channel) : std::make_shared<NullChannel>());
}

void Outside::setAds(std::shared_ptr<StaticMethodChannel> channel) {
    endpoints().ads.setInner(channel ? std::move(channel) : std::make_shared<NullChannel>());
}

void Outside::setAnalytics(std::shared_ptr<AnalyticsService> service) {
    endpoints().analytics.setInner(service ? std::move(service) : std::make_shared<NullAnalytics>());
}

void Outside::reset() {
    setHost(nullptr);
    setAds(nullptr);
    setAnalytics(nullptr);
}

} // namespace salon
