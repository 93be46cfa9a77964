// MP3 encoding of mono float samples with LAME: constant bit rate, no ID3
// tag, and a LAME/Info header frame carrying the encoder delay and padding so
// that decoders can play a loop without a gap. Same samples, same bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

[[nodiscard]] std::vector<std::uint8_t> encodeMp3(const std::vector<float>& samples, int sampleRate,
                                                  int kbps);

} // namespace assetgen
