#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/detail/sample_rows.h"

namespace tessmo {

// The baseline JPEG file of `rows` through libjpeg-turbo at `quality`:
// grey as grey, colour as YCbCr with halved chroma, 8 bits (16-bit samples
// to the nearest), alpha dropped; `icc_profile` in APP2 chunks when it is
// not empty. No EXIF: the rows are upright.
std::vector<std::uint8_t> EncodeJpeg(const SampleRows& rows, std::span<const std::uint8_t> icc_profile, int quality);

}  // namespace tessmo
