/*
 * Holds the process-wide clock and converts between epoch seconds and calendar dates. Both clocks
 * supply milliseconds, from which whole seconds are derived; the system clock then asks the
 * platform for local time, while the fixed one adds its offset and does the calendar arithmetic
 * here. Divisions round down, so times before 1970 work too.
 */
#include "engine/base/Clock.h"

#include <chrono>
#include <ctime>

namespace engine {

namespace {
std::unique_ptr<Clock>& slot() {
    static std::unique_ptr<Clock> clock;
    return clock;
}
} // namespace

std::int64_t Clock::secondsSinceEpoch() const {
    std::int64_t ms = millisecondsSinceEpoch();
    // Plain division would round towards zero; this way -1 ms belongs to second -1, not 0.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

Clock& Clock::instance() {
    auto& c = slot();
    // Also reached after setInstance(nullptr). Replacing the clock destroys the old one, so a
    // reference from here must not be kept across setInstance().
    if (!c) c = FixedClock::atLocal({2026, 12, 22, 12, 0, 0});
    return *c;
}

void Clock::setInstance(std::unique_ptr<Clock> clock) {
    slot() = std::move(clock);
}

std::int64_t SystemClock::millisecondsSinceEpoch() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

LocalDate SystemClock::localDate() const {
    std::time_t now = static_cast<std::time_t>(secondsSinceEpoch());
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::int64_t daysFromCivil(int year, int month, int day) {
    // Howard Hinnant's days_from_civil.
    std::int64_t y = year - (month <= 2 ? 1 : 0);
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    // Years are counted from March, which puts the leap day last and lets one formula give the
    // month starts: 1 March is day 0, 1 January day 306.
    std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

LocalDate civilFromSeconds(std::int64_t s) {
    // Second -1 gives day -1 and remainder 86399, that is 1969-12-31 23:59:59.
    std::int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    std::int64_t rem = s - days * 86400;
    std::int64_t z = days + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    std::int64_t m = mp + (mp < 10 ? 3 : -9);
    LocalDate out;
    out.year = static_cast<int>(y + (m <= 2 ? 1 : 0));
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(d);
    out.hour = static_cast<int>(rem / 3600);
    out.minute = static_cast<int>(rem / 60 % 60);
    out.second = static_cast<int>(rem % 60);
    return out;
}

std::unique_ptr<FixedClock> FixedClock::atLocal(const LocalDate& l, int utcOffsetSeconds) {
    std::int64_t s = daysFromCivil(l.year, l.month, l.day) * 86400 + l.hour * 3600 + l.minute * 60 + l.second;
    // The offset is taken off here and added back in localDate(): 12:00 at +3600 is stored as
    // 11:00 UTC.
    return std::make_unique<FixedClock>((s - utcOffsetSeconds) * 1000, utcOffsetSeconds);
}

LocalDate FixedClock::localDate() const {
    return civilFromSeconds(secondsSinceEpoch() + offset_);
}

} // namespace engine
