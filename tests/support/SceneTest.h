// The scene-test harness: a fresh engine per test with the null renderer, the
// recording audio engine, a temporary writable folder, a fixed clock and seed,
// and the trace kept in memory. Time moves only through advance()/step(), in
// 1/60 s frames; input is given in engine coordinates and delivered in the
// next frame, as the runner's would be.
#pragma once

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Geometry.h"
#include "engine/base/Trace.h"
#include "engine/input/InputEvent.h"
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Scene;
}

namespace engine::test {

class SceneTest : public ::testing::Test {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    // The fixed clock's time at the start of each test: 2026-12-22 12:00:00 UTC.
    static constexpr std::int64_t kStartMilliseconds = 1797940800000;
    static constexpr std::uint64_t kSeed = 1;

protected:
    void SetUp() override;
    void TearDown() override;

    // --- time --------------------------------------------------------------
    // Steps whole frames covering `seconds` (rounded to the nearest frame);
    // the fixed clock moves along.
    void advance(double seconds);
    void step(int frames = 1);

    // --- window ------------------------------------------------------------
    // Frame size defaults to 1080 x 1920 pixels with the design resolution
    // equal to it; tests pick their own.
    void setDesign(float width, float height, ResolutionPolicy policy = ResolutionPolicy::EXACT_FIT);

    // --- input (engine coordinates; each call steps one frame to deliver) ---
    void touchDown(const Vec2& at, int id = 0);
    void touchMove(const Vec2& to, int id = 0);
    void touchUp(const Vec2& at, int id = 0);
    void touchCancel(const Vec2& at, int id = 0);
    // Down, then up one frame later at the same place.
    void tap(const Vec2& at, int id = 0);
    // Down at path.front(), `steps` moves spread evenly along the polyline
    // over `seconds`, then up at path.back().
    void drag(const std::vector<Vec2>& path, double seconds, int steps, int id = 0);
    void pressKey(KeyCode key);
    void pressBack() { pressKey(KeyCode::BACK); }

    // --- what happened -----------------------------------------------------
    [[nodiscard]] const std::vector<TraceRecord>& trace() const { return sink_.records; }
    [[nodiscard]] std::vector<TraceRecord> traceOf(std::string_view kind) const;
    [[nodiscard]] std::size_t countTrace(std::string_view kind) const;
    // The last line of the kind, or null.
    [[nodiscard]] const TraceRecord* lastTrace(std::string_view kind) const;
    // The first line of the kind whose field `key` reads `value`, or null.
    [[nodiscard]] const TraceRecord* findTrace(std::string_view kind, std::string_view key,
                                               std::string_view value) const;
    void clearTrace() { sink_.records.clear(); }

    [[nodiscard]] Director& director() { return Director::instance(); }
    [[nodiscard]] Scene* runningScene();
    [[nodiscard]] RecordingAudioEngine& audio() { return *audio_; }
    [[nodiscard]] FixedClock& clock() { return *clock_; }
    [[nodiscard]] const std::string& writableFolder() const { return folder_; }
    // Ref objects alive when the test started (compare with Ref::liveCount()).
    [[nodiscard]] std::int64_t liveRefsAtStart() const { return liveAtStart_; }

private:
    void queueTouch(int phase, const Vec2& at, int id);
    void releaseCachedPictures();

    MemoryTraceSink sink_;
    RecordingAudioEngine* audio_ = nullptr;
    FixedClock* clock_ = nullptr;
    std::string folder_;
    std::int64_t liveAtStart_ = 0;
};

} // namespace engine::test
