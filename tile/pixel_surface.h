#pragma once

#include <cstdint>

namespace tessmo {

// 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23.
using TColor = std::uint32_t;

// What a read outside a surface yields: all three channels read as 255.
inline constexpr TColor kOutsideColor = 0xFFFFFFFFu;

inline constexpr std::int32_t BlueOf(TColor c) { return static_cast<std::int32_t>((c & 0xFF0000u) >> 16); }
inline constexpr std::int32_t GreenOf(TColor c) { return static_cast<std::int32_t>((c & 0xFF00u) >> 8); }
inline constexpr std::int32_t RedOf(TColor c) { return static_cast<std::int32_t>(c & 0xFFu); }
inline constexpr TColor MakeColor(std::int32_t blue, std::int32_t green, std::int32_t red) {
  return static_cast<TColor>(blue * 65536 + green * 256 + red);
}

// A picture the engine and the writer work on. Pixel() outside 0 <= x < Width(),
// 0 <= y < Height() returns kOutsideColor by testing the coordinates; it never
// touches memory outside the picture.
class PixelSurface {
 public:
  virtual ~PixelSurface() = default;

  virtual std::int16_t Width() const = 0;
  virtual std::int16_t Height() const = 0;
  virtual TColor Pixel(int x, int y) const = 0;
  virtual void SetPixel(int x, int y, TColor color) = 0;

  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }
};

}  // namespace tessmo
