/*
 * Wraps another static-method channel, which may be null, and writes a "host.call" trace line for
 * each call it passes on. callVoid traces before forwarding, while the two queries forward first
 * because their line also carries the answer.
 */
#include "bridge/TracingChannel.h"

#include "engine/base/Trace.h"

namespace salon {

namespace {

// Gives "3,0,7" for {3, 0, 7} and an empty string for an empty span.
std::string joinArgs(std::span<const int> args) {
    std::string text;
    for (int value : args) {
        if (!text.empty()) text += ',';
        text += std::to_string(value);
    }
    return text;
}

} // namespace

TracingChannel::TracingChannel(std::string target, std::shared_ptr<StaticMethodChannel> inner)
    : target_(std::move(target)), inner_(std::move(inner)) {}

bool TracingChannel::callVoid(std::string_view method, std::string_view signature,
                              std::span<const int> args) {
    engine::Trace::line("host.call")
        .str("target", target_)
        .str("method", method)
        .str("sig", signature)
        .str("args", joinArgs(args));
    // Without an inner channel the call is still traced and reports false.
    return inner_ && inner_->callVoid(method, signature, args);
}

std::optional<bool> TracingChannel::callBool(std::string_view method, std::string_view signature) {
    std::optional<bool> answer = inner_ ? inner_->callBool(method, signature) : std::nullopt;
    auto line = engine::Trace::line("host.call");
    line.str("target", target_).str("method", method).str("sig", signature).str("args", "");
    // False is traced as an answer; only nullopt, from the inner channel or for lack of one,
    // leaves the field out.
    if (answer) line.boolean("answer", *answer);
    return answer;
}

std::optional<std::string> TracingChannel::callString(std::string_view method, std::string_view signature) {
    std::optional<std::string> answer = inner_ ? inner_->callString(method, signature) : std::nullopt;
    auto line = engine::Trace::line("host.call");
    line.str("target", target_).str("method", method).str("sig", signature).str("args", "");
    if (answer) line.str("answer", *answer);
    return answer;
}

} // namespace salon
