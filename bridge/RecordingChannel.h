// A static-method channel for tests and simulators: it keeps every call in
// order and answers queries from a table set up beforehand. Void methods are
// found unless marked missing; a query without a configured answer behaves
// as a method that cannot be found (nullopt).
#pragma once

#include "bridge/Outside.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace salon {

class RecordingChannel : public StaticMethodChannel {
public:
    struct Call {
        std::string method;
        std::string signature;
        std::vector<int> args;
        bool found = true;
    };

    bool callVoid(std::string_view method, std::string_view signature, std::span<const int> args) override;
    std::optional<bool> callBool(std::string_view method, std::string_view signature) override;
    std::optional<std::string> callString(std::string_view method, std::string_view signature) override;

    // The answer of a bool or string query; nullopt makes it a missing method.
    void answerBool(const std::string& method, std::optional<bool> answer);
    void answerString(const std::string& method, std::optional<std::string> answer);
    // Makes every call of the method fail its lookup (recorded with found = false).
    void setMissing(const std::string& method, bool missing = true);

    [[nodiscard]] const std::vector<Call>& calls() const { return calls_; }
    // The method names of the calls, in order.
    [[nodiscard]] std::vector<std::string> methods() const;
    [[nodiscard]] std::size_t count(std::string_view method) const;
    // The last call of the method, or null.
    [[nodiscard]] const Call* last(std::string_view method) const;
    void clear() { calls_.clear(); }

private:
    bool record(std::string_view method, std::string_view signature, std::span<const int> args);

    std::vector<Call> calls_;
    std::map<std::string, std::optional<bool>, std::less<>> bools_;
    std::map<std::string, std::optional<std::string>, std::less<>> strings_;
    std::set<std::string, std::less<>> missing_;
};

} // namespace salon
