/*
 * Ties a trace file's lifetime to the attachment of its sink.
 */
#include "platform/headless/TraceFileSink.h"

#include <filesystem>

namespace salon::headless {

std::unique_ptr<TraceFileSink> TraceFileSink::open(const std::string& path, std::string* error) {
    std::filesystem::path file(path);
    std::error_code ec;
    // The error code is not read: a folder that could not be made shows up as the open failing
    // below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::unique_ptr<TraceFileSink> sink(new TraceFileSink());
    sink->out_.open(file, std::ios::trunc);
    if (!sink->out_) {
        if (error) *error = "cannot write the trace " + path;
        return nullptr;
    }
    engine::Trace::attach(&sink->sink_);
    return sink;
}

TraceFileSink::~TraceFileSink() {
    // Runs before the members are destroyed, so the stream still exists while the sink is
    // detached.
    engine::Trace::detach(&sink_);
}

} // namespace salon::headless
