#include "tile/math_error.h"

namespace tessmo {

void RaiseMathFault(MathFault fault) {
  switch (fault) {
    case MathFault::kZeroDivide:
      throw EZeroDivide();
    case MathFault::kOverflow:
      throw EOverflow();
    case MathFault::kUnderflow:
      throw EUnderflow();
    case MathFault::kInvalidOp:
      break;
  }
  // Every kind the unit could report that has no row of its own is invalid.
  throw EInvalidOp();
}

}  // namespace tessmo
