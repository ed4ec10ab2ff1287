#pragma once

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

// S := (T1 + T2) + T3 + T4, as stored; the first sum is the caller's.
inline Real6 SumOfTerms(long double t1_plus_t2, long double t3, long double t4) {
  return ExtendedToReal6(Add(Add(t1_plus_t2, t3), t4));
}

// T / S, as stored.
inline Real6 Weight(long double term, Real6 sum) { return ExtendedToReal6(Divide(term, Real6ToExtended(sum))); }

struct BlendWeights {
  long double w1, w2, w3, w4;  // each a stored Real6, widened
};

inline BlendWeights WidenWeights(Real6 w1, Real6 w2, Real6 w3, Real6 w4) {
  return {Real6ToExtended(w1), Real6ToExtended(w2), Real6ToExtended(w3), Real6ToExtended(w4)};
}

inline constexpr std::int32_t kChannelMax = 255;

// One channel: w1*c0 + w2*cX + w3*c0 + w4*cY in that order, truncated, kept in 0..255.
inline std::int32_t MixChannel(const BlendWeights& w, std::int32_t c0, std::int32_t cX, std::int32_t cY) {
  long double sum = Multiply(w.w1, Widen(c0));
  sum = Add(sum, Multiply(w.w2, Widen(cX)));
  sum = Add(sum, Multiply(w.w3, Widen(c0)));
  sum = Add(sum, Multiply(w.w4, Widen(cY)));
  std::int32_t v = TruncToInt32(sum);
  if (v > kChannelMax) v = kChannelMax;
  if (v < 0) v = 0;
  return v;
}

// The blended colour of three pixels under one set of weights.
inline TColor MixPixel(const BlendWeights& w, std::int32_t b0, std::int32_t g0, std::int32_t r0,
                       std::int32_t bX, std::int32_t gX, std::int32_t rX,
                       std::int32_t bY, std::int32_t gY, std::int32_t rY) {
  const std::int32_t blue = MixChannel(w, b0, bX, bY);
  const std::int32_t green = MixChannel(w, g0, gX, gY);
  const std::int32_t red = MixChannel(w, r0, rX, rY);
  return MakeColor(blue, green, red);
}

}  // namespace tessmo
