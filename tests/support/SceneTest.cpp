/*
 * Puts the engine's process-wide singletons under a test's control: setup resets them or installs
 * doubles, and teardown drops the scene, caches, settings and temporary folder. In between, input
 * and time share one path: a touch or key is queued on the director's dispatcher, then step()
 * moves the clock and runs the frame that delivers it. What the engine traces meanwhile collects
 * in the sink, where the query methods look records up by kind.
 */
#include "tests/support/SceneTest.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/store/UserDefault.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace engine::test {

void SceneTest::SetUp() {
    Trace::detachAll();
    Trace::setTime(0);
    Trace::attach(&sink_);

    auto clock = std::make_unique<FixedClock>(kStartMilliseconds);
    clock_ = clock.get();
    Clock::setInstance(std::move(clock));
    Random::instance().seed(kSeed);

    auto audio = std::make_unique<RecordingAudioEngine>();
    audio_ = audio.get();
    AudioEngine::setInstance(std::move(audio));

    std::string pattern = (std::filesystem::temp_directory_path() / "salon-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, hence the writable buffer; if it fails, folder_ stays
    // empty and teardown deletes nothing.
    if (mkdtemp(pattern.data())) folder_ = pattern;
    UserDefault::destroyInstance();
    FileUtils::destroyInstance();
    FileUtils::instance().setWritablePath(folder_);
#ifdef SALON_ASSET_DIR
    FileUtils::instance().addSearchPath(SALON_ASSET_DIR);
#endif
    releaseCachedPictures();

    Director::reset();
    Director::instance().setFrameSize({1080, 1920});
    Director::instance().setDesignResolutionSize(1080, 1920, ResolutionPolicy::EXACT_FIT);
    // Counted last, so that objects the reset director holds belong to the baseline and not to the
    // test.
    liveAtStart_ = Ref::liveCount();
}

void SceneTest::TearDown() {
    Director::reset();
    releaseCachedPictures();
    UserDefault::destroyInstance();
    FileUtils::destroyInstance();
    AudioEngine::setInstance(nullptr);
    audio_ = nullptr;
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // The sink is a member and dies with the fixture, so it must be detached; doing it this late
    // keeps the records of the shutdown above.
    Trace::detach(&sink_);
    Trace::setTime(0);
}

// Textures and frames are shared objects; a test must neither see the pictures
// of the one before nor count them as live objects.
void SceneTest::releaseCachedPictures() {
    SpriteFrameCache::instance().removeSpriteFrames();
    TextureCache::instance().removeAllTextures();
}

void SceneTest::advance(double seconds) {
    // 1.8 s gives 108 frames; less than half a frame, such as 0.005 s, rounds to 0 and nothing
    // runs.
    step(static_cast<int>(std::lround(seconds / kFrame)));
}

void SceneTest::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // The clock moves first, so code run by the frame already reads the new time.
        clock_->advanceSeconds(kFrame);
        Director::instance().stepFrame(kFrame);
    }
}

void SceneTest::setDesign(float width, float height, ResolutionPolicy policy) {
    Director::instance().setDesignResolutionSize(width, height, policy);
}

void SceneTest::queueTouch(int phase, const Vec2& at, int id) {
    Director& d = Director::instance();
    // The point is converted with the design resolution in force now, so setDesign() must come
    // before the touch.
    Vec2 pixels = d.convertToUI(at);
    EventDispatcher& events = d.getEventDispatcher();
    switch (phase) {
    case 0:
        events.queue(TouchBegan{id, pixels});
        break;
    case 1:
        events.queue(TouchMoved{id, pixels});
        break;
    case 2:
        events.queue(TouchEnded{id, pixels});
        break;
    default:
        events.queue(TouchCancelled{id, pixels});
        break;
    }
    step();
}

void SceneTest::touchDown(const Vec2& at, int id) {
    queueTouch(0, at, id);
}
void SceneTest::touchMove(const Vec2& to, int id) {
    queueTouch(1, to, id);
}
void SceneTest::touchUp(const Vec2& at, int id) {
    queueTouch(2, at, id);
}
void SceneTest::touchCancel(const Vec2& at, int id) {
    queueTouch(3, at, id);
}

void SceneTest::tap(const Vec2& at, int id) {
    touchDown(at, id);
    touchUp(at, id);
}

void SceneTest::drag(const std::vector<Vec2>& path, double seconds, int steps, int id) {
    if (path.empty()) return;
    touchDown(path.front(), id);
    std::vector<float> along{0};
    for (std::size_t i = 1; i < path.size(); ++i)
        along.push_back(along.back() + path[i].distance(path[i - 1]));
    float total = along.back();
    // At least one step keeps the divisions below defined. With 0.5 s and 10 steps, each move gets
    // 3 frames: 2 idle and 1 inside touchMove(); the down and the up add one each.
    steps = std::max(steps, 1);
    // Each move is delivered one frame after it is queued; the frames in
    // between make up the rest of the drag's time.
    int framesPerStep = std::max(0, static_cast<int>(std::lround(seconds / kFrame / steps)) - 1);
    for (int s = 1; s <= steps; ++s) {
        float want = total * static_cast<float>(s) / static_cast<float>(steps);
        std::size_t seg = 1;
        // Finds the segment that holds the wanted length. For (0,0), (100,0), (100,300) and 4
        // steps, s = 2 wants 200 of 400: segment 2, f = 100 / 300, point (100, 100).
        while (seg + 1 < path.size() && along[seg] < want)
            ++seg;
        Vec2 point = path.back();
        if (path.size() > 1) {
            float len = along[seg] - along[seg - 1];
            float f = len > 0 ? (want - along[seg - 1]) / len : 1.0f;
            point = path[seg - 1] + (path[seg] - path[seg - 1]) * std::min(f, 1.0f);
        }
        step(framesPerStep);
        touchMove(point, id);
    }
    touchUp(path.back(), id);
}

void SceneTest::pressKey(KeyCode key) {
    Director::instance().getEventDispatcher().queue(KeyPressed{key});
    // Both events wait for the single step below, so a key press costs one frame where tap() costs
    // two.
    Director::instance().getEventDispatcher().queue(KeyReleased{key});
    step();
}

std::vector<TraceRecord> SceneTest::traceOf(std::string_view kind) const {
    std::vector<TraceRecord> out;
    for (const auto& r : sink_.records)
        if (r.kind == kind) out.push_back(r);
    return out;
}

std::size_t SceneTest::countTrace(std::string_view kind) const {
    std::size_t n = 0;
    for (const auto& r : sink_.records)
        n += r.kind == kind;
    return n;
}

// The pointer leads into the sink's vector: new records or clearTrace() can leave it dangling, so
// copy what must outlast the next step.
const TraceRecord* SceneTest::lastTrace(std::string_view kind) const {
    for (auto it = sink_.records.rbegin(); it != sink_.records.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

const TraceRecord* SceneTest::findTrace(std::string_view kind, std::string_view key,
                                        std::string_view value) const {
    for (const auto& r : sink_.records)
        if (r.kind == kind && r.get(key) == value) return &r;
    return nullptr;
}

Scene* SceneTest::runningScene() {
    return Director::instance().getRunningScene();
}

} // namespace engine::test
