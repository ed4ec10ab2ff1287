/*
 * Raises the faults of the logarithm and exponential before calling the library, which would
 * return NaN or infinity instead.
 */
#include "tile/extended_ops.h"

#include <cmath>

namespace tessmo {

long double Ln(long double x) {
  if (std::isnan(x) || x < 0.0L) RaiseMathFault(MathFault::kInvalidOp);
  // Negative zero lands here too, since -0.0 < 0.0 is false.
  if (x == 0.0L) RaiseMathFault(MathFault::kZeroDivide);
  return std::log(x);
}

long double Exp(long double x) {
  if (std::isnan(x)) RaiseMathFault(MathFault::kInvalidOp);
  return std::exp(x);
}

}  // namespace tessmo
