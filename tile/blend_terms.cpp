#include "tile/blend_terms.h"

#include "tile/blend_pixel.h"

namespace tessmo {

namespace {
// Literals enter as extended values rounded from the decimal.
constexpr long double kLowerLimit = 0.01L;
constexpr long double kUpperLimit = 0.99L;
constexpr long double kCoefficientDivisor = 10.0L;
constexpr long double kOne = 1.0L;

// Well above the extended sum's own error.
constexpr double kExactGuard = 1.0 / (1LL << 50);

long double Reciprocal(Real6 value) { return Divide(kOne, Real6ToExtended(value)); }

// a + b as a double and the exact error of that double.
void TwoSum(double a, double b, double& sum, double& error) {
  sum = a + b;
  const double b_part = sum - a;
  error = (a - (sum - b_part)) + (b - b_part);
}
}  // namespace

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

long double NearTerm(Real6 limited, Real6 curve_k) { return Reciprocal(PowerReal(limited, curve_k)); }

long double FarTerm(Real6 limited, Real6 curve_k) {
  // 1 - d is passed as a parameter, so it is stored first.
  const Real6 complement = ExtendedToReal6(Subtract(kOne, Real6ToExtended(limited)));
  return Reciprocal(PowerReal(complement, curve_k));
}

// Near a whole number n (as for a uniform colour, whose sum is that colour
// within about 1e-13): the exact sum as a double plus its error, and its side
// of n; only on n itself the extended sum decides.
std::int32_t MixChannelNearWhole(const BlendWeights& w, std::int32_t c0, std::int32_t cX, std::int32_t cY) {
  double sum = 0.0;
  double e1 = 0.0;
  double e2 = 0.0;
  double e3 = 0.0;
  TwoSum(w.w1 * c0, w.w2 * cX, sum, e1);
  TwoSum(sum, w.w3 * c0, sum, e2);
  TwoSum(sum, w.w4 * cY, sum, e3);
  if (sum == 0.0) return 0;  // every term 0, the extended sum too
  const auto whole = static_cast<std::int32_t>(sum + 0.5);
  const double off = (sum - whole) + ((e1 + e2) + e3);
  if (off > kExactGuard) return std::min(whole, kChannelMax);
  if (off < -kExactGuard) return std::min(whole - 1, kChannelMax);
  return MixChannel(w, kChannelValues[static_cast<std::size_t>(c0)], kChannelValues[static_cast<std::size_t>(cX)],
                    kChannelValues[static_cast<std::size_t>(cY)]);
}

}  // namespace tessmo
