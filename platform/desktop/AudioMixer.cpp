/*
 * Turns clips and streams into device frames by walking a fractional position through each voice's
 * source frames. The play calls only set up a Voice; mix() does the work, clearing the buffer,
 * letting render() add the music and then each effect, and dropping voices that report their end.
 * Streamed music takes the renderStream() path, where refill() slides a short window along the
 * stream.
 */
#include "platform/desktop/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace salon::desktop {

AudioMixer::Voice AudioMixer::makeVoice(std::shared_ptr<const PcmClip> clip, bool loop, float pitch) const {
    Voice v;
    v.loop = loop;
    // A 22050 Hz clip on a 44100 Hz device steps 0.5 source frames per output frame, or 1.0 at
    // pitch 2. This must come before the clip is moved away; without a clip or a valid rate the
    // step stays 1.
    if (clip && clip->rate > 0 && rate_ > 0) v.step = static_cast<double>(pitch) * clip->rate / rate_;
    v.clip = std::move(clip);
    return v;
}

void AudioMixer::playMusic(std::shared_ptr<const PcmClip> clip, bool loop) {
    music_ = std::make_unique<Voice>(makeVoice(std::move(clip), loop, 1.0f));
    musicPaused_ = false;
    musicFinished_ = false;
}

void AudioMixer::playMusicStream(std::unique_ptr<PcmStream> stream, bool loop) {
    Voice v;
    v.loop = loop;
    if (stream && stream->rate() > 0 && rate_ > 0) v.step = static_cast<double>(stream->rate()) / rate_;
    v.stream = std::move(stream);
    music_ = std::make_unique<Voice>(std::move(v));
    music_->streamEnded = music_->stream == nullptr;
    musicPaused_ = false;
    musicFinished_ = false;
}

std::optional<std::string> AudioMixer::takeMusicNote() {
    return music_ && music_->stream ? music_->stream->takeDamage() : std::nullopt;
}

bool AudioMixer::refill(Voice& v) {
    constexpr std::size_t kWindowFrames = 4096;
    std::vector<float>& window = v.window;
    // Whole frames before the position are dropped and the position shifts with them. With 4096
    // frames and position 4095.25, one frame stays and the position becomes 0.25, so interpolation
    // runs on across the join, also when a loop rewinds.
    const std::size_t from = std::min(static_cast<std::size_t>(v.position), window.size() / 2);
    window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(2 * from));
    v.position -= static_cast<double>(from);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::size_t have = window.size();
        window.resize(have + 2 * kWindowFrames);
        const std::size_t got = v.stream->read(window.data() + have, kWindowFrames);
        // Trims the window to what was read, so its size always tells the number of valid frames.
        window.resize(have + 2 * got);
        if (got > 0) return true;
        // At the end a looping track starts again, once per refill: a stream
        // that gives nothing from its start has ended.
        if (!v.loop || !v.stream->rewind()) break;
    }
    v.streamEnded = true;
    return false;
}

void AudioMixer::playEffect(unsigned id, std::shared_ptr<const PcmClip> clip, bool loop, float pitch,
                            float pan, float gain) {
    // New voices go to the back, so the front one is the oldest.
    if (effects_.size() >= kMaxEffects) effects_.erase(effects_.begin());
    Voice v = makeVoice(std::move(clip), loop, pitch);
    v.id = id;
    // Constant sum: the centre keeps the full gain on both sides.
    v.left = gain * std::min(1.0f, 1.0f - pan);
    // Pan 0.5 gives left 0.5 and right 1.0 times the gain; -1 silences the right. Beyond -1 to 1
    // one side would turn negative.
    v.right = gain * std::min(1.0f, 1.0f + pan);
    effects_.push_back(std::move(v));
}

void AudioMixer::stopEffect(unsigned id) {
    std::erase_if(effects_, [id](const Voice& v) { return v.id == id; });
}

bool AudioMixer::render(Voice& v, float volume, float* out, std::size_t frames) const {
    if (v.stream) return renderStream(v, volume, out, frames);
    if (!v.clip || v.clip->frameCount() == 0) return v.loop; // silence: a looping one goes on
    const auto& pcm = v.clip->frames;
    const double length = static_cast<double>(v.clip->frameCount());
    const float l = v.left * volume, r = v.right * volume;
    for (std::size_t f = 0; f < frames; ++f) {
        if (v.position >= length) {
            if (!v.loop) return false;
            // Keeps the overshoot: with length 1000, position 1000.5 goes on at 0.5, so the loop
            // does not drift.
            v.position = std::fmod(v.position, length);
        }
        auto i = static_cast<std::size_t>(v.position);
        // The last frame blends into the first when looping, otherwise into itself, so no read
        // passes the end.
        std::size_t j = i + 1 < v.clip->frameCount() ? i + 1 : (v.loop ? 0 : i);
        auto frac = static_cast<float>(v.position - static_cast<double>(i));
        out[2 * f] += l * (pcm[2 * i] + (pcm[2 * j] - pcm[2 * i]) * frac);
        out[2 * f + 1] += r * (pcm[2 * i + 1] + (pcm[2 * j + 1] - pcm[2 * i + 1]) * frac);
        v.position += v.step;
    }
    return v.loop || v.position < length;
}

bool AudioMixer::renderStream(Voice& v, float volume, float* out, std::size_t frames) const {
    const float l = v.left * volume, r = v.right * volume;
    for (std::size_t f = 0; f < frames; ++f) {
        // Both frames around the position must be in the window.
        while (!v.streamEnded && static_cast<std::size_t>(v.position) + 1 >= v.window.size() / 2)
            refill(v);
        const std::size_t count = v.window.size() / 2;
        const auto i = static_cast<std::size_t>(v.position);
        // Reached only once the stream has ended, since until then the loop above keeps reading.
        if (i >= count) return v.loop; // silence: a looping one goes on
        const std::size_t j = i + 1 < count ? i + 1 : i;
        const auto frac = static_cast<float>(v.position - static_cast<double>(i));
        const std::vector<float>& pcm = v.window;
        out[2 * f] += l * (pcm[2 * i] + (pcm[2 * j] - pcm[2 * i]) * frac);
        out[2 * f + 1] += r * (pcm[2 * i + 1] + (pcm[2 * j + 1] - pcm[2 * i + 1]) * frac);
        v.position += v.step;
    }
    return true;
}

void AudioMixer::mix(float* out, std::size_t frames) {
    // Voices add to the buffer, so it must start at zero.
    std::fill(out, out + 2 * frames, 0.0f);
    if (music_ && !musicPaused_ && !render(*music_, musicVolume_, out, frames)) {
        music_.reset();
        musicFinished_ = true;
    }
    if (!effectsPaused_) {
        // The predicate renders each voice once, and erase_if keeps the survivors in order, which
        // playEffect() needs to find the oldest.
        std::erase_if(effects_, [&](Voice& v) { return !render(v, effectsVolume_, out, frames); });
    }
    // Clamped after all voices are summed: 0.8 + 0.7 comes out as 1.0.
    for (std::size_t i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace salon::desktop
