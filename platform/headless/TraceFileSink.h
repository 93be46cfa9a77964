// The trace written to a file as JSON lines while this object lives: opening
// truncates the file (creating its folder) and attaches the sink; the
// destructor detaches it.
#pragma once

#include "engine/base/Trace.h"

#include <fstream>
#include <memory>
#include <string>

namespace salon::headless {

class TraceFileSink {
public:
    // Null, with the reason in `error`, when the file cannot be written.
    [[nodiscard]] static std::unique_ptr<TraceFileSink> open(const std::string& path, std::string* error);
    ~TraceFileSink();
    TraceFileSink(const TraceFileSink&) = delete;
    TraceFileSink& operator=(const TraceFileSink&) = delete;

private:
    TraceFileSink() = default;

    std::ofstream out_;
    engine::StreamTraceSink sink_{out_};
};

} // namespace salon::headless
