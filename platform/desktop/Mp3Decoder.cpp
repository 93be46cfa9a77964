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
    if (mpg123_open(h.get(), path.c_str()) != MPG123_OK) return fail("cannot open " + path);

    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
        return fail("no MP3 stream in " + path);
    // Ask for floats at the stream's own rate and channel count.
    mpg123_format_none(h.get());
    if (mpg123_format(h.get(), rate, channels, MPG123_ENC_FLOAT_32) != MPG123_OK)
        return fail("libmpg123 cannot give float samples");

    PcmClip clip;
    clip.rate = static_cast<int>(rate);
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        size_t done = 0;
        int r = mpg123_read(h.get(), buffer.data(), buffer.size(), &done);
        const float* samples = reinterpret_cast<const float*>(buffer.data());
        std::size_t count = done / sizeof(float);
        if (channels == 1) {
            for (std::size_t i = 0; i < count; ++i) {
                clip.frames.push_back(samples[i]);
                clip.frames.push_back(samples[i]);
            }
        } else {
            for (std::size_t i = 0; i + 1 < count; i += static_cast<std::size_t>(channels)) {
                clip.frames.push_back(samples[i]);
                clip.frames.push_back(samples[i + 1]);
            }
        }
        if (r == MPG123_NEW_FORMAT) continue;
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
