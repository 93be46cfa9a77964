// Whether work meant for a worker thread gets one. A build without thread
// support (the web without pthreads) runs that work inline, on the caller's
// thread, at the moment it is handed over; the guarantees stay the same.
#pragma once

#include <system_error>
#include <thread>

namespace engine {

enum class Threading { Worker, Inline };

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr Threading kBuildThreading = Threading::Inline;
#else
inline constexpr Threading kBuildThreading = Threading::Worker;
#endif

// Runs `first` on a thread of its own and `second` on the caller's, and
// returns when both are done: one piece of work split in two. One after the
// other where the build has no threads or none can be had.
template <class First, class Second> void bothAtOnce(First&& first, Second&& second) {
    if constexpr (kBuildThreading == Threading::Inline) {
        first();
        second();
    } else {
        std::thread helper;
        try {
            helper = std::thread([&] { first(); });
        } catch (const std::system_error&) {
            first();
        }
        second();
        if (helper.joinable()) helper.join();
    }
}

} // namespace engine
