// What the scenes report to the analytics service: the current screen (its
// name is also its class) and events by name, without parameters.
#pragma once

#include <string_view>

namespace salon {

class Analytics {
public:
    // Starts the service once at launch.
    static void start();
    static void setCurrentScreen(std::string_view name);
    static void logEvent(std::string_view name);
};

} // namespace salon
