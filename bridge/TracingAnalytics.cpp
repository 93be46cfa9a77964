/*
 * Traces screens and events before forwarding them, so each leaves an entry even without an inner
 * service; initialization is forwarded without a trace.
 */
#include "bridge/TracingAnalytics.h"

#include "engine/base/Trace.h"

namespace salon {

void TracingAnalytics::initialize() {
    if (inner_) inner_->initialize();
}

void TracingAnalytics::setCurrentScreen(std::string_view name, std::string_view screenClass) {
    engine::Trace::line("analytics.screen").str("name", name).str("class", screenClass);
    if (inner_) inner_->setCurrentScreen(name, screenClass);
}

void TracingAnalytics::logEvent(std::string_view name) {
    engine::Trace::line("analytics.event").str("name", name);
    if (inner_) inner_->logEvent(name);
}

} // namespace salon
