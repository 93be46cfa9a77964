// Decodes a whole MP3 file with libmpg123 into interleaved stereo float
// samples in -1..1 at the file's own rate (mono is doubled to both sides).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace salon::desktop {

struct PcmClip {
    int rate = 0;              // frames per second
    std::vector<float> frames; // interleaved left, right
    [[nodiscard]] std::size_t frameCount() const { return frames.size() / 2; }
};

class Mp3Decoder {
public:
    // nullopt, with the reason in `error`, for a file that cannot be read or
    // holds no audio.
    [[nodiscard]] static std::optional<PcmClip> decodeFile(const std::string& path,
                                                           std::string* error = nullptr);
};

} // namespace salon::desktop
