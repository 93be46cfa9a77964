// Mixes one background track and any number of effects into interleaved
// stereo float frames at the device's rate: linear resampling (which also
// gives the pitch), a per-effect gain and pan, and the two group volumes.
// Not thread-safe: the audio engine calls it under the device lock.
#pragma once

#include "platform/desktop/Mp3Decoder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace salon::desktop {

class AudioMixer {
public:
    // Effects playing at once at most; a new one beyond it ends the oldest.
    static constexpr std::size_t kMaxEffects = 32;

    explicit AudioMixer(int deviceRate) : rate_(deviceRate) {}

    // A null clip plays silence (a missing file) but counts as playing.
    void playMusic(std::shared_ptr<const PcmClip> clip, bool loop);
    // The same for music decoded as it plays; a null stream is silence.
    void playMusicStream(std::unique_ptr<PcmStream> stream, bool loop);
    // What the playing stream had to say about damage, once.
    [[nodiscard]] std::optional<std::string> takeMusicNote();
    void pauseMusic() { musicPaused_ = true; }
    void resumeMusic() { musicPaused_ = false; }
    void stopMusic() { music_.reset(); }
    void setMusicVolume(float volume) { musicVolume_ = volume; }
    // True once a track that does not loop has played to its end.
    [[nodiscard]] bool musicFinished() const { return musicFinished_; }

    void playEffect(unsigned id, std::shared_ptr<const PcmClip> clip, bool loop, float pitch, float pan,
                    float gain);
    void stopEffect(unsigned id);
    void stopAllEffects() { effects_.clear(); }
    void setEffectsPaused(bool paused) { effectsPaused_ = paused; }
    void setEffectsVolume(float volume) { effectsVolume_ = volume; }
    [[nodiscard]] std::size_t effectCount() const { return effects_.size(); }

    // Overwrites `out` with `frames` stereo frames; voices that end are dropped.
    void mix(float* out, std::size_t frames);

private:
    struct Voice {
        unsigned id = 0;
        std::shared_ptr<const PcmClip> clip;
        // Music decoded as it plays: `window` holds the frames read last
        // (interleaved), `position` counting from its first.
        std::unique_ptr<PcmStream> stream;
        std::vector<float> window;
        bool streamEnded = false;
        double position = 0; // in source frames
        double step = 1;     // source frames per device frame
        bool loop = false;
        float left = 1, right = 1;
    };
    // Adds the voice into out with the given volume; false when it has ended.
    bool render(Voice& v, float volume, float* out, std::size_t frames) const;
    bool renderStream(Voice& v, float volume, float* out, std::size_t frames) const;
    [[nodiscard]] Voice makeVoice(std::shared_ptr<const PcmClip> clip, bool loop, float pitch) const;
    // Reads the stream's next frames into the voice's window, keeping the
    // frame under its position; false when nothing more comes.
    static bool refill(Voice& v);

    int rate_;
    std::unique_ptr<Voice> music_;
    bool musicPaused_ = false, musicFinished_ = false;
    float musicVolume_ = 1;
    std::vector<Voice> effects_;
    bool effectsPaused_ = false;
    float effectsVolume_ = 1;
};

} // namespace salon::desktop
