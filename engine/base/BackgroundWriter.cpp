/*
 * Writes files on one worker thread, or on the caller's thread in Inline mode, and reports each
 * result through a Ticket. write() queues a job, run() takes jobs in order, and perform() produces
 * the bytes, replaces the file and completes the ticket. mutex_ guards the queue, the running
 * paths and the count of unfinished jobs, while each ticket has its own lock for its result.
 * Waiters on changed_ recheck their condition whenever that state moves.
 */
#include "engine/base/BackgroundWriter.h"

#include "engine/store/FileSystem.h"

#include <algorithm>
#include <string_view>

namespace engine {

bool BackgroundWriter::Ticket::done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

bool BackgroundWriter::Ticket::wait() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return done_; });
    return ok_;
}

bool BackgroundWriter::Ticket::succeeded() const {
    std::lock_guard lock(mutex_);
    return done_ && ok_;
}

std::string BackgroundWriter::Ticket::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void BackgroundWriter::finish(Ticket& ticket, bool ok, std::string error) {
    {
        std::lock_guard lock(ticket.mutex_);
        ticket.done_ = true;
        ticket.ok_ = ok;
        ticket.error_ = std::move(error);
    }
    ticket.finished_.notify_all();
}

BackgroundWriter::~BackgroundWriter() {
    {
        std::unique_lock lock(mutex_);
        // Set under the lock so that the worker cannot miss it between checking its condition and
        // going to sleep. The join then lasts until every queued write is finished.
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::shared_ptr<BackgroundWriter::Ticket> BackgroundWriter::write(std::string path,
                                                                  std::shared_ptr<FileSystem> fs,
                                                                  Produce produce, Durability durability) {
    auto ticket = std::make_shared<Ticket>();
    ticket->path_ = std::move(path);
    std::unique_lock lock(mutex_);
    // Blocks the caller at the limit, which bounds how many jobs are held in memory. The count
    // covers the running job as well as the queued ones.
    changed_.wait(lock, [&] { return unfinished_ < kMaxUnfinished; });
    ++unfinished_;
    if (threading_ == Threading::Inline) {
        running_.push_back(ticket->path());
        // perform() locks mutex_ itself, so holding it here would deadlock. The returned ticket is
        // already done.
        lock.unlock();
        perform({ticket, std::move(fs), std::move(produce), durability});
        return ticket;
    }
    queue_.push_back({ticket, std::move(fs), std::move(produce), durability});
    // The thread starts with the first queued write and waits for the lock held here.
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    lock.unlock();
    changed_.notify_all();
    return ticket;
}

void BackgroundWriter::waitForRoom() {
    std::unique_lock lock(mutex_);
    // Reserves nothing: another thread may take the place first, and write() then waits again.
    changed_.wait(lock, [&] { return unfinished_ < kMaxUnfinished; });
}

bool BackgroundWriter::pending(const std::string& path) const {
    std::lock_guard lock(mutex_);
    if (unfinished_ == 0) return false;
    if (std::find(running_.begin(), running_.end(), path) != running_.end()) return true;
    return std::any_of(queue_.begin(), queue_.end(), [&](const Job& j) { return j.ticket->path() == path; });
}

void BackgroundWriter::waitFor(const std::string& path) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        return std::find(running_.begin(), running_.end(), path) == running_.end() &&
               std::none_of(queue_.begin(), queue_.end(),
                            [&](const Job& j) { return j.ticket->path() == path; });
    });
}

void BackgroundWriter::waitForAll() {
    std::unique_lock lock(mutex_);
    // Must not be called from a produce function: its own job counts as unfinished until it
    // returns, so the wait would never end.
    changed_.wait(lock, [&] { return unfinished_ == 0; });
}

void BackgroundWriter::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // Queued writes are finished even when stopping.
            changed_.wait(lock, [&] { return !queue_.empty() || stopping_; });
            if (queue_.empty()) return;
            // The path moves from the queue to running_ under one lock, so pending() and waitFor()
            // never find it in neither while the job is still to be done.
            job = std::move(queue_.front());
            queue_.pop_front();
            running_.push_back(job.ticket->path());
        }
        changed_.notify_all(); // room in the queue
        perform(std::move(job));
    }
}

void BackgroundWriter::perform(Job job) {
    std::string error;
    bool ok = false;
    if (auto bytes = job.produce(&error)) {
        const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        ok = job.durability == Durability::powerLoss ? job.fs->replaceFileAtomically(job.ticket->path(), data)
                                                     : job.fs->replaceFile(job.ticket->path(), data);
        if (!ok) error = "the file could not be written";
    } else if (error.empty()) {
        error = "the picture could not be encoded";
    }
    // The bytes and the picture they came from go before anyone is told.
    job.produce = nullptr;
    // The ticket completes before the count drops, so just after wait() returns, pending() may
    // still say true for that path.
    finish(*job.ticket, ok, std::move(error));
    {
        std::lock_guard lock(mutex_);
        running_.clear();
        --unfinished_;
    }
    changed_.notify_all();
}

} // namespace engine
