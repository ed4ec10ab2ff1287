#pragma once

#include <cstdint>

#include "tile/blend_pixel.h"
#include "tile/blend_variant.h"
#include "tile/pixel_surface.h"
#include "tile/real6.h"
#include "tile/sweep_order.h"

namespace tessmo {

inline int PartnerOf(int coord, bool far_side, std::int16_t half) { return far_side ? coord - half : coord + half; }

// |coord - half| / half in the form of its side, as stored.
inline Real6 AxisDistance(int coord, bool far_side, std::int16_t half) {
  constexpr long double kOne = 1.0L;
  if (far_side) return ExtendedToReal6(Divide(Widen(coord - half), Widen(half)));
  return ExtendedToReal6(Subtract(kOne, Divide(Widen(coord), Widen(half))));
}

// One pixel of a pass as the rule is written: its distances, then BlendPixel
// of it and its partners; along one axis, that axis's distance, then
// BlendPixelOnOneAxis of it and its partner on that axis.
inline TColor LiteralPixel(int x, int y, const Pass& pass, std::int16_t half_w, std::int16_t half_h, TColor p0,
                           TColor px, TColor py, std::int32_t coefficient, BlendAxis axis = BlendAxis::kBoth) {
  TColor color = 0;
  switch (axis) {
    case BlendAxis::kBoth: {
      const Real6 dist_x = AxisDistance(x, pass.right, half_w);
      const Real6 dist_y = AxisDistance(y, pass.bottom, half_h);
      BlendPixel(BlueOf(p0), GreenOf(p0), RedOf(p0), BlueOf(px), GreenOf(px), RedOf(px), BlueOf(py), GreenOf(py),
                 RedOf(py), color, dist_x, dist_y, coefficient);
      break;
    }
    case BlendAxis::kX:
      BlendPixelOnOneAxis(BlueOf(p0), GreenOf(p0), RedOf(p0), BlueOf(px), GreenOf(px), RedOf(px), color,
                          AxisDistance(x, pass.right, half_w), coefficient);
      break;
    case BlendAxis::kY:
      BlendPixelOnOneAxis(BlueOf(p0), GreenOf(p0), RedOf(p0), BlueOf(py), GreenOf(py), RedOf(py), color,
                          AxisDistance(y, pass.bottom, half_h), coefficient);
      break;
  }
  return color;
}

// The column count over half the width, times 25, truncated. A blend along y
// needs no half of the width for its pixels, so a picture one column wide
// (half of it 0) is tiled too: half its width is taken as one half there,
// which gives 50 and 100 for its two columns.
inline std::int32_t ProgressValue(std::int16_t counter, std::int16_t half_w, BlendAxis axis) {
  constexpr long double kProgressScale = 25.0L;
  constexpr std::int32_t kOneHalfColumnScale = 50;
  if (half_w == 0 && axis == BlendAxis::kY) return counter * kOneHalfColumnScale;
  return TruncToInt32(Multiply(Divide(Widen(counter), Widen(half_w)), kProgressScale));
}

}  // namespace tessmo
