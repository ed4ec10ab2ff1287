#pragma once

#include <cstdint>

#include "tile/pixel_surface.h"

namespace tessmo {

// A colour as three bytes, blue, green, red: a pixel of a 24-bit BMP file,
// and of PackedSurface, which keeps the file's bytes.
inline constexpr int kBytesPerPixel = 3;

// Exactly three bytes, bits 24-31 dropped: the next pixel may be another
// thread's, and an outside read (kOutsideColor) lands as white.
inline void PackBgr(std::uint8_t* at, TColor color) {
  at[0] = static_cast<std::uint8_t>(BlueOf(color));
  at[1] = static_cast<std::uint8_t>(GreenOf(color));
  at[2] = static_cast<std::uint8_t>(RedOf(color));
}

inline TColor UnpackBgr(const std::uint8_t* at) { return MakeColor(at[0], at[1], at[2]); }

}  // namespace tessmo
