/*
 * Hands each call straight on to the analytics object that Outside supplies, keeping no state or
 * queue of its own.
 */
#include "bridge/Analytics.h"

#include "bridge/Outside.h"

namespace salon {

void Analytics::start() {
    Outside::analytics().initialize();
}

void Analytics::setCurrentScreen(std::string_view name) {
    Outside::analytics().setCurrentScreen(name, name);
}

void Analytics::logEvent(std::string_view name) {
    Outside::analytics().logEvent(name);
}

} // namespace salon
