// Inflating gzip and zlib streams (embedded particle textures, packed data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct ZlibCodec;

enum class CompressionKind { None, Gzip, Zlib };

// Which wrapper the bytes start with: gzip (1F 8B) or a valid zlib header.
[[nodiscard]] CompressionKind detectCompression(std::span<const std::uint8_t> data);

// Inflates a gzip or zlib stream, as detected. nullopt for anything else, a
// corrupt or truncated stream, or output beyond maxBytes (decompression bombs
// stop there instead of exhausting memory).
[[nodiscard]] std::optional<std::vector<std::uint8_t>>
decompress(std::span<const std::uint8_t> data, std::size_t maxBytes = std::size_t{64} << 20,
           std::string* error = nullptr);
// The same with a given deflate codec instead of the build's.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> data,
                                                                  const ZlibCodec& zlib, std::size_t maxBytes,
                                                                  std::string* error = nullptr);

} // namespace engine
