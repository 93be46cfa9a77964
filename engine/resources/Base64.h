// Base64 decoding as property lists and particle files write it: whitespace
// anywhere is skipped, '=' padding is optional.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// nullopt for a character outside the alphabet, padding in the middle, a
// dangling single character, or output longer than maxBytes.
[[nodiscard]] std::optional<std::vector<std::uint8_t>>
decodeBase64(std::string_view text, std::size_t maxBytes = std::size_t{64} << 20,
             std::string* error = nullptr);

} // namespace engine
