#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "tile/extended_ops.h"
#include "tile/math_error.h"

namespace tessmo {

// The six bytes as one integer, byte i in bits 8i .. 8i + 7: the form the
// conversions work in, so that a value can stay in a register.
using Real6Bits = std::uint64_t;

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

  // Spelled out byte by byte so that the compiler keeps the value in a register.
  static constexpr Real6 FromBits(Real6Bits bits) {
    return Real6(Bytes{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                       static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24),
                       static_cast<std::uint8_t>(bits >> 32), static_cast<std::uint8_t>(bits >> 40)});
  }
  constexpr Real6Bits Bits() const {
    return Real6Bits{bytes_[0]} | Real6Bits{bytes_[1]} << 8 | Real6Bits{bytes_[2]} << 16 |
           Real6Bits{bytes_[3]} << 24 | Real6Bits{bytes_[4]} << 32 | Real6Bits{bytes_[5]} << 40;
  }

 private:
  Bytes bytes_{};
};
static_assert(sizeof(Real6) == Real6::kSize);

namespace real6_layout {
inline constexpr int kBias = 129;
inline constexpr int kMaxExponent = 255;
inline constexpr int kFractionBits = 39;
inline constexpr int kSignificandBits = kFractionBits + 1;
inline constexpr Real6Bits kExponentMask = 0xFF;
inline constexpr int kFractionAt = 8;
inline constexpr Real6Bits kFractionMask = (Real6Bits{1} << kFractionBits) - 1;
inline constexpr int kSignAt = 47;
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << kFractionBits;

// Every Real6 value is a double exactly: 40 significant bits, exponents -128 .. 126.
inline constexpr int kDoubleExponentAt = 52;
inline constexpr int kDoubleSignAt = 63;
inline constexpr std::uint64_t kDoubleSignBit = std::uint64_t{1} << kDoubleSignAt;
// A double's biased exponent is a Real6's plus this.
inline constexpr std::uint64_t kToDoubleExponent = 1023 - kBias;  // 894
// The double bits below the Real6 fraction, and below the first bit the store rule drops.
inline constexpr int kBelowRealBits = kDoubleExponentAt - kFractionBits;  // 13
inline constexpr std::uint64_t kBelowRealMask = (std::uint64_t{1} << kBelowRealBits) - 1;
inline constexpr std::uint64_t kFirstDroppedBit = std::uint64_t{1} << (kBelowRealBits - 1);
inline constexpr std::uint64_t kBelowDroppedMask = kFirstDroppedBit - 1;
}  // namespace real6_layout

// The heart of the store rule on the bits of a positive double: keep 40
// significant bits and add the first dropped one (ties away from zero). A
// carry out of the significand runs into the exponent by itself.
inline std::uint64_t RoundToReal6Bits(std::uint64_t magnitude) {
  using namespace real6_layout;
  return (magnitude + kFirstDroppedBit) & ~kBelowRealMask;
}

// The double exponents a Real6 can hold, biased.
inline constexpr bool InReal6Range(std::uint64_t double_exponent) {
  using namespace real6_layout;
  return double_exponent - (kToDoubleExponent + 1) <= kMaxExponent - 1;
}

// A Real6 taken apart: the biased exponent (0 for zero), the 40-bit
// significand with its integer bit (0 for zero) and the sign.
struct Real6Fields {
  int exponent;
  std::uint64_t significand;
  bool negative;
};

// The store rule: every value put into a Real6 passes through here.
// Zero test before rounding; ties away from zero decided on the 64-bit significand.
//
// x is read through its nearest double, which leaves the x87 stack by one
// 8-byte store (the 80-bit image could be read back only once that store has
// retired). The double's bits above its 12 lowest are x's, unless rounding
// to 53 bits carried into them: then those 12 bits are zero and the double
// lies farther from zero than x, and one unit less is a double with x's bits
// above them (one binade lower, all ones, if the double was a power of two).
// Doubles cover the Real6 range many times over: denormals and zero fall
// below it, infinities and NaNs above.
inline Real6Fields StoreRule(long double x) {
  using namespace real6_layout;
  const double nearest = static_cast<double>(x);
  std::uint64_t bits = std::bit_cast<std::uint64_t>(nearest);
  if ((bits & kBelowDroppedMask) == 0 && static_cast<long double>(std::fabs(nearest)) > std::fabs(x)) --bits;

  const std::uint64_t magnitude = bits & ~kDoubleSignBit;
  if ((magnitude >> kDoubleExponentAt) <= kToDoubleExponent) return {0, 0, false};
  const std::uint64_t rounded = RoundToReal6Bits(magnitude);
  if (!InReal6Range(rounded >> kDoubleExponentAt)) RaiseMathFault(MathFault::kOverflow);
  return {static_cast<int>((rounded >> kDoubleExponentAt) - kToDoubleExponent),
          kIntegerBit | ((rounded >> kBelowRealBits) & kFractionMask), (bits & kDoubleSignBit) != 0};
}

inline Real6Bits PackFields(const Real6Fields& f) {
  using namespace real6_layout;
  return static_cast<Real6Bits>(f.exponent) | ((f.significand & kFractionMask) << kFractionAt) |
         (Real6Bits{f.negative} << kSignAt);
}

// Byte 0 alone says zero, whatever the other bytes hold.
inline Real6Fields UnpackBits(Real6Bits bits) {
  using namespace real6_layout;
  const auto exponent = static_cast<int>(bits & kExponentMask);
  const std::uint64_t significand = kIntegerBit | ((bits >> kFractionAt) & kFractionMask);
  return {exponent, exponent == 0 ? 0 : significand, exponent != 0 && ((bits >> kSignAt) & 1) != 0};
}

// Exact, by bits: no rounding, no multiplication. Zero is all zero bits.
inline double FieldsAsDouble(const Real6Fields& f) {
  using namespace real6_layout;
  const std::uint64_t exponent = f.exponent == 0 ? 0 : static_cast<std::uint64_t>(f.exponent) + kToDoubleExponent;
  const std::uint64_t bits = (std::uint64_t{f.negative} << kDoubleSignAt) | (exponent << kDoubleExponentAt) |
                             ((f.significand & kFractionMask) << kBelowRealBits);
  return std::bit_cast<double>(bits);
}

inline long double FieldsValue(const Real6Fields& f) { return static_cast<long double>(FieldsAsDouble(f)); }

inline Real6Bits ExtendedToReal6Bits(long double x) { return PackFields(StoreRule(x)); }
inline long double Real6BitsToExtended(Real6Bits bits) { return FieldsValue(UnpackBits(bits)); }

inline long double Real6ToExtended(Real6 value) { return Real6BitsToExtended(value.Bits()); }
inline Real6 ExtendedToReal6(long double x) { return Real6::FromBits(ExtendedToReal6Bits(x)); }

// What a Real6 variable holds once x is stored in it, widened again or as a double.
inline long double StoredValue(long double x) { return FieldsValue(StoreRule(x)); }
inline double StoredDouble(long double x) { return FieldsAsDouble(StoreRule(x)); }

}  // namespace tessmo
