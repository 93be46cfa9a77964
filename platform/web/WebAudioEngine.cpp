/*
 * Passes the engine's audio calls on to the script object Module.salonAudio, which does the
 * playing. The C++ side keeps a table that gives each playable sound file a number and a path,
 * filled the first time the file is played. Both go to the script with a play call, and the number
 * alone comes back through salon_web_audio_failed when the browser cannot decode the file. That
 * callback is a plain function with no object, so it reaches the engine through the static live_.
 */
#include "platform/web/WebAudioEngine.h"

#include "engine/base/FileUtils.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, salon_audio_init, (), { return Module.salonAudio.init() ? 1 : 0; });
// UTF8ToString makes a JavaScript string of the path during the call, so the script can keep it
// after the C++ buffer is gone. `!!loop` turns the int into a real boolean.
EM_JS(void, salon_audio_play_music, (int clip, const char* path, int loop, float volume), {
    Module.salonAudio.playMusic(clip, UTF8ToString(path), !!loop, volume);
});
EM_JS(void, salon_audio_pause_music, (), { Module.salonAudio.pauseMusic(); });
EM_JS(void, salon_audio_resume_music, (), { Module.salonAudio.resumeMusic(); });
EM_JS(void, salon_audio_stop_music, (), { Module.salonAudio.stopMusic(); });
EM_JS(void, salon_audio_music_volume, (float volume), { Module.salonAudio.setMusicVolume(volume); });
EM_JS(int, salon_audio_music_playing, (), { return Module.salonAudio.musicPlaying() ? 1 : 0; });
EM_JS(void, salon_audio_play_effect, (unsigned id, int clip, const char* path, int loop, float pitch, float pan,
                                      float gain, float volume), {
    Module.salonAudio.playEffect(id, clip, UTF8ToString(path), !!loop, pitch, pan, gain, volume);
});
EM_JS(void, salon_audio_stop_effect, (unsigned id), { Module.salonAudio.stopEffect(id); });
EM_JS(void, salon_audio_stop_all_effects, (), { Module.salonAudio.stopAllEffects(); });
EM_JS(void, salon_audio_pause_all_effects, (), { Module.salonAudio.pauseAllEffects(); });
EM_JS(void, salon_audio_resume_all_effects, (), { Module.salonAudio.resumeAllEffects(); });
EM_JS(void, salon_audio_effects_volume, (float volume), { Module.salonAudio.setEffectsVolume(volume); });
EM_JS(void, salon_audio_end, (), { Module.salonAudio.end(); });
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void salon_web_audio_failed(int number) {
    salon::web::WebAudioEngine::clipFailed(number);
}

namespace salon::web {

WebAudioEngine* WebAudioEngine::live_ = nullptr;

std::unique_ptr<WebAudioEngine> WebAudioEngine::create() {
    if (!salon_audio_init()) return nullptr;
    std::unique_ptr<WebAudioEngine> engine(new WebAudioEngine());
    live_ = engine.get();
    return engine;
}

WebAudioEngine::~WebAudioEngine() {
    doEnd();
    // Cleared only while it still points here: an engine destroyed after its successor was created
    // must not cut the successor off from decode reports.
    if (live_ == this) live_ = nullptr;
}

void WebAudioEngine::clipFailed(int number) {
    // A report may come after the engine has gone, and its number comes from script, so both are
    // checked before indexing.
    if (!live_ || number <= 0 || static_cast<std::size_t>(number) > live_->names_.size()) return;
    engine::FileUtils::instance().noteMissing(live_->names_[static_cast<std::size_t>(number) - 1],
                                              "the browser cannot decode it");
}

const WebAudioEngine::Clip& WebAudioEngine::clip(const std::string& file) {
    // Misses are kept too, with number 0, so a missing file is searched for and noted only once.
    if (auto it = clips_.find(file); it != clips_.end()) return it->second;
    engine::FileUtils& files = engine::FileUtils::instance();
    Clip c;
    c.path = files.fullPathForFilename(file);
    if (c.path.empty()) {
        files.noteMissing(file, "not found");
    } else {
        // Pushed before counting, so the first file gets number 1 with its name at names_[0], and
        // 0 stays free to mean no file.
        names_.push_back(file);
        c.number = static_cast<int>(names_.size());
    }
    // The reference stays valid as more clips are added, because a std::map does not move its
    // elements.
    return clips_.emplace(file, std::move(c)).first->second;
}

void WebAudioEngine::doPlayMusic(const std::string& file, bool loop, float volume) {
    const Clip& c = clip(file);
    // A missing track still ends the one before it, as starting a new track would. A missing
    // effect, in doPlayEffect, leaves the other sounds alone.
    if (!c.number) {
        salon_audio_stop_music();
        return;
    }
    salon_audio_play_music(c.number, c.path.c_str(), loop, volume);
}

void WebAudioEngine::doPauseMusic() {
    salon_audio_pause_music();
}

void WebAudioEngine::doResumeMusic() {
    salon_audio_resume_music();
}

void WebAudioEngine::doStopMusic() {
    salon_audio_stop_music();
}

void WebAudioEngine::doSetMusicVolume(float volume) {
    salon_audio_music_volume(volume);
}

bool WebAudioEngine::doIsMusicPlaying() const {
    return !ended_ && salon_audio_music_playing();
}

void WebAudioEngine::doPlayEffect(unsigned id, const std::string& file, const EffectParams& params,
                                  float groupVolume) {
    const Clip& c = clip(file);
    if (!c.number) return;
    salon_audio_play_effect(id, c.number, c.path.c_str(), params.loop, params.pitch, params.pan, params.gain,
                            groupVolume);
}

void WebAudioEngine::doStopEffect(unsigned id) {
    salon_audio_stop_effect(id);
}

void WebAudioEngine::doStopAllEffects() {
    salon_audio_stop_all_effects();
}

void WebAudioEngine::doPauseAllEffects() {
    salon_audio_pause_all_effects();
}

void WebAudioEngine::doResumeAllEffects() {
    salon_audio_resume_all_effects();
}

void WebAudioEngine::doSetEffectsVolume(float volume) {
    salon_audio_effects_volume(volume);
}

void WebAudioEngine::doEnd() {
    // Reached from an explicit end and again from the destructor; the flag lets the script's end()
    // run once.
    if (ended_) return;
    ended_ = true;
    salon_audio_end();
}

} // namespace salon::web
