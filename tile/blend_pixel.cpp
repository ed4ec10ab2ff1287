/*
 * Mixes one output pixel from a base pixel and its partners, over both axes or one. Limited
 * distances become near and far terms, and each term divided by their stored sum gives a weight
 * shared by all three channels.
 */
#include "tile/blend_pixel.h"

#include "tile/detail/blend_terms.h"
#include "tile/detail/channel_mix.h"

namespace tessmo {

Real6 PowerReal(Real6 X, Real6 Y) {
  // The logarithm and the product stay extended; only the final power is rounded to Real6.
  const long double log_x = Ln(Real6ToExtended(X));
  return ExtendedToReal6(Exp(Multiply(log_x, Real6ToExtended(Y))));
}

void BlendPixel(std::int32_t b0, std::int32_t g0, std::int32_t r0,
                std::int32_t bX, std::int32_t gX, std::int32_t rX,
                std::int32_t bY, std::int32_t gY, std::int32_t rY,
                TColor& Result, Real6 DistX, Real6 DistY, std::int32_t coefficient) {
  Real6 a = DistX;
  Real6 b = DistY;
  // PowerReal takes the logarithm of both d and 1 - d, so neither may reach 0: a distance of 0
  // becomes 0.01, its complement about 0.99.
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
  // w1 and w3 both weigh P0. With K = 1 and both distances 0.5, each term is 2, S is 8 and each
  // weight 0.25.
  w.w1 = Weight(NearTerm(a, curve_k), s);
  w.w2 = Weight(FarTerm(a, curve_k), s);
  w.w3 = Weight(NearTerm(b, curve_k), s);
  w.w4 = Weight(FarTerm(b, curve_k), s);

  const std::int32_t blue = MixChannel(w, Widen(b0), Widen(bX), Widen(bY));
  const std::int32_t green = MixChannel(w, Widen(g0), Widen(gX), Widen(gY));
  const std::int32_t red = MixChannel(w, Widen(r0), Widen(rX), Widen(rY));
  Result = MakeColor(blue, green, red);
}

void BlendPixelOnOneAxis(std::int32_t b0, std::int32_t g0, std::int32_t r0,
                         std::int32_t bP, std::int32_t gP, std::int32_t rP,
                         TColor& Result, Real6 Dist, std::int32_t coefficient) {
  const Real6 a = LimitDistance(Dist);
  const Real6 curve_k = CurveK(coefficient);

  const long double t1 = NearTerm(a, curve_k);
  const long double t2 = FarTerm(a, curve_k);
  // With K = 1 and distance 0.2 the terms are about 5 and 1.25, S about 6.25, the weights about
  // 0.8 and 0.2.
  const long double s = StoredValue(Add(t1, t2));

  const double w_near = Weight(NearTerm(a, curve_k), s);
  const double w_far = Weight(FarTerm(a, curve_k), s);

  const std::int32_t blue = MixChannelPair(w_near, w_far, Widen(b0), Widen(bP));
  const std::int32_t green = MixChannelPair(w_near, w_far, Widen(g0), Widen(gP));
  const std::int32_t red = MixChannelPair(w_near, w_far, Widen(r0), Widen(rP));
  Result = MakeColor(blue, green, red);
}

}  // namespace tessmo
