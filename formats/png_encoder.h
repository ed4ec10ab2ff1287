#pragma once

#include <cstdint>
#include <vector>

#include "tile/pixel_surface.h"

namespace tessmo {

// The PNG file of `colors` (RGB), with `alpha`'s red channel as its alpha
// when given (RGBA), 8 bits a channel. Bands of rows are filtered and
// deflated on `threads` threads at once, each band ending on a byte boundary
// of one zlib stream, so the file is an ordinary PNG that any reader takes.
std::vector<std::uint8_t> EncodePng(const PixelSurface& colors, const PixelSurface* alpha, int threads);

}  // namespace tessmo
