// Whether work meant for a worker thread gets one. A build without thread
// support (the web without pthreads) runs that work inline, on the caller's
// thread, at the moment it is handed over; the guarantees stay the same.
#pragma once

#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace engine {

enum class Threading { Worker, Inline };

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr Threading kBuildThreading = Threading::Inline;
#else
inline constexpr Threading kBuildThreading = Threading::Worker;
#endif

// How many cores this process may run on (its CPU affinity, where the
// system tells it), at least one.
inline int usableCores() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

// Runs work(0) .. work(count - 1) at once, work(0) on the caller's thread
// and each other on a thread of its own, and returns when all are done. In
// order, on the caller's thread, where the build has no threads or a
// thread cannot be had.
template <class Work> void eachAtOnce(int count, Work&& work) {
    if constexpr (kBuildThreading == Threading::Inline) {
        for (int i = 0; i < count; ++i)
            work(i);
    } else {
        std::vector<std::thread> helpers;
        helpers.reserve(static_cast<std::size_t>(count > 1 ? count - 1 : 0));
        for (int i = 1; i < count; ++i) {
            try {
                helpers.emplace_back([&work, i] { work(i); });
            } catch (const std::system_error&) {
                work(i);
            }
        }
        if (count > 0) work(0);
        for (std::thread& t : helpers)
            t.join();
    }
}

// Runs `first` on the caller's thread and `second` on one of its own, and
// returns when both are done: one piece of work split in two.
template <class First, class Second> void bothAtOnce(First&& first, Second&& second) {
    eachAtOnce(2, [&](int i) { i == 0 ? first() : second(); });
}

} // namespace engine
