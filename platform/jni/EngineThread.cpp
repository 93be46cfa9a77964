/*
 * Decides, for each native call, whether it runs now or waits in a queue. The first Scope names
 * its thread the owner; from then on run() executes calls made on that thread and queues the
 * others, and each new Scope drains the queue before its frame goes on. The engine mutex covers
 * running calls, the queue mutex only the list and the drop count.
 */
#include "platform/jni/EngineThread.h"

#include <string>
#include <utility>

#include "engine/base/Trace.h"
#include "platform/jni/Guarded.h"

namespace salon::jni {

EngineThread& EngineThread::instance() {
    static EngineThread thread;
    return thread;
}

// The lock comes first, so a call still running on another thread from before there was an owner
// finishes before ownership changes.
EngineThread::Scope::Scope(EngineThread& owner) : lock_(owner.engine_) {
    owner.owner_.store(std::this_thread::get_id());
    owner.runQueued();
}

bool EngineThread::onEngineThread() const {
    const std::thread::id owner = owner_.load();
    return owner == std::thread::id{} || owner == std::this_thread::get_id();
}

bool EngineThread::runHere(const char* method, const std::function<void()>& call) {
    const std::thread::id self = std::this_thread::get_id();
    if (owner_.load() == self) {
        // The mutex is recursive because the owner may already hold it through a Scope, when
        // engine code calls the host and the host calls a native back.
        std::lock_guard lock(engine_);
        guarded(method, call);
        return true;
    }
    if (owner_.load() == std::thread::id{}) {
        std::unique_lock lock(engine_);
        // A surface may have been delivered on another thread meanwhile.
        if (owner_.load() == std::thread::id{}) {
            guarded(method, call);
            return true;
        }
    }
    return false;
}

void EngineThread::run(const char* method, std::function<void()> call) {
    // A false result means the call was neither run nor moved from, so it can still be queued.
    if (runHere(method, call)) return;
    // Nothing may be traced here: the trace belongs to the engine thread.
    try {
        std::lock_guard lock(queueMutex_);
        if (queue_.size() >= kMostQueued) {
            ++dropped_;
            return;
        }
        queue_.push_back({method, std::move(call)});
    } catch (...) {
    }
}

void EngineThread::runQueued() {
    std::vector<Queued> calls;
    std::size_t dropped = 0;
    {
        std::lock_guard lock(queueMutex_);
        // Swapped out so that the queue mutex is free while the calls run; what other threads add
        // meanwhile waits for the next Scope.
        calls.swap(queue_);
        std::swap(dropped, dropped_);
    }
    if (!calls.empty() && !noted_) {
        noted_ = true;
        guarded("jni.thread", [&] {
            engine::Trace::line("jni.thread")
                .str("method", calls.front().method)
                .str("text",
                     "a native call came from a thread other than the engine's; it and any like it run "
                     "on the engine thread at the start of its next frame");
        });
    }
    if (dropped > 0)
        guarded("jni.thread", [&] {
            engine::Trace::line("jni.skip")
                .str("method", "queue")
                .str("reason",
                     std::to_string(dropped) + " calls from other threads dropped: too many waiting");
        });
    for (Queued& queued : calls)
        guarded(queued.method, queued.call);
}

void EngineThread::reset() {
    // Engine mutex first, then queue mutex, the same order as a Scope draining the queue; the
    // reverse could deadlock.
    std::lock_guard engine(engine_);
    std::lock_guard lock(queueMutex_);
    owner_.store(std::thread::id{});
    queue_.clear();
    dropped_ = 0;
    noted_ = false;
}

} // namespace salon::jni
