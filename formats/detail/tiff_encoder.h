#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/detail/sample_rows.h"

namespace tessmo {

// The TIFF file of `rows` through libtiff, LZW-compressed, in their own
// layout and depth: grey or RGB, alpha as an unassociated extra sample
// (straight, as it is), 8 or 16 bits; `icc_profile` as tag 34675 when it is
// not empty. No orientation tag: the rows are upright.
std::vector<std::uint8_t> EncodeTiff(const SampleRows& rows, std::span<const std::uint8_t> icc_profile);

}  // namespace tessmo
