#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/detail/sample_rows.h"

namespace tessmo {

// The lossless WebP file of `rows` (8 bits; 16-bit samples to the nearest,
// grey as RGB), with alpha when they have it, and `icc_profile` in an ICCP
// chunk through libwebpmux when it is not empty. Every pixel keeps its
// colour, the fully transparent ones too. Want of memory anywhere raises
// std::bad_alloc.
std::vector<std::uint8_t> EncodeWebp(const SampleRows& rows, std::span<const std::uint8_t> icc_profile);

}  // namespace tessmo
