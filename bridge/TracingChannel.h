// A static-method channel that traces every call as "host.call" (target,
// method, sig, args, and the answer of a query that found its method) and
// passes it on to the channel it wraps. Outside hands these out, so every
// call of the game into the host and the ad SDK shows in the trace.
#pragma once

#include "bridge/Outside.h"

#include <memory>
#include <string>

namespace salon {

class TracingChannel final : public StaticMethodChannel {
public:
    // `target` names the Java side in the trace ("host" or "ads").
    TracingChannel(std::string target, std::shared_ptr<StaticMethodChannel> inner);

    void setInner(std::shared_ptr<StaticMethodChannel> inner) { inner_ = std::move(inner); }
    [[nodiscard]] const std::shared_ptr<StaticMethodChannel>& inner() const { return inner_; }

    bool callVoid(std::string_view method, std::string_view signature, std::span<const int> args) override;
    std::optional<bool> callBool(std::string_view method, std::string_view signature) override;
    std::optional<std::string> callString(std::string_view method, std::string_view signature) override;

private:
    std::string target_;
    std::shared_ptr<StaticMethodChannel> inner_;
};

} // namespace salon
