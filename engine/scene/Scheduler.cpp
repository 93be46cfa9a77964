/*
 * Steps per-frame callbacks and timers while letting those callbacks change the schedule. Entries
 * live on the heap behind unique_ptr, and unscheduling only flags them as removed; compact()
 * erases them once no step is running, so the walk in update() does not meet a freed or shifted
 * entry. New updates wait in pendingUpdates_ during a step, since updates_ is kept sorted, whereas
 * new timers go straight to the end of timers_. Targets are plain addresses that are compared, not
 * dereferenced.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace engine {

struct Scheduler::Update {
    const void* target;
    int priority;
    std::uint64_t order;
    bool paused;
    bool removed = false;
    Callback callback;
};

struct Scheduler::Timer {
    const void* target;
    std::string key;
    Callback callback;
    double interval;
    double delay;
    unsigned repeat;
    unsigned fired = 0;
    // With a positive interval, a firing subtracts its period and leaves the remainder here for
    // the next one.
    double elapsed = 0;
    bool useDelay;
    bool paused;
    bool removed = false;
};

namespace {
// Upper bound on firings of one timer in one frame, so that a tiny interval
// and a huge frame cannot hang the loop.
constexpr int kMaxFiringsPerFrame = 10000;
} // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

bool Scheduler::updateBefore(const std::unique_ptr<Update>& a, const std::unique_ptr<Update>& b) {
    return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
}

// Flagged entries are skipped, so a target unscheduled during a step counts as absent at once and
// can be scheduled again.
Scheduler::Update* Scheduler::findUpdate(const void* target) const {
    for (const auto* list : {&updates_, &pendingUpdates_})
        for (const auto& u : *list)
            if (u->target == target && !u->removed) return u.get();
    return nullptr;
}

Scheduler::Timer* Scheduler::findTimer(const std::string& key, const void* target) const {
    for (const auto& t : timers_)
        if (t->target == target && !t->removed && t->key == key) return t.get();
    return nullptr;
}

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Callback callback) {
    unscheduleUpdate(target);
    auto entry = std::make_unique<Update>(
        Update{target, priority, nextUpdateOrder_++, paused, false, std::move(callback)});
    if (stepping_) {
        // Sorted insertion would shift the entries being walked; merge after the step.
        pendingUpdates_.push_back(std::move(entry));
        return;
    }
    auto at = std::upper_bound(updates_.begin(), updates_.end(), entry, updateBefore);
    updates_.insert(at, std::move(entry));
}

void Scheduler::unscheduleUpdate(const void* target) {
    if (Update* u = findUpdate(target)) {
        u->removed = true;
        needsCompact_ = true;
        if (!stepping_) compact();
    }
}

void Scheduler::schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    // An existing timer is changed in place: elapsed and paused stay as they are, so the paused
    // argument matters only for a new timer, while fired restarts from 0.
    if (Timer* t = findTimer(key, target)) {
        t->callback = std::move(callback);
        t->interval = exactSeconds(interval);
        t->repeat = repeat;
        t->delay = exactSeconds(delay);
        t->useDelay = delay > 0;
        t->fired = 0;
        return;
    }
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->callback = std::move(callback);
    t->interval = exactSeconds(interval);
    t->delay = exactSeconds(delay);
    t->repeat = repeat;
    t->useDelay = delay > 0;
    t->paused = paused;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (Timer* t = findTimer(key, target)) {
        t->removed = true;
        needsCompact_ = true;
        if (!stepping_) compact();
    }
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    bool any = false;
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list)
            if (u->target == target && !u->removed) u->removed = any = true;
    for (auto& t : timers_)
        if (t->target == target && !t->removed) t->removed = any = true;
    if (!any) return;
    needsCompact_ = true;
    if (!stepping_) compact();
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list)
            u->removed = true;
    for (auto& t : timers_)
        t->removed = true;
    needsCompact_ = true;
    if (!stepping_) compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(key, target) != nullptr;
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return findUpdate(target) != nullptr;
}

// Flags only entries that exist now. update() checks the flag just before running an entry, so
// pausing during a step also stops entries later in the same frame.
void Scheduler::pauseTarget(const void* target) {
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list)
            if (u->target == target) u->paused = true;
    for (auto& t : timers_)
        if (t->target == target) t->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list)
            if (u->target == target) u->paused = false;
    for (auto& t : timers_)
        if (t->target == target) t->paused = false;
}

// One live entry that is not paused makes the answer false, and so does a target with no entries.
bool Scheduler::isTargetPaused(const void* target) const {
    bool found = false;
    for (const auto* list : {&updates_, &pendingUpdates_})
        for (const auto& u : *list)
            if (u->target == target && !u->removed) {
                if (!u->paused) return false;
                found = true;
            }
    for (const auto& t : timers_)
        if (t->target == target && !t->removed) {
            if (!t->paused) return false;
            found = true;
        }
    return found;
}

void Scheduler::update(double dt) {
    // A callback may call update() again; only the outermost call clears stepping_ and compacts,
    // so the loops further out keep valid indices.
    bool outer = !stepping_;
    stepping_ = true;

    // Walk by index and re-read: callbacks may append entries (not run until
    // the next frame) or mark entries removed.
    for (std::size_t i = 0, n = updates_.size(); i < n; ++i) {
        Update* u = updates_[i].get();
        if (u->removed || u->paused) continue;
        // The callback may unschedule or replace its own update: the entry is merely flagged, so
        // the function being run stays alive until compact().
        u->callback(static_cast<float>(dt));
    }

    // n is fixed before the loop, so timers appended by callbacks wait. The Timer pointer survives
    // growth of the vector because the object itself does not move.
    for (std::size_t i = 0, n = timers_.size(); i < n; ++i) {
        Timer* t = timers_[i].get();
        if (t->removed || t->paused) continue;
        t->elapsed += dt;

        // Returns false once the timer is finished or was unscheduled.
        auto fire = [this, t](double since) {
            ++t->fired;
            // repeat counts the firings after the first: with repeat 2, the third firing makes
            // fired 3 > 2 and ends the timer. The flag is set before the callback runs, so
            // scheduling the same key from there adds a new timer.
            if (t->repeat != kRepeatForever && t->fired > t->repeat) {
                t->removed = true;
                needsCompact_ = true;
            }
            // Copy: the callback may reschedule its own key and so replace itself.
            Callback callback = t->callback;
            callback(static_cast<float>(since));
            return !t->removed && !t->paused;
        };

        if (t->useDelay) {
            // With delay 1 and frames of 0.4 s, the third frame brings elapsed to 1.2; the
            // callback gets 1, and the 0.2 left over counts towards a positive interval.
            if (t->elapsed + kTimeEpsilon < t->delay) continue;
            t->elapsed -= t->delay;
            t->useDelay = false;
            if (!fire(t->delay)) continue;
            if (t->interval <= 0) {
                t->elapsed = 0;
                continue;
            }
        }
        if (t->interval <= 0) {
            double since = t->elapsed;
            t->elapsed = 0;
            fire(since);
            continue;
        }
        // Catches up after a long frame: with interval 0.1 and elapsed 0.25 it fires twice and
        // keeps about 0.05. The slack admits a sum that rounding left just short of the due time.
        for (int guard = 0; t->elapsed + kTimeEpsilon >= t->interval; ++guard) {
            if (guard == kMaxFiringsPerFrame) {
                t->elapsed = 0;
                break;
            }
            t->elapsed -= t->interval;
            if (!fire(t->interval)) break;
        }
    }

    if (outer) {
        stepping_ = false;
        compact();
    }
}

void Scheduler::compact() {
    // Pending updates are merged first, so those already flagged are dropped by the split below.
    // stable_partition preserves order, which keeps updates_ sorted for upper_bound.
    if (!pendingUpdates_.empty()) {
        for (auto& u : pendingUpdates_) {
            auto at = std::upper_bound(updates_.begin(), updates_.end(), u, updateBefore);
            updates_.insert(at, std::move(u));
        }
        pendingUpdates_.clear();
    }
    if (!needsCompact_) return;
    // Cleared before the dead callbacks are destroyed at the end of the function, so that a
    // destructor which unschedules something can set it and compact again.
    needsCompact_ = false;
    // Move the dead entries out first: destroying their callbacks may run
    // destructors that call back into the scheduler.
    std::vector<std::unique_ptr<Update>> deadUpdates;
    std::vector<std::unique_ptr<Timer>> deadTimers;
    auto split = [](auto& list, auto& dead) {
        auto keep =
            std::stable_partition(list.begin(), list.end(), [](const auto& e) { return !e->removed; });
        std::move(keep, list.end(), std::back_inserter(dead));
        list.erase(keep, list.end());
    };
    split(updates_, deadUpdates);
    split(timers_, deadTimers);
}

std::size_t Scheduler::entryCount() const {
    std::size_t n = 0;
    for (const auto* list : {&updates_, &pendingUpdates_})
        for (const auto& u : *list)
            n += !u->removed;
    for (const auto& t : timers_)
        n += !t->removed;
    return n;
}

} // namespace engine
