// An analytics service that traces "analytics.screen" (name, class) and
// "analytics.event" (name) and passes each call on to the service it wraps.
#pragma once

#include "bridge/Outside.h"

#include <memory>

namespace salon {

class TracingAnalytics final : public AnalyticsService {
public:
    explicit TracingAnalytics(std::shared_ptr<AnalyticsService> inner) : inner_(std::move(inner)) {}

    void setInner(std::shared_ptr<AnalyticsService> inner) { inner_ = std::move(inner); }
    [[nodiscard]] const std::shared_ptr<AnalyticsService>& inner() const { return inner_; }

    void initialize() override;
    void setCurrentScreen(std::string_view name, std::string_view screenClass) override;
    void logEvent(std::string_view name) override;

private:
    std::shared_ptr<AnalyticsService> inner_;
};

} // namespace salon
