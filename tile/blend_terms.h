#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "tile/pixel_surface.h"
#include "tile/real6.h"

// The steps of BlendPixel, one routine each, so that the sweep's fast path can
// evaluate the per-column and per-row steps once and still compute exactly
// what BlendPixel computes.
namespace tessmo {

// The coefficient divided by 10, as stored.
Real6 CurveK(std::int32_t coefficient);

// The distance limits compare against the extended literals 0.01 and 0.99; a
// replaced distance is the Real6 nearest to them.
bool BelowLowerLimit(Real6 distance);
bool AboveUpperLimit(Real6 distance);
Real6 LowerLimit();
Real6 UpperLimit();
Real6 LimitDistance(Real6 distance);

// 1 / d^K (T1, T3) and 1 / (1 - d)^K (T2, T4) for a limited distance d.
long double NearTerm(Real6 limited, Real6 curve_k);
long double FarTerm(Real6 limited, Real6 curve_k);

// The per-pixel steps stay inline: the fast path runs them for every pixel.
// S and the weights are Real6 variables; these steps hand on the value such a
// variable holds, which is all that is ever read of it.

// S := (T1 + T2) + T3 + T4, as stored; the first sum is the caller's.
inline long double SumOfTerms(long double t1_plus_t2, long double t3, long double t4) {
  return StoredValue(Add(Add(t1_plus_t2, t3), t4));
}

// w := T / S, as stored.
inline double Weight(long double term, long double sum) { return StoredDouble(Divide(term, sum)); }

struct BlendWeights {
  double w1, w2, w3, w4;  // Real6 values, which doubles hold exactly
};

inline constexpr std::int32_t kChannelMax = 255;

// One channel: w1*c0 + w2*cX + w3*c0 + w4*cY in that order, truncated, kept
// in 0..255. Products and sums of finite weights and channels are never
// undefined (and a NaN would still be reported by the truncation), so these
// operations go unchecked.
inline std::int32_t MixChannel(const BlendWeights& w, long double c0, long double cX, long double cY) {
  long double sum = static_cast<long double>(w.w1) * c0;
  sum = sum + static_cast<long double>(w.w2) * cX;
  sum = sum + static_cast<long double>(w.w3) * c0;
  sum = sum + static_cast<long double>(w.w4) * cY;
  std::int32_t v = TruncToInt32(sum);
  if (v > kChannelMax) v = kChannelMax;
  if (v < 0) v = 0;
  return v;
}

// Every channel value a TColor holds, widened once.
inline constexpr std::array<long double, kChannelMax + 1> kChannelValues = [] {
  std::array<long double, kChannelMax + 1> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<long double>(i);
  return values;
}();

// MixChannel for channels 0..255, told from doubles wherever they suffice.
// The weights are Real6 values and the channels small integers, so every
// product is exact in a double, every term is at least 0, and the extended
// sum lies within 3 * 2^-56 of the exact one.
namespace mix_detail {
// A plain double sum lies within 1e-12 of the exact one.
inline constexpr double kEstimateGuard = 1.0 / (1 << 24);
}  // namespace mix_detail

// The sum of a channel that lies near a whole number, decided exactly.
std::int32_t MixChannelNearWhole(const BlendWeights& w, std::int32_t c0, std::int32_t cX, std::int32_t cY);

inline std::int32_t MixChannelFast(const BlendWeights& w, std::int32_t c0, std::int32_t cX, std::int32_t cY) {
  using namespace mix_detail;
  const double estimate = ((w.w1 * c0 + w.w2 * cX) + w.w3 * c0) + w.w4 * cY;
  const auto below = static_cast<std::int32_t>(estimate - kEstimateGuard);
  if (below == static_cast<std::int32_t>(estimate + kEstimateGuard)) return std::min(below, kChannelMax);
  return MixChannelNearWhole(w, c0, cX, cY);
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
