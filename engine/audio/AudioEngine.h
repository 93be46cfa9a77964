// Audio as the game asks for it: one background track and short effects,
// each group with its own volume.
//
// The public calls are not virtual: they clamp what they are given, keep the
// state that the queries answer from, write the trace (music.play,
// music.pause, music.resume, music.stop, music.volume, sound.effect,
// effects.volume, sound.stopAll, sound.pauseAll, sound.resumeAll) and then
// call the protected hooks that a backend implements. After end() every
// call does nothing. The process-wide instance is a RecordingAudioEngine
// until a runner installs its backend.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioEngine {
public:
    // How one effect is played, already clamped: pitch 0.5..2 (1 unchanged),
    // pan -1..1 (0 centre), gain 0..1.
    struct EffectParams {
        bool loop = false;
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;
    };

    AudioEngine() = default;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;
    virtual ~AudioEngine() = default;

    // Starts `file` from the beginning, replacing the track that plays.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    // True while a track is started, not paused and (per the backend) not over.
    [[nodiscard]] bool isBackgroundMusicPlaying() const;
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic();
    // Clamped to 0..1; NaN counts as 0.
    void setBackgroundMusicVolume(float volume);
    [[nodiscard]] float getBackgroundMusicVolume() const { return musicVolume_; }
    [[nodiscard]] const std::string& backgroundMusicFile() const { return musicFile_; }

    // Returns the effect's id for stopEffect (never 0), or 0 after end().
    // Out-of-range or NaN parameters are clamped (NaN gives the neutral value).
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    [[nodiscard]] bool effectsPaused() const { return effectsPaused_; }
    // Clamped to 0..1; NaN counts as 0.
    void setEffectsVolume(float volume);
    [[nodiscard]] float getEffectsVolume() const { return effectsVolume_; }

    // Stops everything and shuts the backend down; later calls do nothing.
    void end();
    [[nodiscard]] bool ended() const { return ended_; }

    [[nodiscard]] static AudioEngine& instance();
    // Installs a backend; null puts a fresh RecordingAudioEngine back.
    static void setInstance(std::unique_ptr<AudioEngine> audio);

protected:
    // Called only with the state change already decided: doPauseMusic only
    // while a track plays, doResumeMusic only while one is paused, and so on.
    virtual void doPlayMusic(const std::string& file, bool loop, float volume) = 0;
    virtual void doPauseMusic() = 0;
    virtual void doResumeMusic() = 0;
    virtual void doStopMusic() = 0;
    virtual void doSetMusicVolume(float volume) = 0;
    // False when a track that does not loop has come to its end.
    [[nodiscard]] virtual bool doIsMusicPlaying() const { return true; }

    virtual void doPlayEffect(unsigned id, const std::string& file, const EffectParams& params,
                              float groupVolume) = 0;
    virtual void doStopEffect(unsigned id) = 0;
    virtual void doStopAllEffects() = 0;
    virtual void doPauseAllEffects() = 0;
    virtual void doResumeAllEffects() = 0;
    virtual void doSetEffectsVolume(float volume) = 0;

    virtual void doEnd() = 0;

private:
    std::string musicFile_;
    bool musicStarted_ = false, musicPaused_ = false;
    bool effectsPaused_ = false, ended_ = false;
    float musicVolume_ = 1.0f, effectsVolume_ = 1.0f;
    unsigned nextEffectId_ = 1;
};

} // namespace engine
