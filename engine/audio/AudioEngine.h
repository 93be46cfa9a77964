// Audio as the game asks for it: one looping background track and short
// effects, each group with its own volume. The process-wide instance is
// installed by the runner (SDL2 on the desktop); until then a recording
// implementation that plays nothing keeps what was asked.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    virtual void playBackgroundMusic(const std::string& file, bool loop = true) = 0;
    [[nodiscard]] virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0; // 0..1, clamped
    [[nodiscard]] virtual float getBackgroundMusicVolume() const = 0;

    // Returns an id for stopEffect; never 0.
    virtual unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                float gain = 1.0f) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0; // 0..1, clamped
    [[nodiscard]] virtual float getEffectsVolume() const = 0;

    virtual void end() = 0; // shut down; later calls do nothing

    [[nodiscard]] static AudioEngine& instance();
    static void setInstance(std::unique_ptr<AudioEngine> audio);
};

// Plays nothing; keeps what was asked, and traces it (sound.effect,
// music.play, music.volume, effects.volume, sound.stopAll, ...).
class RecordingAudioEngine : public AudioEngine {
public:
    struct Effect {
        unsigned id;
        std::string file;
        bool loop;
        float pitch, pan, gain;
        bool playing;
    };

    void playBackgroundMusic(const std::string& file, bool loop = true) override;
    bool isBackgroundMusicPlaying() const override { return musicPlaying_ && !musicPaused_; }
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return effectsVolume_; }
    void end() override { ended_ = true; }

    [[nodiscard]] const std::vector<Effect>& effects() const { return effects_; }
    [[nodiscard]] const std::string& musicFile() const { return musicFile_; }
    [[nodiscard]] bool ended() const { return ended_; }
    [[nodiscard]] bool effectsPaused() const { return effectsPaused_; }

private:
    std::vector<Effect> effects_;
    std::string musicFile_;
    bool musicPlaying_ = false, musicPaused_ = false, effectsPaused_ = false, ended_ = false;
    float musicVolume_ = 1.0f, effectsVolume_ = 1.0f;
    unsigned nextId_ = 1;
};

} // namespace engine
