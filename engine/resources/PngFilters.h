// Undoing the per-row filters of PNG image data (none, sub, up, average,
// Paeth), with SSE2 for 3- and 4-byte pixels where the target has it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::png {

// Writes the unfiltered bytes of one row of `n` bytes to `dst`. `src` holds
// the filtered bytes; it may be `dst` itself or lie after it (a row moving up
// within one buffer). `prev` is the previous unfiltered row, null for the
// first row of an image or pass. `bpp` is the distance in bytes between
// corresponding bytes of neighbouring pixels (at least 1). False for an
// unknown filter type.
[[nodiscard]] bool unfilterRow(std::uint8_t filter, std::uint8_t* dst, const std::uint8_t* src,
                               const std::uint8_t* prev, std::size_t n, int bpp);

} // namespace engine::png
