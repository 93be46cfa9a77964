// Which thread runs the engine, and the queue of native calls that arrive on
// any other.
//
// The engine has one thread: the host's GL thread, which delivers surfaces
// and frames (nativeInit, nativeRender) and so becomes the engine thread. A
// native call made on it runs at once. A host may call lifecycle, touch, key,
// ad or SDK natives from its UI thread instead; such a call is queued and
// runs on the engine thread at the start of its next frame, in the order the
// calls arrived, and the first one is noted once in the trace ("jni.thread").
// Before any thread has delivered a surface or a frame the game has no frame
// loop yet, and calls run at once on whichever thread makes them, one at a
// time.
//
// Arguments that live in the calling thread's JNI environment (strings,
// arrays) must be converted before a call is handed over.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace salon::jni {

class EngineThread {
public:
    // At most this many calls wait for a frame; more are dropped (and
    // counted in the trace at the next frame).
    static constexpr std::size_t kMostQueued = 10000;

    [[nodiscard]] static EngineThread& instance();

    // Held while the engine thread delivers a surface or a frame: the
    // calling thread is the engine thread from now on, and what was queued
    // for it has run when the scope is made.
    class Scope {
    public:
        explicit Scope(EngineThread& owner);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::unique_lock<std::recursive_mutex> lock_;
    };

    // Runs `call` (guarded: no exception leaves it) at once when made on the
    // engine thread or before there is one; else queues it for the next frame.
    void run(const char* method, std::function<void()> call);
    // The same when `call` may run at once: true when it ran, false (and
    // nothing run) when it would have had to wait for a frame.
    bool runHere(const char* method, const std::function<void()>& call);

    // Whether the calling thread may touch the engine now.
    [[nodiscard]] bool onEngineThread() const;

    // Back to no engine thread and an empty queue (tests).
    void reset();

private:
    struct Queued {
        const char* method;
        std::function<void()> call;
    };

    void runQueued();

    std::atomic<std::thread::id> owner_{};
    // Held by whichever thread runs engine code: the engine thread while it
    // delivers a surface, a frame or a call, or a caller before there is an
    // engine thread. Calls from other threads never wait for it.
    std::recursive_mutex engine_;
    std::mutex queueMutex_;
    std::vector<Queued> queue_;
    std::size_t dropped_ = 0;
    bool noted_ = false; // read and written by the engine thread only
};

} // namespace salon::jni
