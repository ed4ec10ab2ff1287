#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/detail/sample_rows.h"

namespace tessmo {

// The PNG file of `rows` in their own layout and depth (grey, grey and
// alpha, RGB or RGBA; 8 or 16 bits), with `icc_profile` in an iCCP chunk
// when it is not empty. Bands of rows are filtered and deflated on up to
// `threads` threads at once (as many as the system starts, the calling
// thread among them), each band ending on a byte boundary of one zlib
// stream, so the file is an ordinary PNG that any reader takes.
std::vector<std::uint8_t> EncodePng(const SampleRows& rows, std::span<const std::uint8_t> icc_profile, int threads);

}  // namespace tessmo
