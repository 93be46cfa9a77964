/*
 * Collects the fields of a trace line and hands the finished record to the attached sinks. A Line
 * allocates its record only if a sink is attached when it starts; the field setters append to that
 * record or do nothing, and the destructor delivers it. The sink list and the game time sit in one
 * process-wide state, and the time is stamped when the line starts, not when it is delivered.
 */
#include "engine/base/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

struct TraceState {
    std::vector<TraceSink*> sinks;
    double time = 0;
};

// The function-local static is built on first use, so tracing also works from the initialisers of
// other globals.
TraceState& state() {
    static TraceState s;
    return s;
}

void appendEscaped(std::string& out, std::string_view s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void appendNumber(std::string& out, double v) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    // Keeps six significant digits: 1234567.0 is written as 1.23457e+06. Use an integer field
    // where exact digits matter.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    out += buf;
}

std::string valueText(const TraceValue& v) {
    std::string out;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* d = std::get_if<double>(&v))
        appendNumber(out, *d);
    else if (auto* i = std::get_if<std::int64_t>(&v))
        out = std::to_string(*i);
    else
        out = std::get<bool>(v) ? "true" : "false";
    return out;
}

} // namespace

const TraceValue* TraceRecord::find(std::string_view key) const {
    // The setters don't check for repeated keys; the first match wins here, while toJson() writes
    // both.
    for (const auto& [k, v] : fields)
        if (k == key) return &v;
    return nullptr;
}

std::string TraceRecord::get(std::string_view key) const {
    const TraceValue* v = find(key);
    return v ? valueText(*v) : std::string();
}

std::string TraceRecord::toJson() const {
    std::string out = "{\"t\":";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", t);
    out += buf;
    out += ",\"kind\":";
    appendEscaped(out, kind);
    for (const auto& [k, v] : fields) {
        out += ',';
        appendEscaped(out, k);
        out += ':';
        if (auto* s = std::get_if<std::string>(&v))
            appendEscaped(out, *s);
        else
            out += valueText(v);
    }
    out += '}';
    return out;
}

void StreamTraceSink::write(const TraceRecord& record) {
    out_ << record.toJson() << '\n';
    out_.flush();
}

Trace::Line::Line(std::string_view kind) {
    if (state().sinks.empty()) return;
    record_ = std::make_unique<TraceRecord>();
    record_->t = state().time;
    record_->kind = kind;
}

Trace::Line::~Line() {
    if (!record_) return;
    // Copy the list: a sink may detach itself while writing.
    auto sinks = state().sinks;
    // Walks the copy, so a sink detached by an earlier one during this loop still gets this line
    // and must stay alive until the loop ends.
    for (TraceSink* sink : sinks)
        sink->write(*record_);
}

Trace::Line& Trace::Line::str(std::string_view key, std::string_view value) {
    if (record_) record_->fields.emplace_back(std::string(key), std::string(value));
    return *this;
}

Trace::Line& Trace::Line::num(std::string_view key, double value) {
    if (record_) record_->fields.emplace_back(std::string(key), value);
    return *this;
}

Trace::Line& Trace::Line::integer(std::string_view key, std::int64_t value) {
    if (record_) record_->fields.emplace_back(std::string(key), value);
    return *this;
}

Trace::Line& Trace::Line::boolean(std::string_view key, bool value) {
    if (record_) record_->fields.emplace_back(std::string(key), value);
    return *this;
}

Trace::Line Trace::line(std::string_view kind) {
    // Line can't be moved; the result is constructed directly in the caller, so its destructor
    // runs once.
    return Line(kind);
}
bool Trace::enabled() {
    return !state().sinks.empty();
}

void Trace::attach(TraceSink* sink) {
    auto& sinks = state().sinks;
    // Null and already attached sinks are ignored, so no sink receives a line twice.
    if (sink && std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) sinks.push_back(sink);
}

void Trace::detach(TraceSink* sink) {
    std::erase(state().sinks, sink);
}
void Trace::detachAll() {
    state().sinks.clear();
}
void Trace::setTime(double seconds) {
    state().time = seconds;
}
double Trace::time() {
    return state().time;
}

} // namespace engine
