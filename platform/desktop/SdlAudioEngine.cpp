/*
 * Plays music and effects through one SDL device whose callback pulls mixed samples from mixer_.
 * The engine's calls change that mixer under Lock, which holds the callback off, while files are
 * found, opened and decoded before the lock is taken so that slow disk work does not stall the
 * sound. create() starts the device and doEnd() closes it. Damage met by the music is picked up by
 * sayMusicDamage(), which several of the calls run first.
 */
#include "platform/desktop/SdlAudioEngine.h"

#include "engine/base/FileUtils.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

namespace salon::desktop {

// Holds SDL's lock on the device for one scope, so the callback cannot run while the mixer is read
// or changed. Device 0, the value before opening and after doEnd(), takes no lock, and the mixer
// calls still go through.
class SdlAudioEngine::Lock {
public:
    explicit Lock(unsigned device) : device_(device) {
        if (device_) SDL_LockAudioDevice(device_);
    }
    ~Lock() {
        if (device_) SDL_UnlockAudioDevice(device_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    unsigned device_;
};

namespace {

// Sound libraries print their probing to stderr (ALSA lists every card it
// cannot find); while SDL looks for a device that noise goes nowhere, and the
// caller says in one line what came of it.
class QuietStderr {
public:
    // The saved descriptor is the way back to the real stderr; if dup fails, stderr is left as it
    // is because it could not be restored.
    QuietStderr() : saved_(dup(STDERR_FILENO)) {
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        // Closing this one is fine after dup2, since stderr now has its own descriptor for
        // /dev/null.
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

} // namespace

std::unique_ptr<SdlAudioEngine> SdlAudioEngine::create(std::string* error) {
    // Lives until create() returns, so it covers opening the device and the failure paths too.
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioEngine::callback;
    std::unique_ptr<SdlAudioEngine> engine(new SdlAudioEngine());
    // SDL keeps this raw pointer for the callback. Moving the unique_ptr out leaves the object at
    // the same address, so the pointer stays valid until the device closes.
    want.userdata = engine.get();
    SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        if (error) *error = SDL_GetError();
        // device_ is still 0, so the engine's destructor does nothing and the subsystem is quit
        // once, here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The device opens paused: the mixer learns its rate before the first callback.
    engine->device_ = device;
    engine->mixer_ = AudioMixer(have.freq);
    SDL_PauseAudioDevice(device, 0);
    return engine;
}

SdlAudioEngine::~SdlAudioEngine() {
    // Closes the device before the members are destroyed, as the callback reads mixer_ until then.
    doEnd();
}

void SdlAudioEngine::callback(void* self, unsigned char* stream, int bytes) {
    auto* engine = static_cast<SdlAudioEngine*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    // A frame is one float for each of two channels: 8192 bytes / 8 gives 1024 frames.
    std::size_t frames = static_cast<std::size_t>(bytes) / (2 * sizeof(float));
    engine->mixer_.mix(out, frames);
}

std::shared_ptr<const PcmClip> SdlAudioEngine::clip(const std::string& file) {
    if (auto it = clips_.find(file); it != clips_.end()) return it->second;
    engine::FileUtils& files = engine::FileUtils::instance();
    std::string path = files.fullPathForFilename(file);
    std::shared_ptr<const PcmClip> decoded;
    if (path.empty()) {
        files.noteMissing(file, "not found");
    } else {
        std::string why;
        if (auto pcm = Mp3Decoder::decodeFile(path, &why))
            decoded = std::make_shared<const PcmClip>(std::move(*pcm));
        else
            files.noteMissing(file, why);
    }
    // A failed file is stored as null, so later calls neither search for it nor decode it again.
    clips_.emplace(file, decoded);
    return decoded;
}

void SdlAudioEngine::doPlayMusic(const std::string& file, bool loop, float volume) {
    // Must come before musicFile_ changes, or damage in the old track would be reported under the
    // new one's name.
    sayMusicDamage();
    // Opened outside the lock: the callback keeps playing meanwhile.
    engine::FileUtils& files = engine::FileUtils::instance();
    const std::string path = files.fullPathForFilename(file);
    std::unique_ptr<PcmStream> stream;
    if (path.empty()) {
        files.noteMissing(file, "not found");
    } else {
        std::string why;
        stream = Mp3Decoder::openStream(path, &why);
        if (!stream) files.noteMissing(file, why);
    }
    Lock lock(device_);
    musicFile_ = file;
    mixer_.setMusicVolume(volume);
    mixer_.playMusicStream(std::move(stream), loop);
}

// Takes the note and its file name together under the lock, then reports after releasing it, so
// the callback never waits for the warning to be written.
void SdlAudioEngine::sayMusicDamage() {
    std::optional<std::string> note;
    std::string file;
    {
        Lock lock(device_);
        note = mixer_.takeMusicNote();
        file = musicFile_;
    }
    if (note) engine::FileUtils::instance().noteWarning(file, *note);
}

void SdlAudioEngine::doPauseMusic() {
    sayMusicDamage();
    Lock lock(device_);
    mixer_.pauseMusic();
}

void SdlAudioEngine::doResumeMusic() {
    sayMusicDamage();
    Lock lock(device_);
    mixer_.resumeMusic();
}

void SdlAudioEngine::doStopMusic() {
    Lock lock(device_);
    mixer_.stopMusic();
}

void SdlAudioEngine::doSetMusicVolume(float volume) {
    sayMusicDamage();
    Lock lock(device_);
    mixer_.setMusicVolume(volume);
}

bool SdlAudioEngine::doIsMusicPlaying() const {
    Lock lock(device_);
    return !mixer_.musicFinished();
}

void SdlAudioEngine::doPlayEffect(unsigned id, const std::string& file, const EffectParams& params,
                                  float groupVolume) {
    sayMusicDamage();
    auto pcm = clip(file);
    Lock lock(device_);
    mixer_.setEffectsVolume(groupVolume);
    mixer_.playEffect(id, std::move(pcm), params.loop, params.pitch, params.pan, params.gain);
}

void SdlAudioEngine::doStopEffect(unsigned id) {
    Lock lock(device_);
    mixer_.stopEffect(id);
}

void SdlAudioEngine::doStopAllEffects() {
    Lock lock(device_);
    mixer_.stopAllEffects();
}

void SdlAudioEngine::doPauseAllEffects() {
    Lock lock(device_);
    mixer_.setEffectsPaused(true);
}

void SdlAudioEngine::doResumeAllEffects() {
    Lock lock(device_);
    mixer_.setEffectsPaused(false);
}

void SdlAudioEngine::doSetEffectsVolume(float volume) {
    Lock lock(device_);
    mixer_.setEffectsVolume(volume);
}

void SdlAudioEngine::doEnd() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    // Makes a second call return at once, so the destructor after an explicit end does not quit
    // the subsystem twice.
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace salon::desktop
