/*
 * Guards and records audio requests before a backend sees them. A public call returns at once
 * after end(); otherwise it clamps its values, writes a trace line where it has one, updates the
 * state and only then calls the do... hook, so a hook that asks for the state sees the new one.
 * Music calls that would change nothing are still traced but stop short of the backend.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Trace.h"

namespace engine {

namespace {

std::unique_ptr<AudioEngine>& slot() {
    // Built on first use, so it does not depend on the order in which other static objects are set
    // up.
    static std::unique_ptr<AudioEngine> instance;
    return instance;
}

// A trace line with no fields of its own.
void traceEvent(std::string_view kind) {
    (void)Trace::line(kind);
}

float clampOr(float value, float lo, float hi, float ifNaN) {
    // std::clamp would let NaN through, since its comparisons are all false for it.
    return std::isnan(value) ? ifNaN : std::clamp(value, lo, hi);
}

} // namespace

AudioEngine& AudioEngine::instance() {
    auto& s = slot();
    if (!s) s = std::make_unique<RecordingAudioEngine>();
    return *s;
}

void AudioEngine::setInstance(std::unique_ptr<AudioEngine> audio) {
    // Destroys the previous engine, so references taken earlier from instance() must not be used
    // afterwards.
    slot() = std::move(audio);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (ended_) return;
    Trace::line("music.play").str("file", file).boolean("loop", loop);
    musicFile_ = file;
    musicStarted_ = true;
    musicPaused_ = false;
    doPlayMusic(file, loop, musicVolume_);
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    // The backend is asked last, and only while the state here says that a track is running.
    return !ended_ && musicStarted_ && !musicPaused_ && doIsMusicPlaying();
}

void AudioEngine::pauseBackgroundMusic() {
    if (ended_) return;
    traceEvent("music.pause");
    if (!musicStarted_ || musicPaused_) return;
    musicPaused_ = true;
    doPauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    if (ended_) return;
    traceEvent("music.resume");
    if (!musicStarted_ || !musicPaused_) return;
    musicPaused_ = false;
    doResumeMusic();
}

void AudioEngine::stopBackgroundMusic() {
    if (ended_) return;
    traceEvent("music.stop");
    if (!musicStarted_) return;
    musicStarted_ = false;
    musicPaused_ = false;
    doStopMusic();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    if (ended_) return;
    musicVolume_ = clampOr(volume, 0.0f, 1.0f, 0.0f);
    Trace::line("music.volume").num("value", musicVolume_);
    doSetMusicVolume(musicVolume_);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    if (ended_) return 0;
    Trace::line("sound.effect").str("file", file);
    EffectParams params;
    params.loop = loop;
    params.pitch = clampOr(pitch, 0.5f, 2.0f, 1.0f);
    params.pan = clampOr(pan, -1.0f, 1.0f, 0.0f);
    params.gain = clampOr(gain, 0.0f, 1.0f, 1.0f);
    const unsigned id = nextEffectId_++;
    // 0 means no effect, so the counter skips it when it wraps: after 4294967295, with a 32-bit
    // unsigned, comes 1.
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    doPlayEffect(id, file, params, effectsVolume_);
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    if (ended_ || id == 0) return;
    doStopEffect(id);
}

void AudioEngine::stopAllEffects() {
    if (ended_) return;
    traceEvent("sound.stopAll");
    doStopAllEffects();
}

void AudioEngine::pauseAllEffects() {
    if (ended_) return;
    traceEvent("sound.pauseAll");
    // Stays set for effects started later, until resumeAllEffects(); a backend can read it through
    // effectsPaused().
    effectsPaused_ = true;
    doPauseAllEffects();
}

void AudioEngine::resumeAllEffects() {
    if (ended_) return;
    traceEvent("sound.resumeAll");
    effectsPaused_ = false;
    doResumeAllEffects();
}

void AudioEngine::setEffectsVolume(float volume) {
    if (ended_) return;
    effectsVolume_ = clampOr(volume, 0.0f, 1.0f, 0.0f);
    Trace::line("effects.volume").num("value", effectsVolume_);
    doSetEffectsVolume(effectsVolume_);
}

void AudioEngine::end() {
    if (ended_) return;
    // Set before doEnd(), so the backend is shut down once even if end() is called again from
    // inside it. Volumes and the last file name stay readable.
    ended_ = true;
    musicStarted_ = false;
    doEnd();
}

} // namespace engine
