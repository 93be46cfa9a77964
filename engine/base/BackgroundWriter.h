// Files written on one worker thread: the caller hands over the path and the
// work that makes the bytes (encoding a picture), and goes on at once. Each
// file replaces the earlier one atomically, so a reader sees the old picture
// or the new one, never half of one; a failed write leaves the old file whole.
// Writes run in the order they were queued, so the last write of a path wins.
//
// One write is under way at a time: a caller that takes pictures faster than
// they are written waits for room (before reading its pixels, with
// waitForRoom()), so one picture is held in memory however many are taken.
//
// Inline (the build's choice without threads, or asked for) runs each write
// on the caller's thread inside write(), with the same outcome and tickets.
#pragma once

#include "engine/base/Threading.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class FileSystem;

class BackgroundWriter {
public:
    static constexpr std::size_t kMaxUnfinished = 1;

    // Makes the file's bytes, on the worker; nullopt (with a reason) when it
    // cannot.
    using Produce = std::function<std::optional<std::vector<std::uint8_t>>(std::string* error)>;

    // One queued write; shared between the writer and whoever waits for it.
    class Ticket {
    public:
        [[nodiscard]] const std::string& path() const { return path_; }
        [[nodiscard]] bool done() const;
        // Blocks until the write is finished; true when the file was written.
        bool wait();
        // Once done: whether the file was written.
        [[nodiscard]] bool succeeded() const;
        // Why it failed ("" while pending or after success).
        [[nodiscard]] std::string error() const;

    private:
        friend class BackgroundWriter;
        std::string path_;
        mutable std::mutex mutex_;
        std::condition_variable finished_;
        bool done_ = false;
        bool ok_ = false;
        std::string error_;
    };

    explicit BackgroundWriter(Threading threading = kBuildThreading) : threading_(threading) {}
    // Finishes every queued write first.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Blocks until a write can be queued without waiting.
    void waitForRoom();
    // How a finished file is put in place: fsynced (it survives a power
    // loss), or only atomically (it survives a kill of the process).
    enum class Durability { powerLoss, kill };

    // Queues a write of `path` through `fs` (waiting for room first).
    std::shared_ptr<Ticket> write(std::string path, std::shared_ptr<FileSystem> fs, Produce produce,
                                  Durability durability = Durability::powerLoss);

    // Whether a write of `path` is queued or running (cheap when none is).
    [[nodiscard]] bool pending(const std::string& path) const;
    // Blocks until no write of `path` is queued or running.
    void waitFor(const std::string& path);
    // Blocks until every queued write is finished.
    void waitForAll();

private:
    struct Job {
        std::shared_ptr<Ticket> ticket;
        std::shared_ptr<FileSystem> fs;
        Produce produce;
        Durability durability = Durability::powerLoss;
    };
    void run();
    // Makes and writes one job's file, then tells its ticket and the waiters.
    void perform(Job job);
    static void finish(Ticket& ticket, bool ok, std::string error);

    const Threading threading_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::vector<std::string> running_; // the path being written (0 or 1 entries)
    std::size_t unfinished_ = 0;       // queued + running
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace engine
