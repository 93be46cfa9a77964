// What a person running `salon` must hear about, said once on stderr in one
// line each: an asset no file of which can be loaded, and settings that
// cannot be saved. The engine reports these as trace lines ("asset.missing",
// "store.error"); this sink, attached while a runner plays, turns each
// distinct one into a line of text. (Asset warnings, such as a studio
// picture that stood aside for its placeholder, the engine says itself.)
#pragma once

#include "engine/base/Trace.h"

#include <functional>
#include <ostream>
#include <set>
#include <string>

namespace salon::headless {

class RunnerNotices final : public engine::TraceSink {
public:
    // Attaches itself to the trace; the destructor detaches it.
    explicit RunnerNotices(std::ostream& err);
    ~RunnerNotices() override;
    RunnerNotices(const RunnerNotices&) = delete;
    RunnerNotices& operator=(const RunnerNotices&) = delete;

    void write(const engine::TraceRecord& record) override;

    // The text of a notice (without the "salon: " prefix) for a record, or ""
    // when the record is not one a person must hear about.
    [[nodiscard]] static std::string describe(const engine::TraceRecord& record);

    // Also hands every settings notice to `show` (the desktop window puts it
    // on screen).
    void onStoreNotice(std::function<void(const std::string&)> show) { showStore_ = std::move(show); }

private:
    std::ostream& err_;
    std::set<std::string> said_;
    std::function<void(const std::string&)> showStore_;
};

} // namespace salon::headless
