/*
 * Checks how calls from many threads are brought onto the one that delivers frames. A Scope marks
 * its thread as the engine thread and runs what has been queued. run() executes at once on that
 * thread, or on the caller's thread while no frame has come yet, and otherwise queues the call for
 * the next Scope. The fixture records which calls ran and on which thread, and a trace sink
 * catches the notes about queued, dropped and throwing calls. The tests open an empty Scope to
 * stand for a frame.
 */
#include "platform/jni/EngineThread.h"

#include "engine/base/Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using salon::jni::EngineThread;

class EngineThreadTest : public ::testing::Test {
protected:
    // The EngineThread is shared by the whole process, so it is reset before each test to forget
    // the engine thread of the one before. The sink is attached after that, so it starts with the
    // test itself.
    void SetUp() override {
        EngineThread::instance().reset();
        engine::Trace::attach(&sink_);
    }
    // The sink is a member of the fixture and must be detached before the fixture is destroyed, as
    // Trace works with its address.
    void TearDown() override {
        engine::Trace::detach(&sink_);
        EngineThread::instance().reset();
    }

    // Runs `body` on a thread of its own and waits for it.
    static void onOtherThread(const std::function<void()>& body) { std::thread(body).join(); }

    // Queues a call that records its name and the thread it ran on.
    void post(const char* name) {
        // The lambda keeps the bare pointer, not a copy of the text. That holds because callers
        // pass string literals, which outlive any queued call.
        EngineThread::instance().run(name, [this, name] {
            ran_.push_back({name, std::this_thread::get_id()});
        });
    }

    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& [name, thread] : ran_)
            out.push_back(name);
        return out;
    }

    // Copies the trace records of one kind, in the order they were written.
    [[nodiscard]] std::vector<engine::TraceRecord> lines(std::string_view kind) const {
        std::vector<engine::TraceRecord> out;
        for (const engine::TraceRecord& r : sink_.records)
            if (r.kind == kind) out.push_back(r);
        return out;
    }

    // Has no lock of its own: onOtherThread joins before it returns, so two threads never touch
    // this at the same time.
    std::vector<std::pair<std::string, std::thread::id>> ran_;
    engine::MemoryTraceSink sink_;
};

TEST_F(EngineThreadTest, BeforeAnyFrameCallsRunAtOnceOnTheirOwnThread) {
    std::thread::id other;
    onOtherThread([&] {
        other = std::this_thread::get_id();
        post("soundOn");
    });
    post("soundOff");
    ASSERT_EQ(names(), (std::vector<std::string>{"soundOn", "soundOff"}));
    // With no engine thread known, the call stayed on the thread that made it instead of waiting
    // for a frame.
    EXPECT_EQ(ran_[0].second, other);
    EXPECT_TRUE(lines("jni.thread").empty());
}

TEST_F(EngineThreadTest, CallsFromAnotherThreadWaitForTheNextFrameAndKeepTheirOrder) {
    EngineThread& engine = EngineThread::instance();
    { const EngineThread::Scope frame(engine); }
    post("nativeTouchesBegin");
    EXPECT_EQ(names(), (std::vector<std::string>{"nativeTouchesBegin"}))
        << "the engine thread's own call runs at once";

    onOtherThread([&] {
        EXPECT_FALSE(engine.onEngineThread());
        for (const char* name : {"nativeOnPause", "nativeOnResume", "admobAdReceive", "nativeKeyEvent"})
            post(name);
    });
    EXPECT_EQ(ran_.size(), 1u) << "nothing from the other thread runs before the frame";
    { const EngineThread::Scope frame(engine); }
    EXPECT_EQ(names(), (std::vector<std::string>{"nativeTouchesBegin", "nativeOnPause", "nativeOnResume",
                                                 "admobAdReceive", "nativeKeyEvent"}));
    // Queued calls must run on the thread that opened the Scope, not on the one that posted them.
    for (const auto& [name, thread] : ran_)
        EXPECT_EQ(thread, std::this_thread::get_id()) << name;

    // More calls from elsewhere, more frames: the note stays the first one.
    onOtherThread([&] { post("soundOff"); });
    { const EngineThread::Scope frame(engine); }
    { const EngineThread::Scope frame(engine); }
    EXPECT_EQ(ran_.back().first, "soundOff");
    // Five calls were queued over two rounds, yet only the first, nativeOnPause, is noted.
    const auto notes = lines("jni.thread");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].get("method"), "nativeOnPause");
}

TEST_F(EngineThreadTest, ANewThreadDeliveringFramesBecomesTheEngineThread) {
    EngineThread& engine = EngineThread::instance();
    { const EngineThread::Scope frame(engine); }
    std::thread::id glThread;
    onOtherThread([&] {
        glThread = std::this_thread::get_id();
        const EngineThread::Scope frame(engine);
        post("nativeTouchesEnd"); // its own call: at once
    });
    post("nativeOnPause"); // the old engine thread is now another thread
    ASSERT_EQ(names(), (std::vector<std::string>{"nativeTouchesEnd"}));
    // A third thread now delivers the frame and becomes the engine thread in its turn, so it runs
    // the waiting call.
    onOtherThread([&] { const EngineThread::Scope frame(engine); });
    ASSERT_EQ(names(), (std::vector<std::string>{"nativeTouchesEnd", "nativeOnPause"}));
    EXPECT_EQ(ran_[0].second, glThread);
    // Compared with this live thread, not with glThread: the id of a finished thread may be used
    // again.
    EXPECT_NE(ran_[1].second, std::this_thread::get_id());
}

TEST_F(EngineThreadTest, AFloodFromAnotherThreadIsCutAtTheCapAndCounted) {
    EngineThread& engine = EngineThread::instance();
    { const EngineThread::Scope frame(engine); }
    int ran = 0;
    onOtherThread([&] {
        // Seven calls more than the queue holds. The plain int is enough, since the calls run
        // later on this thread, after the join.
        for (std::size_t i = 0; i < EngineThread::kMostQueued + 7; ++i)
            engine.run("nativeTouchesMove", [&] { ++ran; });
    });
    { const EngineThread::Scope frame(engine); }
    EXPECT_EQ(ran, static_cast<int>(EngineThread::kMostQueued));
    const auto skips = lines("jni.skip");
    ASSERT_EQ(skips.size(), 1u);
    // rfind with position 0 tests for a prefix: the reason must begin with the number of dropped
    // calls. All seven share one record.
    EXPECT_EQ(skips[0].get("reason").rfind("7 calls", 0), 0u) << skips[0].get("reason");
    // The queue is open again after the frame.
    onOtherThread([&] { engine.run("nativeTouchesMove", [&] { ++ran; }); });
    { const EngineThread::Scope frame(engine); }
    EXPECT_EQ(ran, static_cast<int>(EngineThread::kMostQueued) + 1);
}

TEST_F(EngineThreadTest, AThrowingCallIsNotedAndTheOthersStillRun) {
    EngineThread& engine = EngineThread::instance();
    { const EngineThread::Scope frame(engine); }
    onOtherThread([&] {
        post("soundOn");
        // Placed between two good calls, so the test shows both that the earlier one ran and that
        // the later one was not lost.
        engine.run("rewardAdShowDone", [] { throw std::runtime_error("boom"); });
        post("soundOff");
    });
    { const EngineThread::Scope frame(engine); }
    EXPECT_EQ(names(), (std::vector<std::string>{"soundOn", "soundOff"}));
    const auto skips = lines("jni.skip");
    ASSERT_EQ(skips.size(), 1u);
    EXPECT_EQ(skips[0].get("method"), "rewardAdShowDone");
}

} // namespace
