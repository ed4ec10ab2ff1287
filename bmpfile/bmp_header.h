#pragma once

#include <array>
#include <cstdint>

#include "bmpfile/bmp_layout.h"

namespace tessmo {

using BmpHeader = std::array<std::uint8_t, kHeaderSize>;

// The file and info headers of an uncompressed W x H 24-bit BMP, rows bottom-up.
BmpHeader MakeBmpHeader(std::uint32_t W, std::uint32_t H);

}  // namespace tessmo
