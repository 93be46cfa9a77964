// Any bytes through the settings file reader; what it accepts must write
// back to the same bytes unless it mended invalid UTF-8.
#include "engine/store/SettingsCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto decoded = engine::SettingsCodec::decode(text);
    if (decoded.ok && decoded.notes.empty() && engine::SettingsCodec::encode(decoded.values) != text)
        std::abort();
    // A file sealed after damage reaches the reader behind the checksum.
    (void)engine::SettingsCodec::decode(engine::SettingsCodec::seal(text));
    return 0;
}
