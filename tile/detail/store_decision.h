#pragma once

#include <bit>
#include <cstdint>

#include "tile/real6.h"

namespace tessmo {

// How many units in the last place a double estimate may lie from the
// extended value it stands for. The callers' own budgets (2.51 units for S
// and for a weight, see TableBlender::BeginColumn) leave 1.49 units of
// headroom; each unit more sends another 2 in 4096 values to the exact path.
inline constexpr std::uint64_t kEstimateUlps = 4;

// What storing x gives, told from an estimate of x at most kEstimateUlps
// units away. The store rule changes its answer only where the 12 double bits
// below its first dropped bit are all zero: at a rounding midpoint (the
// dropped bit set), at a Real6 value (clear), and at a power of two, where
// the units change size. With those 12 bits of the estimate from
// kEstimateUlps + 1 to 4096 - (kEstimateUlps + 1), every value within
// kEstimateUlps of it lies strictly between two such points, 4096 units of
// the estimate's binade apart, where the rule gives one answer; so x stores
// as the estimate does. False where that cannot be told, or where the store
// would give zero or overflow; the caller then stores x itself.
inline bool DecideStore(double estimate, double& stored) {
  using namespace real6_layout;
  const auto bits = std::bit_cast<std::uint64_t>(estimate);
  // Unsigned: below kEstimateUlps + 1 wraps round to a large number.
  if ((bits & kBelowDroppedMask) - (kEstimateUlps + 1) > kFirstDroppedBit - 2 * (kEstimateUlps + 1)) return false;
  const std::uint64_t rounded = RoundToReal6Bits(bits);
  // A negative estimate fails here too: its sign lies above the exponent.
  if (!InReal6Range(bits >> kDoubleExponentAt) || !InReal6Range(rounded >> kDoubleExponentAt)) return false;
  stored = std::bit_cast<double>(rounded);
  return true;
}

}  // namespace tessmo
