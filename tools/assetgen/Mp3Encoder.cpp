#include "tools/assetgen/Mp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstring>

namespace assetgen {

std::vector<std::uint8_t> encodeMp3(const std::vector<float>& samples, int sampleRate, int kbps) {
    lame_t lame = lame_init();
    if (!lame) return {};
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, sampleRate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 1);
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return {};
    }
    std::vector<std::uint8_t> out(samples.size() * 5 / 4 + 7200 * 2);
    // LAME reads floats in the -32768..32767 range for the non-normalised call; use the normalised one.
    std::vector<float> clamped(samples.size());
    std::transform(samples.begin(), samples.end(), clamped.begin(),
                   [](float s) { return std::clamp(s, -1.0f, 1.0f); });
    int n =
        lame_encode_buffer_ieee_float(lame, clamped.data(), clamped.data(), static_cast<int>(clamped.size()),
                                      out.data(), static_cast<int>(out.size()));
    if (n < 0) {
        lame_close(lame);
        return {};
    }
    int m = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    if (m < 0) m = 0;
    out.resize(static_cast<std::size_t>(n + m));
    // The first frame was reserved for the Info tag; fill it in now that the totals are known.
    unsigned char tag[2880];
    const std::size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= out.size()) std::memcpy(out.data(), tag, tagSize);
    lame_close(lame);
    return out;
}

} // namespace assetgen
