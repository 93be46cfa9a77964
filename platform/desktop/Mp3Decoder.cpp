/*
 * Opens a file in libmpg123, fixes the output to 16-bit samples and wraps the handle in a stream
 * that owns it. Each read pulls small blocks from the decoder, turns them into stereo floats and
 * counts them, so that at the end the count can be held against the length the file promised. A
 * decoding failure ends the stream and leaves a note to be collected. Decoding a whole file is the
 * same stream read until it returns 0.
 */
#include "platform/desktop/Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace salon::desktop {

namespace {

// Lets the unique_ptr free the decoder on every early return of openStream as well as when a
// stream dies.
struct HandleCloser {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleCloser>;

// The static runs the initialisation once; a failure is remembered for the rest of the process.
bool libraryReady() {
    // mpg123_init is needed (and harmless to repeat) before libmpg123 1.27.
    static const bool ok = mpg123_init() == MPG123_OK;
    return ok;
}

std::string seconds(long long frames, int rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", rate > 0 ? static_cast<double>(frames) / rate : 0.0);
    return text;
}

class Mp3Stream final : public PcmStream {
public:
    Mp3Stream(Handle handle, int rate, int channels, long long expected)
        : h_(std::move(handle)), rate_(rate), channels_(channels), expected_(expected) {}

    [[nodiscard]] int rate() const override { return rate_; }

    // Loops until the request is filled or the stream ends, since one decoder call may deliver
    // less than asked. A short result therefore means the end, and callers may take 0 as final
    // until a rewind.
    std::size_t read(float* out, std::size_t frames) override {
        std::size_t got = 0;
        while (got < frames && !ended_) {
            const std::size_t want = std::min(frames - got, kChunkFrames);
            // Room for two channels even when the stream is mono.
            buffer_.resize(want * 2);
            std::size_t bytes = 0;
            const int r = mpg123_read(h_.get(), reinterpret_cast<unsigned char*>(buffer_.data()),
                                      want * static_cast<std::size_t>(channels_) * sizeof(short), &bytes);
            // Samples to frames, by the channel count the block was asked for with; a format
            // change is taken up only after this block is copied.
            const std::size_t count = bytes / (sizeof(short) * static_cast<std::size_t>(channels_));
            for (std::size_t i = 0; i < count; ++i) {
                // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
                const float left = static_cast<float>(buffer_[i * channels_]) / 32768.0f;
                out[2 * (got + i)] = left;
                out[2 * (got + i) + 1] =
                    channels_ > 1 ? static_cast<float>(buffer_[i * channels_ + 1]) / 32768.0f : left;
            }
            got += count;
            decoded_ += static_cast<long long>(count);
            if (r == MPG123_OK) continue;
            // The decoder stops here to announce a format change, which is no error: the new
            // channel count applies from the next block on.
            if (r == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0, encoding = 0;
                if (mpg123_getformat(h_.get(), &rate, &channels, &encoding) == MPG123_OK && channels >= 1)
                    channels_ = std::min(channels, 2);
                continue;
            }
            ended_ = true;
            // The frames of this last block are already in the output. A clean end can still come
            // too early, so it is checked against the promised length with a slack of 2304 frames
            // plus 2 %. With 7,938,000 frames promised (180 s at 44,100 Hz) the slack is 161,064,
            // so a stream ending below 7,776,936 frames is reported.
            if (r != MPG123_DONE) {
                damaged("damaged data at " + seconds(decoded_, rate_) + " s (" + mpg123_plain_strerror(r) +
                        "); the music ends there");
            } else if (expected_ > 0 && decoded_ + kSlackFrames + expected_ / 50 < expected_) {
                damaged("the music stops at " + seconds(decoded_, rate_) + " s of " +
                        seconds(expected_, rate_) + " s: the file is cut short or damaged");
            }
        }
        return got;
    }

    bool rewind() override {
        if (mpg123_seek(h_.get(), 0, SEEK_SET) < 0) return false;
        // Only the position and the count start over; the flag for a note already given stays, so
        // looping music does not repeat its complaint.
        ended_ = false;
        decoded_ = 0;
        return true;
    }

    std::optional<std::string> takeDamage() override {
        // A moved-from optional still counts as holding a value, hence the reset.
        std::optional<std::string> note = std::move(damage_);
        damage_.reset();
        return note;
    }

private:
    // Decoded per call to libmpg123, at most; the stream holds no more.
    static constexpr std::size_t kChunkFrames = 4096;
    // Two MP3 frames: what an encoder's padding may leave out of a length.
    static constexpr long long kSlackFrames = 2304;

    void damaged(std::string text) {
        if (said_) return;
        said_ = true;
        damage_ = std::move(text);
    }

    Handle h_;
    int rate_;
    int channels_;
    long long expected_; // frames the file's header promises; 0 when unknown
    long long decoded_ = 0;
    bool ended_ = false;
    bool said_ = false;
    std::optional<std::string> damage_;
    std::vector<short> buffer_;
};

} // namespace

std::unique_ptr<PcmStream> Mp3Decoder::openStream(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<PcmStream> {
        if (error) *error = why;
        return nullptr;
    };
    if (!libraryReady()) return fail("libmpg123 did not start");
    int err = MPG123_OK;
    Handle h(mpg123_new(nullptr, &err));
    if (!h) return fail("libmpg123: no decoder");
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Signed 16-bit output at any rate the stream has: every libmpg123 build
    // offers it, while float output is optional.
    mpg123_format_none(h.get());
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(h.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(h.get(), path.c_str()) != MPG123_OK) return fail("cannot open " + path);

    long rate = 0;
    int channels = 0, encoding = 0;
    // The copy loop in the stream reads shorts in one or two channels, so anything else is refused
    // here.
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        encoding != MPG123_ENC_SIGNED_16 || channels < 1 || channels > 2)
        return fail("no MP3 stream in " + path);
    // Read before the handle moves into the stream. An unknown length comes back negative and is
    // passed on as 0, which switches off the check for an early end.
    const off_t length = mpg123_length(h.get());
    return std::make_unique<Mp3Stream>(std::move(h), static_cast<int>(rate), channels,
                                       length > 0 ? static_cast<long long>(length) : 0);
}

std::optional<PcmClip> Mp3Decoder::decodeFile(const std::string& path, std::string* error) {
    std::unique_ptr<PcmStream> stream = openStream(path, error);
    if (!stream) return std::nullopt;
    PcmClip clip;
    clip.rate = stream->rate();
    // Whatever decoded before a damaged frame is kept.
    constexpr std::size_t kStep = 16 * 1024;
    for (;;) {
        const std::size_t have = clip.frames.size();
        // Grows by a full step, two floats per frame, then shrinks to what arrived, so the final
        // empty read leaves no silence at the end.
        clip.frames.resize(have + 2 * kStep);
        const std::size_t got = stream->read(clip.frames.data() + have, kStep);
        clip.frames.resize(have + 2 * got);
        if (got == 0) break;
    }
    clip.frames.shrink_to_fit();
    if (clip.frames.empty()) {
        if (error) *error = "no audio in " + path;
        return std::nullopt;
    }
    return clip;
}

} // namespace salon::desktop
