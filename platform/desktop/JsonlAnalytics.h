// The desktop's analytics service: each call appended as one JSON line to a
// file (analytics.jsonl in the writable folder), stamped with the wall clock:
//   {"ms":1797940800000,"kind":"screen","name":"MainScreen","class":"MainScreen"}
//   {"ms":1797940801000,"kind":"event","name":"MainScreen"}
#pragma once

#include "bridge/Outside.h"

#include <fstream>
#include <string>

namespace salon::desktop {

class JsonlAnalytics final : public AnalyticsService {
public:
    explicit JsonlAnalytics(const std::string& path) : out_(path, std::ios::app) {}
    [[nodiscard]] bool good() const { return static_cast<bool>(out_); }

    void initialize() override;
    void setCurrentScreen(std::string_view name, std::string_view screenClass) override;
    void logEvent(std::string_view name) override;

private:
    void write(std::string_view kind, std::string_view fields);

    std::ofstream out_;
};

} // namespace salon::desktop
