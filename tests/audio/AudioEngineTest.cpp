/*
 * Checks what the audio engine does with a request before a backend hears it: values are clamped,
 * calls that change nothing are dropped, and nothing gets through after end(). Requests enter by
 * the public methods; a spy overriding the protected hooks shows what reaches a backend, and the
 * recording engine shows the state that is kept. The fixture attaches a trace sink around each
 * test, so requests can also be checked as trace records. Calls and records are compared as
 * ordered lists, so a new hook call or trace record in the engine can change the expected lists
 * here.
 */
#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Trace.h"

using engine::AudioEngine;
using engine::RecordingAudioEngine;

namespace {

// Writes down every hook call, to check what reaches a backend.
class SpyAudio final : public AudioEngine {
public:
    std::vector<std::string> calls;
    // Stands for a track that has run out by itself. While it is false the hook reports music even
    // before anything was played, so a "not playing" answer at that point has to come from the
    // base class.
    bool trackOver = false;

protected:
    // std::to_string writes six decimals, so 0.25 is logged as "0.250000"; the expected strings
    // depend on that.
    void doPlayMusic(const std::string& file, bool loop, float volume) override {
        calls.push_back("play " + file + (loop ? " loop " : " once ") + std::to_string(volume));
    }
    void doPauseMusic() override { calls.push_back("pauseMusic"); }
    void doResumeMusic() override { calls.push_back("resumeMusic"); }
    void doStopMusic() override { calls.push_back("stopMusic"); }
    void doSetMusicVolume(float v) override { calls.push_back("musicVolume " + std::to_string(v)); }
    bool doIsMusicPlaying() const override { return !trackOver; }
    // Only the group volume is logged, not the effect's own parameters; their clamping is checked
    // on the recording engine.
    void doPlayEffect(unsigned id, const std::string& file, const EffectParams& p, float group) override {
        calls.push_back("effect " + std::to_string(id) + " " + file + " " + std::to_string(group));
    }
    void doStopEffect(unsigned id) override { calls.push_back("stopEffect " + std::to_string(id)); }
    void doStopAllEffects() override { calls.push_back("stopAll"); }
    void doPauseAllEffects() override { calls.push_back("pauseAll"); }
    void doResumeAllEffects() override { calls.push_back("resumeAll"); }
    void doSetEffectsVolume(float v) override { calls.push_back("effectsVolume " + std::to_string(v)); }
    void doEnd() override { calls.push_back("end"); }
};

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Trace::attach(&trace_); }
    // The sink is a member of the fixture, so it must be detached before it is destroyed.
    // Resetting the instance keeps a backend installed by one test from reaching the next.
    void TearDown() override {
        engine::Trace::detach(&trace_);
        AudioEngine::setInstance(nullptr);
    }
    // Gives the record kinds in the order they were written, so one comparison checks order,
    // repeats and absences together.
    [[nodiscard]] std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto& r : trace_.records)
            out.push_back(r.kind);
        return out;
    }
    engine::MemoryTraceSink trace_;
};

TEST_F(AudioEngineTest, VolumesAreClampedAndTracedAsStored) {
    const float inf = std::numeric_limits<float>::infinity();
    // Values outside 0 to 1 go to the nearer end: -0.5 becomes 0 and 7 becomes 1. NaN has no
    // nearer end and is stored as 0, which a plain clamp would not do because comparisons with NaN
    // are false.
    const struct {
        float asked, stored;
    } cases[] = {{0.2f, 0.2f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {-0.5f, 0.0f},
                 {7.0f, 1.0f}, {inf, 1.0f},  {-inf, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    RecordingAudioEngine audio;
    for (const auto& c : cases) {
        // Cleared for each case, so the two records checked below belong to this pair of calls.
        trace_.records.clear();
        audio.setBackgroundMusicVolume(c.asked);
        audio.setEffectsVolume(c.asked);
        EXPECT_EQ(audio.getBackgroundMusicVolume(), c.stored) << c.asked;
        EXPECT_EQ(audio.getEffectsVolume(), c.stored) << c.asked;
        ASSERT_EQ(trace_.records.size(), 2u);
        EXPECT_EQ(trace_.records[0].kind, "music.volume");
        EXPECT_EQ(trace_.records[1].kind, "effects.volume");
        // The trace holds a double. Widening a float is exact, so even 0.2f can be compared
        // without a tolerance.
        for (const auto& r : trace_.records)
            EXPECT_EQ(std::get<double>(*r.find("value")), c.stored) << c.asked;
    }
}

TEST_F(AudioEngineTest, EffectParametersAreClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Pitch is kept in 0.5 to 2, pan in -1 to 1 and gain in 0 to 1. NaN gives the neutral values
    // 1, 0 and 1, unlike a volume, where it gives silence.
    const struct {
        float pitch, pan, gain;
        float wantPitch, wantPan, wantGain;
    } cases[] = {
        {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f}, {0.1f, -3.0f, -1.0f, 0.5f, -1.0f, 0.0f},
        {9.0f, 3.0f, 4.0f, 2.0f, 1.0f, 1.0f}, {1.5f, 0.25f, 0.5f, 1.5f, 0.25f, 0.5f},
        {nan, nan, nan, 1.0f, 0.0f, 1.0f},
    };
    RecordingAudioEngine audio;
    for (const auto& c : cases) {
        const unsigned id = audio.playEffect("Click.mp3", false, c.pitch, c.pan, c.gain);
        const auto* e = audio.findEffect(id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->params.pitch, c.wantPitch);
        EXPECT_EQ(e->params.pan, c.wantPan);
        EXPECT_EQ(e->params.gain, c.wantGain);
    }
}

TEST_F(AudioEngineTest, EachRequestIsTracedInOrder) {
    RecordingAudioEngine audio;
    audio.playBackgroundMusic("HairGameSound.mp3");
    audio.setBackgroundMusicVolume(0.1f);
    audio.playEffect("Click.mp3");
    audio.setEffectsVolume(0.7f);
    audio.pauseBackgroundMusic();
    audio.pauseAllEffects();
    audio.resumeBackgroundMusic();
    audio.resumeAllEffects();
    audio.stopAllEffects();
    audio.stopBackgroundMusic();
    audio.playBackgroundMusic("Intro.mp3", false);
    // Both starts are counted, while the loop flag and the file name describe the latest one.
    EXPECT_EQ(audio.musicStarts(), 2);
    EXPECT_FALSE(audio.musicLoops());
    EXPECT_EQ(audio.backgroundMusicFile(), "Intro.mp3");
    EXPECT_EQ(kinds(),
              (std::vector<std::string>{"music.play", "music.volume", "sound.effect", "effects.volume",
                                        "music.pause", "sound.pauseAll", "music.resume", "sound.resumeAll",
                                        "sound.stopAll", "music.stop", "music.play"}));
    // Record 0 is the first play, 1 the volume and 2 the effect. The first play passed no loop
    // argument, so "true" here also pins the default.
    EXPECT_EQ(trace_.records[0].get("file"), "HairGameSound.mp3");
    EXPECT_EQ(trace_.records[0].get("loop"), "true");
    EXPECT_EQ(trace_.records[2].get("file"), "Click.mp3");
}

TEST_F(AudioEngineTest, BackendHearsOnlyRealStateChanges) {
    SpyAudio audio;
    // These three calls leave no entry in the expected list, which begins with the volume change.
    audio.pauseBackgroundMusic();  // nothing plays yet
    audio.resumeBackgroundMusic(); // nothing paused
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Set before any music plays, the volume reaches the backend twice: once by its own hook and
    // again as an argument of the play call.
    audio.setBackgroundMusicVolume(0.25f);
    audio.playBackgroundMusic("HairGameSound.mp3", false);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    // The repeated pause, like the repeated resume below, must not reach the backend; each appears
    // once in the list.
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // No stop was requested, so the engine's own state still says playing; the answer must also
    // take in what the backend reports.
    audio.trackOver = true; // a track played once has come to its end
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.setEffectsVolume(0.5f);
    audio.playEffect("Click.mp3");
    // Id 0 is what playEffect returns when nothing was started, so stopping it is dropped. Ids
    // start at 1, which makes the next call a real stop.
    audio.stopEffect(0); // not an id
    audio.stopEffect(1);
    EXPECT_EQ(audio.calls,
              (std::vector<std::string>{"musicVolume 0.250000", "play HairGameSound.mp3 once 0.250000",
                                        "pauseMusic", "resumeMusic", "effectsVolume 0.500000",
                                        "effect 1 Click.mp3 0.500000", "stopEffect 1"}));
    EXPECT_EQ(audio.backgroundMusicFile(), "HairGameSound.mp3");
}

TEST_F(AudioEngineTest, RecordingKeepsEveryEffectAndItsState) {
    RecordingAudioEngine audio;
    const unsigned a = audio.playEffect("Water.mp3", true);
    const unsigned b = audio.playEffect("Click.mp3");
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    audio.pauseAllEffects();
    EXPECT_TRUE(audio.effectsPaused());
    // The pause covers effects started later as well: this one must begin paused and wait for
    // resumeAllEffects.
    const unsigned c = audio.playEffect("Praise.mp3"); // started while paused
    // A stopped effect stays in the record with playing set to false, so the list still holds
    // three and its id can still be looked up.
    audio.stopEffect(b);
    ASSERT_EQ(audio.effects().size(), 3u);
    EXPECT_TRUE(audio.findEffect(a)->params.loop);
    EXPECT_TRUE(audio.findEffect(a)->paused);
    EXPECT_FALSE(audio.findEffect(b)->playing);
    EXPECT_TRUE(audio.findEffect(c)->paused);
    audio.resumeAllEffects();
    EXPECT_FALSE(audio.findEffect(a)->paused);
    EXPECT_TRUE(audio.findEffect(a)->playing);
    audio.stopAllEffects();
    for (const auto& e : audio.effects())
        EXPECT_FALSE(e.playing) << e.file;
    EXPECT_EQ(audio.findEffect(999), nullptr);
}

TEST_F(AudioEngineTest, AfterEndNothingHappens) {
    SpyAudio audio;
    audio.playBackgroundMusic("HairGameSound.mp3");
    audio.end();
    // The second end must not reach the backend; the count of "end" below stays at 1.
    audio.end();
    EXPECT_TRUE(audio.ended());
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Emptied after the shutdown, so any record found at the end comes from a call made
    // afterwards.
    trace_.records.clear();
    const std::size_t callsAtEnd = audio.calls.size();
    audio.playBackgroundMusic("Other.mp3");
    EXPECT_EQ(audio.playEffect("Click.mp3"), 0u);
    audio.setBackgroundMusicVolume(0.5f);
    audio.setEffectsVolume(0.5f);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.stopAllEffects();
    audio.pauseBackgroundMusic();
    EXPECT_EQ(audio.calls.size(), callsAtEnd);
    EXPECT_EQ(audio.calls.back(), "end");
    EXPECT_EQ(std::count(audio.calls.begin(), audio.calls.end(), "end"), 1);
    EXPECT_TRUE(trace_.records.empty());
    // The 0.5 asked for after the end was not even stored: the getter still gives the starting
    // volume.
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
}

TEST_F(AudioEngineTest, ProcessWideInstanceRecordsUntilABackendIsInstalled) {
    // With no backend installed, instance() must supply a recording engine by itself; the cast
    // proves its type.
    AudioEngine::setInstance(nullptr);
    auto* recording = dynamic_cast<RecordingAudioEngine*>(&AudioEngine::instance());
    ASSERT_NE(recording, nullptr);
    AudioEngine::instance().playEffect("Click.mp3");
    EXPECT_EQ(recording->effects().size(), 1u);

    auto spy = std::make_unique<SpyAudio>();
    // Ownership moves into setInstance, so this raw pointer is for looking at the calls and must
    // not be used after the next setInstance.
    SpyAudio* raw = spy.get();
    AudioEngine::setInstance(std::move(spy));
    AudioEngine::instance().stopAllEffects();
    EXPECT_EQ(raw->calls, std::vector<std::string>{"stopAll"});

    AudioEngine::setInstance(nullptr); // a fresh recorder, nothing carried over
    // Fetched again because the earlier pointer belonged to the instance that was replaced.
    recording = dynamic_cast<RecordingAudioEngine*>(&AudioEngine::instance());
    ASSERT_NE(recording, nullptr);
    EXPECT_TRUE(recording->effects().empty());
}

} // namespace
