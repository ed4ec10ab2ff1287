#include "tile/blend_pixel.h"

#include "tile/blend_terms.h"

namespace tessmo {

namespace {
// Literals enter as extended values rounded from the decimal.
constexpr long double kLowerLimit = 0.01L;
constexpr long double kUpperLimit = 0.99L;
constexpr long double kCoefficientDivisor = 10.0L;
constexpr long double kOne = 1.0L;

long double Reciprocal(Real6 value) { return Divide(kOne, Real6ToExtended(value)); }
}  // namespace

Real6 PowerReal(Real6 X, Real6 Y) {
  const long double log_x = Ln(Real6ToExtended(X));
  return ExtendedToReal6(Exp(Multiply(log_x, Real6ToExtended(Y))));
}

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

void BlendPixel(std::int32_t b0, std::int32_t g0, std::int32_t r0,
                std::int32_t bX, std::int32_t gX, std::int32_t rX,
                std::int32_t bY, std::int32_t gY, std::int32_t rY,
                TColor& Result, Real6 DistX, Real6 DistY, std::int32_t coefficient) {
  Real6 a = DistX;
  Real6 b = DistY;
  if (BelowLowerLimit(a)) a = LowerLimit();
  if (BelowLowerLimit(b)) b = LowerLimit();
  if (AboveUpperLimit(a)) a = UpperLimit();
  if (AboveUpperLimit(b)) b = UpperLimit();

  const Real6 curve_k = CurveK(coefficient);

  // Named steps: the order of the faults is the order written.
  const long double t1 = NearTerm(a, curve_k);
  const long double t2 = FarTerm(a, curve_k);
  const long double t1_plus_t2 = Add(t1, t2);
  const long double t3 = NearTerm(b, curve_k);
  const long double t4 = FarTerm(b, curve_k);
  const long double s = SumOfTerms(t1_plus_t2, t3, t4);

  // The terms are evaluated again for the weights, as the rule is written.
  BlendWeights w;
  w.w1 = Weight(NearTerm(a, curve_k), s);
  w.w2 = Weight(FarTerm(a, curve_k), s);
  w.w3 = Weight(NearTerm(b, curve_k), s);
  w.w4 = Weight(FarTerm(b, curve_k), s);

  const std::int32_t blue = MixChannel(w, Widen(b0), Widen(bX), Widen(bY));
  const std::int32_t green = MixChannel(w, Widen(g0), Widen(gX), Widen(gY));
  const std::int32_t red = MixChannel(w, Widen(r0), Widen(rX), Widen(rY));
  Result = MakeColor(blue, green, red);
}

}  // namespace tessmo
