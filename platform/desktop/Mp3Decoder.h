// Decodes MP3 files with libmpg123 into interleaved stereo float samples in
// -1..1 at the file's own rate (mono is doubled to both sides): a short
// sound whole, music as it plays.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace salon::desktop {

struct PcmClip {
    int rate = 0;              // frames per second
    std::vector<float> frames; // interleaved left, right
    [[nodiscard]] std::size_t frameCount() const { return frames.size() / 2; }
};

// Sound decoded as it plays, a little ahead of the player.
class PcmStream {
public:
    virtual ~PcmStream() = default;
    [[nodiscard]] virtual int rate() const = 0;
    // Up to `frames` frames into `out` (interleaved left, right); fewer only
    // where the stream ends, 0 after it.
    virtual std::size_t read(float* out, std::size_t frames) = 0;
    // Back to the first frame; false when the stream cannot start again.
    virtual bool rewind() = 0;
    // What to say, once, about a stream that stopped before its end at
    // damaged or missing data; nullopt otherwise, and after the first time.
    virtual std::optional<std::string> takeDamage() { return std::nullopt; }
};

class Mp3Decoder {
public:
    // nullopt, with the reason in `error`, for a file that cannot be read or
    // holds no audio.
    [[nodiscard]] static std::optional<PcmClip> decodeFile(const std::string& path,
                                                           std::string* error = nullptr);
    // The file as a stream, holding a few thousand frames at a time whatever
    // its length; null, with the reason in `error`, as for decodeFile.
    [[nodiscard]] static std::unique_ptr<PcmStream> openStream(const std::string& path,
                                                               std::string* error = nullptr);
};

} // namespace salon::desktop
