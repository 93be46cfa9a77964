// An audio engine that plays nothing and keeps what it was asked, for tests
// and for running with no sound device. Effects never finish on their own.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace engine {

class RecordingAudioEngine final : public AudioEngine {
public:
    struct Effect {
        unsigned id = 0;
        std::string file;
        EffectParams params;
        bool playing = true; // false once stopped
        bool paused = false;
    };

    // Every effect started, in order.
    [[nodiscard]] const std::vector<Effect>& effects() const { return effects_; }
    [[nodiscard]] const Effect* findEffect(unsigned id) const;
    [[nodiscard]] bool musicLoops() const { return musicLoops_; }
    // How many times a track was started.
    [[nodiscard]] int musicStarts() const { return musicStarts_; }

protected:
    void doPlayMusic(const std::string& file, bool loop, float volume) override;
    void doPauseMusic() override {}
    void doResumeMusic() override {}
    void doStopMusic() override {}
    void doSetMusicVolume(float) override {}
    void doPlayEffect(unsigned id, const std::string& file, const EffectParams& params,
                      float groupVolume) override;
    void doStopEffect(unsigned id) override;
    void doStopAllEffects() override;
    void doPauseAllEffects() override;
    void doResumeAllEffects() override;
    void doSetEffectsVolume(float) override {}
    void doEnd() override {}

private:
    Effect* find(unsigned id);

    std::vector<Effect> effects_;
    bool musicLoops_ = false;
    int musicStarts_ = 0;
};

} // namespace engine
