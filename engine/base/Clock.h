// The wall clock, injected: runners install the system clock, tests and
// scripts a fixed one that they move by hand. Nothing under engine/ reads the
// real time any other way.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

struct LocalDate {
    int year = 1970, month = 1, day = 1; // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual std::int64_t millisecondsSinceEpoch() const = 0;
    [[nodiscard]] std::int64_t secondsSinceEpoch() const;
    // The local calendar date and time of now.
    [[nodiscard]] virtual LocalDate localDate() const = 0;

    // The process-wide clock; a FixedClock at 2026-12-22 12:00:00 until set.
    [[nodiscard]] static Clock& instance();
    static void setInstance(std::unique_ptr<Clock> clock);
};

// The machine's clock and time zone.
class SystemClock final : public Clock {
public:
    std::int64_t millisecondsSinceEpoch() const override;
    LocalDate localDate() const override;
};

// A clock that moves only when told to. Its local time is UTC shifted by a
// fixed offset, so tests do not depend on the machine's time zone.
class FixedClock final : public Clock {
public:
    explicit FixedClock(std::int64_t msSinceEpoch = 0, int utcOffsetSeconds = 0)
        : ms_(msSinceEpoch), offset_(utcOffsetSeconds) {}
    // A clock whose local time reads the given calendar date and time.
    static std::unique_ptr<FixedClock> atLocal(const LocalDate& local, int utcOffsetSeconds = 0);

    std::int64_t millisecondsSinceEpoch() const override { return ms_; }
    LocalDate localDate() const override;
    void setMilliseconds(std::int64_t ms) { ms_ = ms; }
    void advanceMilliseconds(std::int64_t ms) { ms_ += ms; }
    void advanceSeconds(double s) { ms_ += static_cast<std::int64_t>(s * 1000.0 + (s >= 0 ? 0.5 : -0.5)); }

private:
    std::int64_t ms_;
    int offset_;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
[[nodiscard]] std::int64_t daysFromCivil(int year, int month, int day);
[[nodiscard]] LocalDate civilFromSeconds(std::int64_t secondsSinceEpoch);

} // namespace engine
