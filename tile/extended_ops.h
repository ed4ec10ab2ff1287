#pragma once

#include <cfloat>
#include <cmath>
#include <compare>
#include <cstdint>

#include "tile/math_error.h"

static_assert(LDBL_MANT_DIG == 64,
              "Tessmo needs long double to be the x87 80-bit extended format (64-bit significand); "
              "this compiler or target gives another long double, so the six-byte arithmetic "
              "cannot be reproduced here");

// The operations on extended values that the six-byte arithmetic uses, each
// raising its fault where the arithmetic unit would report it.
namespace tessmo {

// Integer widening: every 32-bit value is exact in 64 bits.
inline long double Widen(std::int32_t value) { return static_cast<long double>(value); }

// The four operations. An operation without a defined result (0/0, inf - inf,
// 0 * inf) is an invalid operation; a non-zero value divided by zero is a
// division by zero. Overflow of the extended range gives infinity unreported.
inline long double CheckedResult(long double result) {
  if (std::isnan(result)) RaiseMathFault(MathFault::kInvalidOp);
  return result;
}

inline long double Add(long double a, long double b) { return CheckedResult(a + b); }
inline long double Subtract(long double a, long double b) { return CheckedResult(a - b); }
inline long double Multiply(long double a, long double b) { return CheckedResult(a * b); }
inline long double Divide(long double dividend, long double divisor) {
  if (divisor == 0.0L) {
    RaiseMathFault(dividend == 0.0L || std::isnan(dividend) ? MathFault::kInvalidOp : MathFault::kZeroDivide);
  }
  return CheckedResult(dividend / divisor);
}

// IEEE comparison; unordered only for a NaN, which the checked operations never give.
inline std::partial_ordering Compare(long double a, long double b) { return a <=> b; }

namespace trunc_detail {
inline constexpr double kBelowInt32 = -2147483649.0;
inline constexpr double kAboveInt32 = 2147483648.0;

// x whose nearest double is whole, or that may lie outside the 32-bit range:
// that double truncates to the right integer or one too far from zero, and
// the exact comparison with x tells which.
inline std::int32_t TruncNearWhole(long double x) {
  if (!(x > kBelowInt32 && x < kAboveInt32)) RaiseMathFault(MathFault::kInvalidOp);
  auto v = static_cast<std::int64_t>(static_cast<double>(x));
  if (x >= 0.0L) {
    if (static_cast<long double>(v) > x) --v;
  } else {
    if (static_cast<long double>(v) < x) ++v;
  }
  return static_cast<std::int32_t>(v);
}
}  // namespace trunc_detail

// Truncation toward zero without touching the control word. A nearest double
// that is not whole lies between the same two integers as x, so it truncates
// alike. Outside the 32-bit range (or NaN) the unit would report an invalid
// operation.
inline std::int32_t TruncToInt32(long double x) {
  using namespace trunc_detail;
  const double nearest = static_cast<double>(x);
  if (nearest > kBelowInt32 && nearest < kAboveInt32) {
    const auto whole = static_cast<std::int64_t>(nearest);
    if (static_cast<double>(whole) != nearest) return static_cast<std::int32_t>(whole);
  }
  return TruncNearWhole(x);
}

// Natural logarithm: 0 divides by zero (ln 0 is -inf), a negative argument is invalid.
long double Ln(long double x);
// Exponential: overflow gives infinity and underflow 0, neither reported.
long double Exp(long double x);

}  // namespace tessmo
