#pragma once

#include <algorithm>
#include <cstdint>

#include "tile/detail/channel_mix.h"
#include "tile/pixel_surface.h"

// MixChannel for channels 0..255, told from doubles wherever they suffice.
namespace tessmo {

namespace mix_detail {
// The estimate below is the same sum in doubles. Weights are Real6 values
// (40 bits) and channels at most 255 (8 bits), so every product is exact in
// both formats, every term is at least 0, and every partial sum lies below
// 256, where half a double unit is 2^-46 and half an extended one 2^-57.
// Three roundings each way: the estimate lies within 3 * (2^-46 + 2^-57)
// < 2^-44 (about 5.7e-14) of the extended sum. Forming estimate +- guard
// rounds by at most 2^-46 more, so an estimate more than 2^-44 + 2^-46 from
// every whole number truncates as that sum does: the guard leaves a factor
// of 12. A uniform colour's sum lies about 1e-11 off its colour when the
// weights do not sum to 1 exactly, well outside the guard.
inline constexpr double kEstimateGuard = 1.0 / (1LL << 40);
// Near a whole number the exact sum lies within 2^-55 of the extended one
// (three roundings of half an extended unit, 2^-57 each, below 256), and the
// double sum plus its errors carries the exact sum's distance from that number
// to within a relative 2^-53 plus 2^-99. Beyond this guard both sums lie on
// the same side of the number. Headroom: 2^5.
inline constexpr double kExactGuard = 1.0 / (1LL << 50);
}  // namespace mix_detail

// The sum of a channel that lies near a whole number, decided exactly.
std::int32_t MixChannelNearWhole(const BlendWeights& w, std::int32_t c0, std::int32_t c_x, std::int32_t c_y);

inline std::int32_t MixChannelFast(const BlendWeights& w, std::int32_t c0, std::int32_t c_x, std::int32_t c_y) {
  using namespace mix_detail;
  const double estimate = ((w.w1 * c0 + w.w2 * c_x) + w.w3 * c0) + w.w4 * c_y;
  const auto below = static_cast<std::int32_t>(estimate - kEstimateGuard);
  if (below == static_cast<std::int32_t>(estimate + kEstimateGuard)) return std::min(below, kChannelMax);
  return MixChannelNearWhole(w, c0, c_x, c_y);
}

// The blended colour of three pixels under one set of weights. A channel
// whose three values equal red's comes out as red does, which spares grey
// pictures two of their three sums.
inline TColor MixColors(const BlendWeights& w, TColor p0, TColor px, TColor py) {
  auto same = [](TColor c, int shift) { return ((c >> shift) & 0xFF) == (c & 0xFF); };
  const std::int32_t red = MixChannelFast(w, RedOf(p0), RedOf(px), RedOf(py));
  const std::int32_t green = same(p0, 8) && same(px, 8) && same(py, 8)
                                 ? red
                                 : MixChannelFast(w, GreenOf(p0), GreenOf(px), GreenOf(py));
  const std::int32_t blue = same(p0, 16) && same(px, 16) && same(py, 16)
                                ? red
                                : MixChannelFast(w, BlueOf(p0), BlueOf(px), BlueOf(py));
  return MakeColor(blue, green, red);
}

}  // namespace tessmo
