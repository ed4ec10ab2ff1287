#pragma once

#include <array>
#include <cstdint>

#include "tile/extended_ops.h"

namespace tessmo {

struct BlendWeights {
  double w1, w2, w3, w4;  // Real6 values, which doubles hold exactly
};

inline constexpr std::int32_t kChannelMax = 255;

// A channel's sum truncated and kept in 0..255.
inline std::int32_t ChannelOfSum(long double sum) {
  std::int32_t v = TruncToInt32(sum);
  if (v > kChannelMax) v = kChannelMax;
  if (v < 0) v = 0;
  return v;
}

// One channel: w1*c0 + w2*c_x + w3*c0 + w4*c_y in that order, truncated, kept
// in 0..255. Products and sums of finite weights and channels are never
// undefined (and a NaN would still be reported by the truncation), so these
// operations go unchecked.
inline std::int32_t MixChannel(const BlendWeights& w, long double c0, long double c_x, long double c_y) {
  long double sum = static_cast<long double>(w.w1) * c0;
  sum = sum + static_cast<long double>(w.w2) * c_x;
  sum = sum + static_cast<long double>(w.w3) * c0;
  sum = sum + static_cast<long double>(w.w4) * c_y;
  return ChannelOfSum(sum);
}

// One channel along one axis: w_near*c0 + w_far*c_partner, as MixChannel.
inline std::int32_t MixChannelPair(double w_near, double w_far, long double c0, long double c_partner) {
  long double sum = static_cast<long double>(w_near) * c0;
  sum = sum + static_cast<long double>(w_far) * c_partner;
  return ChannelOfSum(sum);
}

// Every channel value a TColor holds, widened once.
inline constexpr std::array<long double, kChannelMax + 1> kChannelValues = [] {
  std::array<long double, kChannelMax + 1> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<long double>(i);
  return values;
}();

}  // namespace tessmo
