// The desktop's audio backend: SDL2 audio output, sound effects decoded
// whole by libmpg123 on first use and kept by name, the music decoded as it
// plays, all mixed by AudioMixer in SDL's audio callback. A file that is
// missing or does not decode plays as silence and is noted once as a missing
// asset; music that stops early at damaged data is noted once as a warning
// (by the engine's thread, at its next audio call).
#pragma once

#include "engine/audio/AudioEngine.h"
#include "platform/desktop/AudioMixer.h"

#include <map>
#include <memory>
#include <string>

namespace salon::desktop {

class SdlAudioEngine final : public engine::AudioEngine {
public:
    // Null, with the reason in `error`, when no audio device opens.
    [[nodiscard]] static std::unique_ptr<SdlAudioEngine> create(std::string* error = nullptr);
    ~SdlAudioEngine() override;

protected:
    void doPlayMusic(const std::string& file, bool loop, float volume) override;
    void doPauseMusic() override;
    void doResumeMusic() override;
    void doStopMusic() override;
    void doSetMusicVolume(float volume) override;
    [[nodiscard]] bool doIsMusicPlaying() const override;
    void doPlayEffect(unsigned id, const std::string& file, const EffectParams& params,
                      float groupVolume) override;
    void doStopEffect(unsigned id) override;
    void doStopAllEffects() override;
    void doPauseAllEffects() override;
    void doResumeAllEffects() override;
    void doSetEffectsVolume(float volume) override;
    void doEnd() override;

private:
    class Lock;
    SdlAudioEngine() = default;
    std::shared_ptr<const PcmClip> clip(const std::string& file);
    // Says what the playing music reported about damage, if anything.
    void sayMusicDamage();
    static void callback(void* self, unsigned char* stream, int bytes);

    unsigned device_ = 0;
    AudioMixer mixer_{44100};
    std::map<std::string, std::shared_ptr<const PcmClip>, std::less<>> clips_;
    std::string musicFile_;
};

} // namespace salon::desktop
