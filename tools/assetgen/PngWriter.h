// PNG encoding of straight-alpha RGBA pixels with libpng: no time or text
// chunks and fixed settings, so equal pixels always give equal bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

[[nodiscard]] std::vector<std::uint8_t> encodePng(int width, int height,
                                                  const std::vector<std::uint8_t>& rgba);
// Decodes any PNG to straight RGBA (for the contact sheets); false on failure.
bool decodePng(const std::vector<std::uint8_t>& bytes, int& width, int& height,
               std::vector<std::uint8_t>& rgba);

} // namespace assetgen
