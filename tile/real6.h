#pragma once

#include <array>
#include <cfloat>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstring>

#include "tile/math_error.h"

static_assert(LDBL_MANT_DIG == 64,
              "Tessmo needs long double to be the x87 80-bit extended format (64-bit significand); "
              "this compiler or target gives another long double, so the six-byte arithmetic "
              "cannot be reproduced here");

namespace tessmo {

// A six-byte real: byte 0 the biased exponent (0 = zero), bytes 1-5 the 39-bit
// fraction, least significant first, with the sign in bit 7 of byte 5.
// Opaque on purpose: every value enters and leaves through the two conversions.
class Real6 {
 public:
  static constexpr std::size_t kSize = 6;
  using Bytes = std::array<std::uint8_t, kSize>;

  constexpr Real6() = default;  // six zero bytes: zero
  constexpr explicit Real6(const Bytes& bytes) : bytes_(bytes) {}

  constexpr const Bytes& ToBytes() const { return bytes_; }

 private:
  Bytes bytes_{};
};

namespace real6_layout {
inline constexpr int kBias = 129;
inline constexpr int kMaxExponent = 255;
inline constexpr int kFractionBits = 39;
inline constexpr int kSignificandBits = kFractionBits + 1;
inline constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
inline constexpr std::uint8_t kSignBit = 0x80;

inline constexpr int kExtendedBias = 16383;
inline constexpr int kExtendedSignificandBits = 64;
inline constexpr std::uint16_t kExtendedExponentMask = 0x7FFF;
inline constexpr std::uint16_t kExtendedSignBit = 0x8000;
inline constexpr int kExtendedExponentBytesAt = 8;
// The extended biased exponent minus this is the Real6 biased exponent.
inline constexpr int kExponentShift = kExtendedBias - kBias;  // 16254
inline constexpr int kDroppedBits = kExtendedSignificandBits - kSignificandBits;  // 24

// 2^(e - 129 - 39) for every biased exponent e, so that a 40-bit significand
// read as an integer scales to its value with one exact multiplication.
inline constexpr std::array<long double, kMaxExponent + 1> kSignificandScale = [] {
  std::array<long double, kMaxExponent + 1> scale{};
  long double s = 1.0L;
  for (int i = 0; i < kBias + kFractionBits; ++i) s /= 2.0L;
  for (auto& entry : scale) {
    entry = s;
    s *= 2.0L;
  }
  return scale;
}();
}  // namespace real6_layout

// Exact: the 40-bit significand fits the 64-bit one, the exponent range lies
// well inside the extended one.
inline long double Real6ToExtended(Real6 value) {
  using namespace real6_layout;
  const Real6::Bytes& b = value.ToBytes();
  if (b[0] == 0) return 0.0L;
  std::uint64_t fraction = 0;
  for (std::size_t i = Real6::kSize - 1; i >= 1; --i) fraction = (fraction << 8) | b[i];
  fraction &= kFractionMask;
  const auto significand = static_cast<std::int64_t>((std::uint64_t{1} << kFractionBits) | fraction);
  const long double magnitude = static_cast<long double>(significand) * kSignificandScale[b[0]];
  return (b[5] & kSignBit) != 0 ? -magnitude : magnitude;
}

// The store rule: every value put into a Real6 passes through here.
// Zero test before rounding; ties away from zero decided on the 64-bit significand.
inline Real6 ExtendedToReal6(long double x) {
  using namespace real6_layout;
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, &x, sizeof significand);
  std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&x) + kExtendedExponentBytesAt,
              sizeof sign_exponent);

  int exponent = static_cast<int>(sign_exponent & kExtendedExponentMask) - kExponentShift;
  if (exponent <= 0) return Real6{};
  if (exponent > kMaxExponent) RaiseMathFault(MathFault::kOverflow);

  std::uint64_t kept = (significand >> kDroppedBits) + ((significand >> (kDroppedBits - 1)) & 1);
  if ((kept >> kSignificandBits) != 0) {
    kept >>= 1;
    if (++exponent > kMaxExponent) RaiseMathFault(MathFault::kOverflow);
  }

  const std::uint64_t fraction = kept & kFractionMask;
  const std::uint8_t sign = (sign_exponent & kExtendedSignBit) != 0 ? kSignBit : 0;
  return Real6(Real6::Bytes{
      static_cast<std::uint8_t>(exponent),
      static_cast<std::uint8_t>(fraction),
      static_cast<std::uint8_t>(fraction >> 8),
      static_cast<std::uint8_t>(fraction >> 16),
      static_cast<std::uint8_t>(fraction >> 24),
      static_cast<std::uint8_t>((fraction >> 32) | sign),
  });
}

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

// Truncation toward zero without touching the control word: the double nearest
// to x truncates to the right integer or one too far from zero, and the exact
// comparison with x tells which. Outside the 32-bit range (or NaN) the unit
// would report an invalid operation.
inline std::int32_t TruncToInt32(long double x) {
  if (!(x > -2147483649.0L && x < 2147483648.0L)) RaiseMathFault(MathFault::kInvalidOp);
  auto v = static_cast<std::int64_t>(static_cast<double>(x));
  if (x >= 0.0L) {
    if (static_cast<long double>(v) > x) --v;
  } else {
    if (static_cast<long double>(v) < x) ++v;
  }
  return static_cast<std::int32_t>(v);
}

// Natural logarithm: 0 divides by zero (ln 0 is -inf), a negative argument is invalid.
long double Ln(long double x);
// Exponential: overflow gives infinity and underflow 0, neither reported.
long double Exp(long double x);

}  // namespace tessmo
