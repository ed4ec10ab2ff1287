#pragma once

#include <cstdint>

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

inline std::int32_t ProgressValue(std::int16_t counter, std::int16_t half_w) {
  constexpr long double kProgressScale = 25.0L;
  return TruncToInt32(Multiply(Divide(Widen(counter), Widen(half_w)), kProgressScale));
}

}  // namespace tessmo
