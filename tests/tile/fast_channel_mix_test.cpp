// The sweep's double shortcut for a channel against the extended sum.
#include "tile/blend_terms.h"
#include "tile/fast_channel_mix.h"

#include <gtest/gtest.h>

#include <random>

namespace tessmo {
namespace {

// Real weights, as the kernel makes them for a pixel.
BlendWeights WeightsAt(long double dist_x, long double dist_y, std::int32_t coefficient) {
  const Real6 curve_k = CurveK(coefficient);
  const Real6 a = LimitDistance(ExtendedToReal6(dist_x));
  const Real6 b = LimitDistance(ExtendedToReal6(dist_y));
  const long double t1 = NearTerm(a, curve_k);
  const long double t2 = FarTerm(a, curve_k);
  const long double t3 = NearTerm(b, curve_k);
  const long double t4 = FarTerm(b, curve_k);
  const long double s = SumOfTerms(Add(t1, t2), t3, t4);
  return {Weight(t1, s), Weight(t2, s), Weight(t3, s), Weight(t4, s)};
}

std::int32_t MixExtended(const BlendWeights& w, std::int32_t c0, std::int32_t c_x, std::int32_t c_y) {
  return MixChannel(w, Widen(c0), Widen(c_x), Widen(c_y));
}

// Uniform colours put the sum within 1e-13 of a whole number, or on it; they
// are where the shortcut has to fall back, and where a wrong fallback shows.
TEST(MixChannelFastProperty, TruncatesAsTheExtendedSum) {
  std::mt19937 random(99);
  int lower = 0;
  for (int i = 0; i < 20000; ++i) {
    const BlendWeights w = WeightsAt((random() % 1001) / 1000.0L, (random() % 1001) / 1000.0L,
                                     static_cast<std::int32_t>(1 + random() % 99));
    for (int j = 0; j < 20; ++j) {
      const std::int32_t c = static_cast<std::int32_t>(random() % 256);
      const bool uniform = j < 10;
      const std::int32_t c0 = c;
      const std::int32_t c_x = uniform ? c : static_cast<std::int32_t>(random() % 256);
      const std::int32_t c_y = uniform ? c : static_cast<std::int32_t>(random() % 256);
      const std::int32_t expected = MixExtended(w, c0, c_x, c_y);
      ASSERT_EQ(MixChannelFast(w, c0, c_x, c_y), expected)
          << "channels " << c0 << " " << c_x << " " << c_y << ", weights " << w.w1 << " " << w.w2 << " " << w.w3
          << " " << w.w4;
      if (uniform && expected == c - 1) ++lower;
    }
  }
  EXPECT_GT(lower, 0) << "some uniform colours should come out one lower";
}

}  // namespace
}  // namespace tessmo
