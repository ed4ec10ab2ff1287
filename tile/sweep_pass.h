#pragma once

#include <array>
#include <cstdint>

#include "tile/real6.h"

namespace tessmo {

// A quadrant pass: on each axis the near side runs 0 .. half (centre line
// included), the far side half + 1 .. size - 1.
struct Pass {
  bool right;
  bool bottom;
};
inline constexpr std::array<Pass, 4> kPasses{{{false, false}, {true, false}, {false, true}, {true, true}}};

inline int FirstOf(bool far_side, std::int16_t half) { return far_side ? half + 1 : 0; }
inline int LastOf(bool far_side, std::int16_t size, std::int16_t half) { return far_side ? size - 1 : half; }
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
