#pragma once

#include <bit>
#include <cstdint>

#include "tile/real6.h"

namespace tessmo {

// How many units in the last place a double estimate may lie from the
// extended value it stands for.
inline constexpr std::uint64_t kEstimateUlps = 8;

// What storing x gives, told from an estimate of x at most kEstimateUlps
// units away: where no boundary of the store rule (a rounding midpoint or a
// power of two) lies that near the estimate, x stores as the estimate does. False where that cannot be
// told, or where the store would give zero or overflow; the caller then
// stores x itself.
inline bool DecideStore(double estimate, double& stored) {
  using namespace real6_layout;
  const auto bits = std::bit_cast<std::uint64_t>(estimate);
  // Boundaries lie where these bits are all zero; x may lie up to kEstimateUlps away, and on one.
  if ((bits & kBelowDroppedMask) - (kEstimateUlps + 1) > kFirstDroppedBit - 2 * (kEstimateUlps + 1)) return false;
  const std::uint64_t rounded = RoundToReal6Bits(bits);
  // A negative estimate fails here too: its sign lies above the exponent.
  if (!InReal6Range(bits >> kDoubleExponentAt) || !InReal6Range(rounded >> kDoubleExponentAt)) return false;
  stored = std::bit_cast<double>(rounded);
  return true;
}

}  // namespace tessmo
