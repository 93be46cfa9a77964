#include "platform/desktop/Mp3Decoder.h"

#include <mpg123.h>

#include <memory>

namespace salon::desktop {

namespace {

struct HandleCloser {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

bool libraryReady() {
    // mpg123_init is needed (and harmless to repeat) before libmpg123 1.27.
    static const bool ok = mpg123_init() == MPG123_OK;
    return ok;
}

} // namespace

std::optional<PcmClip> Mp3Decoder::decodeFile(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<PcmClip> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!libraryReady()) return fail("libmpg123 did not start");
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleCloser> h(mpg123_new(nullptr, &err));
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
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        encoding != MPG123_ENC_SIGNED_16 || channels < 1)
        return fail("no MP3 stream in " + path);

    PcmClip clip;
    clip.rate = static_cast<int>(rate);
    std::vector<short> buffer(32 * 1024);
    for (;;) {
        size_t done = 0;
        int r = mpg123_read(h.get(), reinterpret_cast<unsigned char*>(buffer.data()),
                            buffer.size() * sizeof(short), &done);
        if (r == MPG123_NEW_FORMAT) {
            mpg123_getformat(h.get(), &rate, &channels, &encoding);
            continue;
        }
        std::size_t count = done / sizeof(short);
        const auto step = static_cast<std::size_t>(channels);
        for (std::size_t i = 0; i + step <= count; i += step) {
            float left = static_cast<float>(buffer[i]) / 32768.0f;
            float right = channels > 1 ? static_cast<float>(buffer[i + 1]) / 32768.0f : left;
            clip.frames.push_back(left);
            clip.frames.push_back(right);
        }
        if (r == MPG123_DONE) break;
        if (r != MPG123_OK) {
            if (clip.frames.empty()) return fail("cannot decode " + path);
            break; // keep what decoded before a damaged frame
        }
    }
    if (clip.frames.empty()) return fail("no audio in " + path);
    return clip;
}

} // namespace salon::desktop
