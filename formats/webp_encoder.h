#pragma once

#include <cstdint>
#include <vector>

#include "tile/pixel_surface.h"

namespace tessmo {

// The lossless WebP file of `colors`, with `alpha`'s red channel as its alpha
// when given. Every pixel keeps its colour, the fully transparent ones too,
// which Qt's writer lets the encoder change.
std::vector<std::uint8_t> EncodeWebp(const PixelSurface& colors, const PixelSurface* alpha);

}  // namespace tessmo
