#pragma once

#include <cstdint>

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

}  // namespace tessmo
