#include "tile/detail/fast_channel_mix.h"

namespace tessmo {

namespace {
using mix_detail::kExactGuard;

// a + b as a double and the exact error of that double.
void TwoSum(double a, double b, double& sum, double& error) {
  sum = a + b;
  const double b_part = sum - a;
  error = (a - (sum - b_part)) + (b - b_part);
}
}  // namespace

// Near a whole number n (as for a uniform colour, whose sum is that colour
// within about 1e-13): the exact sum as a double plus its error, and its side
// of n; only on n itself, reached through a rounding, the extended sum
// decides.
std::int32_t MixChannelNearWhole(const BlendWeights& w, std::int32_t c0, std::int32_t c_x, std::int32_t c_y) {
  double sum = 0.0;
  double e1 = 0.0;
  double e2 = 0.0;
  double e3 = 0.0;
  TwoSum(w.w1 * c0, w.w2 * c_x, sum, e1);
  TwoSum(sum, w.w3 * c0, sum, e2);
  TwoSum(sum, w.w4 * c_y, sum, e3);
  // No double sum rounded, so no extended one did: that sum is this one.
  if (e1 == 0.0 && e2 == 0.0 && e3 == 0.0) return std::min(static_cast<std::int32_t>(sum), kChannelMax);
  const auto whole = static_cast<std::int32_t>(sum + 0.5);
  const double off = (sum - whole) + ((e1 + e2) + e3);
  if (off > kExactGuard) return std::min(whole, kChannelMax);
  if (off < -kExactGuard) return std::min(whole - 1, kChannelMax);
  return MixChannel(w, kChannelValues[static_cast<std::size_t>(c0)], kChannelValues[static_cast<std::size_t>(c_x)],
                    kChannelValues[static_cast<std::size_t>(c_y)]);
}

}  // namespace tessmo
