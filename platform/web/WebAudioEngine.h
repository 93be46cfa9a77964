// The page's audio backend: the game's sound files decoded by the browser
// (Web Audio's decodeAudioData, from the bytes in the page's file system)
// and played through one gain for the music and one for the effects. A
// file that is missing or does not decode plays as silence and is noted
// once as a missing asset. The browser lets sound start only after the
// player's first tap or key: effects before it are dropped, the music
// starts with it.
#pragma once

#include "engine/audio/AudioEngine.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace salon::web {

class WebAudioEngine final : public engine::AudioEngine {
public:
    // Null when the browser has no Web Audio.
    [[nodiscard]] static std::unique_ptr<WebAudioEngine> create();
    ~WebAudioEngine() override;

    // The browser could not decode clip `number` (from the page's script).
    static void clipFailed(int number);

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
    struct Clip {
        int number = 0; // 0: no file to play
        std::string path;
    };
    WebAudioEngine() = default;
    // The clip of a sound file, found by the asset search on first use.
    const Clip& clip(const std::string& file);

    std::map<std::string, Clip, std::less<>> clips_;
    std::vector<std::string> names_; // by clip number - 1
    bool ended_ = false;
    static WebAudioEngine* live_;
};

} // namespace salon::web
