// An analytics service for tests and simulators that keeps what was sent.
#pragma once

#include "bridge/Outside.h"

#include <string>
#include <vector>

namespace salon {

// Each call is appended in arrival order, so a test can compare whole sequences. Names are copied
// into owned strings because a string_view may not outlive the call that passed it.
class RecordingAnalytics : public AnalyticsService {
public:
    struct Screen {
        std::string name;
        std::string screenClass;
        // Lets a test compare recorded screens directly with expected name and class pairs.
        bool operator==(const Screen&) const = default;
    };

    void initialize() override { ++initializations_; }
    void setCurrentScreen(std::string_view name, std::string_view screenClass) override {
        screens_.push_back({std::string(name), std::string(screenClass)});
    }
    void logEvent(std::string_view name) override { events_.emplace_back(name); }

    [[nodiscard]] int initializations() const { return initializations_; }
    [[nodiscard]] const std::vector<Screen>& screens() const { return screens_; }
    [[nodiscard]] const std::vector<std::string>& events() const { return events_; }
    // Empties the two lists; the initialization count carries on.
    void clear() {
        screens_.clear();
        events_.clear();
    }

private:
    int initializations_ = 0;
    std::vector<Screen> screens_;
    std::vector<std::string> events_;
};

} // namespace salon
