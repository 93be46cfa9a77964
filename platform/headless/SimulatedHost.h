// A stand-in for the host activity's static methods: it answers
// "NetworkisConnected" with its network switch and accepts the void methods
// the real activity offers (banners, app-open ad, review popup, quit dialog,
// sponsor video), telling an observer about each. Any other name or
// signature finds nothing, as a failed JNI lookup does. It never calls back
// into the game by itself: in headless mode host callbacks come only from
// the script, on the desktop from the observer.
#pragma once

#include "bridge/Outside.h"

#include <functional>
#include <string>
#include <vector>

namespace salon::headless {

class SimulatedHost final : public StaticMethodChannel {
public:
    using Observer = std::function<void(std::string_view method, std::span<const int> args)>;

    void setNetworkConnected(bool connected) { network_ = connected; }
    [[nodiscard]] bool networkConnected() const { return network_; }
    // Runs for every void method found, after it is recorded.
    void setObserver(Observer observer) { observer_ = std::move(observer); }
    // The void methods found, oldest first.
    [[nodiscard]] const std::vector<std::string>& calls() const { return calls_; }

    bool callVoid(std::string_view method, std::string_view signature, std::span<const int> args) override;
    std::optional<bool> callBool(std::string_view method, std::string_view signature) override;
    std::optional<std::string> callString(std::string_view method, std::string_view signature) override;

private:
    bool network_ = true;
    Observer observer_;
    std::vector<std::string> calls_;
};

} // namespace salon::headless
