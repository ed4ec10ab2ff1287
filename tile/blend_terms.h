#pragma once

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

// S and the weights are Real6 variables; the per-pixel steps hand on the
// value such a variable holds (StoredValue), which is all that is read of it.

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

// Where a channel's sum lies farther than this from a whole number, a double
// estimate of it truncates as the extended sum does: weights and channels are
// exact in doubles, and the estimate's few roundings stay below 1e-12.
inline constexpr double kWholeNumberGuard = 1.0 / (1 << 24);

// MixChannel for channels 0..255, which cannot make a sum negative: the
// estimate first, the extended sum only where the estimate is too near a
// whole number (as for a uniform colour, whose sum is that colour within 1e-13).
inline std::int32_t MixChannelFast(const BlendWeights& w, std::int32_t c0, std::int32_t cX, std::int32_t cY) {
  const double estimate = (w.w1 + w.w3) * c0 + w.w2 * cX + w.w4 * cY;
  const auto below = static_cast<std::int32_t>(estimate - kWholeNumberGuard);
  const auto above = static_cast<std::int32_t>(estimate + kWholeNumberGuard);
  if (below != above) {
    return MixChannel(w, kChannelValues[static_cast<std::size_t>(c0)], kChannelValues[static_cast<std::size_t>(cX)],
                      kChannelValues[static_cast<std::size_t>(cY)]);
  }
  return below > kChannelMax ? kChannelMax : below;
}

// The blended colour of three pixels under one set of weights.
inline TColor MixColors(const BlendWeights& w, TColor p0, TColor px, TColor py) {
  const std::int32_t blue = MixChannelFast(w, BlueOf(p0), BlueOf(px), BlueOf(py));
  const std::int32_t green = MixChannelFast(w, GreenOf(p0), GreenOf(px), GreenOf(py));
  const std::int32_t red = MixChannelFast(w, RedOf(p0), RedOf(px), RedOf(py));
  return MakeColor(blue, green, red);
}

}  // namespace tessmo
