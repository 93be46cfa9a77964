// The libpng-based PNG reader the engine's own decoder replaced, kept as the
// reference that decoder must match pixel for pixel.
#pragma once

#include "engine/resources/Image.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace reference {

[[nodiscard]] std::optional<engine::Image> decodePngWithLibpng(std::span<const std::uint8_t> data,
                                                               std::string* error = nullptr);

} // namespace reference
