// Whether work meant for a worker thread gets one. A build without thread
// support (the web without pthreads) runs that work inline, on the caller's
// thread, at the moment it is handed over; the guarantees stay the same.
#pragma once

namespace engine {

enum class Threading { Worker, Inline };

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr Threading kBuildThreading = Threading::Inline;
#else
inline constexpr Threading kBuildThreading = Threading::Worker;
#endif

} // namespace engine
