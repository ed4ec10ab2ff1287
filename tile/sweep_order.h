#pragma once

#include <array>
#include <cstdint>

namespace tessmo {

// The order the sweep makes its pixels in, which its hooks follow: four
// quadrant passes, column by column, each column's rows downwards. On each
// axis the near side runs 0 .. half (centre line included), the far side
// half + 1 .. size - 1.
struct Pass {
  bool right;
  bool bottom;
};
inline constexpr std::array<Pass, 4> kPasses{{{false, false}, {true, false}, {false, true}, {true, true}}};

inline int FirstOf(bool far_side, std::int16_t half) { return far_side ? half + 1 : 0; }
inline int LastOf(bool far_side, std::int16_t size, std::int16_t half) { return far_side ? size - 1 : half; }

}  // namespace tessmo
