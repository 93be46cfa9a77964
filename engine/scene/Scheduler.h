// Per-frame updates and interval timers, stepped once a frame by the director.
//
// Entries belong to a target (any address; nodes use themselves) and are found
// by (target, key). Time is kept in double precision and the remainder carried
// from one firing to the next, so a 0.6 s timer fires exactly 100 times in 60 s
// of 1/60 s frames. Callbacks may schedule and unschedule anything while the
// scheduler steps: removed entries do not fire again, entries added during a
// step first run in the next frame. The scheduler does not own its targets;
// whoever schedules for a target unschedules it before the target dies.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Seconds given as float (the API's unit) as the double they mean: snapped to
// whole microseconds, so 0.6f counts as 0.6 and 100 periods make 60 s.
[[nodiscard]] inline double exactSeconds(double seconds) {
    return std::round(seconds * 1e6) / 1e6;
}

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = 0xfffffffeu;
    // Slack for comparing accumulated frame time with a due time.
    static constexpr double kTimeEpsilon = 1e-6;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls callback(dt) every frame; lower priority first, ties in the order
    // scheduled. One update per target: scheduling again replaces it.
    void scheduleUpdate(const void* target, int priority, bool paused, Callback callback);
    void unscheduleUpdate(const void* target);

    // Fires every interval seconds (interval <= 0: every frame), the first
    // time after delay when delay > 0 (else after interval), repeat + 1 times
    // in all, or until unscheduled with kRepeatForever. The argument is the
    // time since the previous firing. Scheduling an existing (target, key)
    // replaces its callback and timing and keeps its accumulated time.
    void schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void unschedule(const std::string& key, const void* target);
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();
    [[nodiscard]] bool isScheduled(const std::string& key, const void* target) const;
    [[nodiscard]] bool isUpdateScheduled(const void* target) const;

    // A paused target's entries keep their time and do not fire. Targets
    // scheduled later as paused stay paused until resumed.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    [[nodiscard]] bool isTargetPaused(const void* target) const;

    // Runs the frame: every update, then every due timer.
    void update(double dt);

    // Entries alive (updates and timers), for tests.
    [[nodiscard]] std::size_t entryCount() const;

private:
    struct Update;
    struct Timer;

    static bool updateBefore(const std::unique_ptr<Update>& a, const std::unique_ptr<Update>& b);
    Timer* findTimer(const std::string& key, const void* target) const;
    Update* findUpdate(const void* target) const;
    void compact();

    std::vector<std::unique_ptr<Update>> updates_;
    std::vector<std::unique_ptr<Update>> pendingUpdates_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::uint64_t nextUpdateOrder_ = 0;
    bool stepping_ = false;
    bool needsCompact_ = false;
};

} // namespace engine
