// The trace: one JSON-lines stream of every observable effect.
//
// Each line carries the game time `t` (seconds) and a `kind`, then its own
// fields, e.g. {"t":1.250,"kind":"sound.effect","file":"Click.mp3"}. Lines are
// built only when a sink is attached; with none, Trace::line() costs a branch.
//
//   engine::Trace::line("scene").str("name", "MainScreen");
//
// The line is emitted when the builder goes out of scope.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

using TraceValue = std::variant<std::string, double, std::int64_t, bool>;

struct TraceRecord {
    double t = 0;
    std::string kind;
    std::vector<std::pair<std::string, TraceValue>> fields;

    // The field's value, or nullptr when the line has no such field.
    [[nodiscard]] const TraceValue* find(std::string_view key) const;
    // The field as text ("" when absent; numbers and booleans as JSON writes them).
    [[nodiscard]] std::string get(std::string_view key) const;
    [[nodiscard]] std::string toJson() const;
};

class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void write(const TraceRecord& record) = 0;
};

// Keeps every record in memory (tests read them back).
class MemoryTraceSink final : public TraceSink {
public:
    void write(const TraceRecord& record) override { records.push_back(record); }
    std::vector<TraceRecord> records;
};

// Writes JSON lines to a stream that it does not own; flushes each line.
class StreamTraceSink final : public TraceSink {
public:
    explicit StreamTraceSink(std::ostream& out) : out_(out) {}
    void write(const TraceRecord& record) override;

private:
    std::ostream& out_;
};

class Trace {
public:
    class Line {
    public:
        Line(Line&&) = delete;
        ~Line();
        Line& str(std::string_view key, std::string_view value);
        Line& num(std::string_view key, double value);
        Line& integer(std::string_view key, std::int64_t value);
        Line& boolean(std::string_view key, bool value);

    private:
        friend class Trace;
        explicit Line(std::string_view kind);
        std::unique_ptr<TraceRecord> record_; // null when no sink is attached
    };

    // Starts a line of the given kind.
    [[nodiscard]] static Line line(std::string_view kind);
    [[nodiscard]] static bool enabled();

    // Attaches a sink (the trace does not own it); several may be attached.
    static void attach(TraceSink* sink);
    static void detach(TraceSink* sink);
    static void detachAll();

    // Game time in seconds, stamped on every line; the director advances it.
    static void setTime(double seconds);
    [[nodiscard]] static double time();
};

} // namespace engine
