/*
 * Logs every call, including those that fail, and answers queries from the configured tables. A
 * missing mark is kept apart from the answers and overrides them, so a test can make a method
 * vanish and come back without configuring it again.
 */
#include "bridge/RecordingChannel.h"

#include <algorithm>

namespace salon {

bool RecordingChannel::record(std::string_view method, std::string_view signature,
                              std::span<const int> args) {
    bool found = !missing_.contains(method);
    // The arguments are copied because the span may point at an array local to the caller.
    calls_.push_back({std::string(method), std::string(signature), {args.begin(), args.end()}, found});
    return found;
}

bool RecordingChannel::callVoid(std::string_view method, std::string_view signature,
                                std::span<const int> args) {
    return record(method, signature, args);
}

std::optional<bool> RecordingChannel::callBool(std::string_view method, std::string_view signature) {
    auto it = bools_.find(method);
    // Tests whether an answer is present, not its value: a configured false is still found and
    // returned as false, while a configured nullopt behaves like no entry.
    bool answered = it != bools_.end() && it->second && !missing_.contains(method);
    calls_.push_back({std::string(method), std::string(signature), {}, answered});
    return answered ? it->second : std::nullopt;
}

std::optional<std::string> RecordingChannel::callString(std::string_view method, std::string_view signature) {
    auto it = strings_.find(method);
    bool answered = it != strings_.end() && it->second && !missing_.contains(method);
    calls_.push_back({std::string(method), std::string(signature), {}, answered});
    return answered ? it->second : std::nullopt;
}

void RecordingChannel::answerBool(const std::string& method, std::optional<bool> answer) {
    // Replaces any earlier answer but does not lift a missing mark.
    bools_[method] = answer;
}

void RecordingChannel::answerString(const std::string& method, std::optional<std::string> answer) {
    strings_[method] = std::move(answer);
}

void RecordingChannel::setMissing(const std::string& method, bool missing) {
    if (missing) {
        missing_.insert(method);
    } else {
        missing_.erase(method);
    }
}

std::vector<std::string> RecordingChannel::methods() const {
    std::vector<std::string> names;
    names.reserve(calls_.size());
    for (const Call& call : calls_)
        names.push_back(call.method);
    return names;
}

// Failed calls are counted too.
std::size_t RecordingChannel::count(std::string_view method) const {
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const Call& call) { return call.method == method; }));
}

// The pointer refers into the call list, so use it before the next recorded call or clear(),
// either of which can invalidate it.
const RecordingChannel::Call* RecordingChannel::last(std::string_view method) const {
    auto it =
        std::find_if(calls_.rbegin(), calls_.rend(), [&](const Call& call) { return call.method == method; });
    return it == calls_.rend() ? nullptr : &*it;
}

} // namespace salon
