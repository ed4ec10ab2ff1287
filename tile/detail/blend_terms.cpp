/*
 * Turns a distance and a mixing coefficient into the inverse-power terms that the blend weighs
 * pixels by. Values pass between steps as Real6, while the arithmetic within a step is extended.
 */
#include "tile/detail/blend_terms.h"

#include "tile/blend_pixel.h"

namespace tessmo {

namespace {
// Literals enter as extended values rounded from the decimal.
constexpr long double kLowerLimit = 0.01L;
constexpr long double kUpperLimit = 0.99L;
constexpr long double kCoefficientDivisor = 10.0L;
constexpr long double kOne = 1.0L;

long double Reciprocal(Real6 value) { return Divide(kOne, Real6ToExtended(value)); }
}  // namespace

// Coefficient 15 gives K = 1.5; coefficient 0 gives K = 0, which makes every term 1.
Real6 CurveK(std::int32_t coefficient) { return ExtendedToReal6(Divide(Widen(coefficient), kCoefficientDivisor)); }

bool BelowLowerLimit(Real6 distance) { return Compare(Real6ToExtended(distance), kLowerLimit) < 0; }
bool AboveUpperLimit(Real6 distance) { return Compare(Real6ToExtended(distance), kUpperLimit) > 0; }
Real6 LowerLimit() { return ExtendedToReal6(kLowerLimit); }
Real6 UpperLimit() { return ExtendedToReal6(kUpperLimit); }

Real6 LimitDistance(Real6 distance) {
  if (BelowLowerLimit(distance)) return LowerLimit();
  if (AboveUpperLimit(distance)) return UpperLimit();
  return distance;
}

// Grows as the distance shrinks: with K = 2, d = 0.5 gives 4 and d = 0.25 gives 16.
long double NearTerm(Real6 limited, Real6 curve_k) { return Reciprocal(PowerReal(limited, curve_k)); }

long double FarTerm(Real6 limited, Real6 curve_k) {
  // 1 - d is passed as a parameter, so it is stored first.
  const Real6 complement = ExtendedToReal6(Subtract(kOne, Real6ToExtended(limited)));
  // The upper limit on d keeps the complement above 0, as PowerReal requires.
  return Reciprocal(PowerReal(complement, curve_k));
}

}  // namespace tessmo
