/*
 * Answers the audio hooks by keeping a list of effects instead of making sound. Starting an effect
 * appends an entry, and stop, pause and resume only flip its flags, so stopped effects stay in the
 * list.
 */
#include "engine/audio/RecordingAudioEngine.h"

namespace engine {

const RecordingAudioEngine::Effect* RecordingAudioEngine::findEffect(unsigned id) const {
    for (const auto& e : effects_)
        if (e.id == id) return &e;
    // The pointer goes into the effects_ vector, so starting another effect can invalidate it.
    return nullptr;
}

RecordingAudioEngine::Effect* RecordingAudioEngine::find(unsigned id) {
    return const_cast<Effect*>(static_cast<const RecordingAudioEngine*>(this)->findEffect(id));
}

void RecordingAudioEngine::doPlayMusic(const std::string&, bool loop, float) {
    musicLoops_ = loop;
    ++musicStarts_;
}

void RecordingAudioEngine::doPlayEffect(unsigned id, const std::string& file, const EffectParams& params,
                                        float) {
    // An effect started while all are paused begins paused, as the base class flag says.
    effects_.push_back(Effect{id, file, params, true, effectsPaused()});
}

void RecordingAudioEngine::doStopEffect(unsigned id) {
    if (Effect* e = find(id)) e->playing = false;
}

void RecordingAudioEngine::doStopAllEffects() {
    for (auto& e : effects_)
        e.playing = false;
}

void RecordingAudioEngine::doPauseAllEffects() {
    for (auto& e : effects_)
        if (e.playing) e.paused = true;
}

void RecordingAudioEngine::doResumeAllEffects() {
    for (auto& e : effects_)
        e.paused = false;
}

} // namespace engine
