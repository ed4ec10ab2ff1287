#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace tessmo::test {

// The store rule read straight off its steps, on the ten bytes of an x87
// extended value (significand M in bytes 0-7, sign and biased exponent E in
// bytes 8-9), with no floating-point arithmetic at all. Nothing returned
// means the overflow fault.
using Real6Image = std::array<std::uint8_t, 6>;
using ExtendedImage = std::array<std::uint8_t, 10>;

namespace reference {
inline constexpr int kExtendedBias = 16383;
inline constexpr int kReal6Bias = 129;
inline constexpr int kExponentShift = kExtendedBias - kReal6Bias;  // e = E - 16254
inline constexpr int kExponentMask = 0x7FFF;
inline constexpr int kOverflowExponent = 256;
inline constexpr int kDroppedBits = 24;       // 64 - 40
inline constexpr int kFirstDroppedBit = 23;
inline constexpr int kFractionBits = 39;
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
}  // namespace reference

inline long double ExtendedFromImage(const ExtendedImage& image) {
  static_assert(sizeof(long double) >= sizeof(ExtendedImage));
  long double x = 0;
  std::memcpy(&x, image.data(), image.size());
  return x;
}

inline ExtendedImage ImageOfExtended(long double x) {
  ExtendedImage image{};
  std::memcpy(image.data(), &x, image.size());
  return image;
}

// An image put together from its fields; the exponent is the biased one.
inline ExtendedImage ExtendedFields(bool negative, int biased_exponent, std::uint64_t significand) {
  ExtendedImage image{};
  std::memcpy(image.data(), &significand, sizeof significand);
  image[8] = static_cast<std::uint8_t>(biased_exponent);
  image[9] = static_cast<std::uint8_t>((negative ? 0x80 : 0) | (biased_exponent >> 8 & 0x7F));
  return image;
}

inline std::optional<Real6Image> ReferenceStore(const ExtendedImage& x) {
  using namespace reference;
  std::uint64_t M = 0;
  for (int i = 7; i >= 0; --i) M = M << 8 | x[i];
  const int sign_and_exponent = x[8] | x[9] << 8;
  const int E = sign_and_exponent & kExponentMask;
  const bool negative = (sign_and_exponent >> 15) != 0;

  // An unnormal (integer bit clear under a non-zero exponent, however small)
  // is no number to the arithmetic unit: reading it is an invalid operation
  // giving a NaN, which the rule sends to the overflow fault with the other NaNs.
  if (E != 0 && (M & kIntegerBit) == 0) return std::nullopt;
  int e = E - kExponentShift;
  if (e <= 0) return Real6Image{};
  if (e >= kOverflowExponent) return std::nullopt;
  std::uint64_t kept = (M >> kDroppedBits) + ((M >> kFirstDroppedBit) & 1);
  if ((kept >> (kFractionBits + 1)) != 0) {
    kept = std::uint64_t{1} << kFractionBits;
    if (++e == kOverflowExponent) return std::nullopt;
  }
  const std::uint64_t fraction = kept & ((std::uint64_t{1} << kFractionBits) - 1);
  Real6Image bytes{};
  bytes[0] = static_cast<std::uint8_t>(e);
  for (int i = 1; i <= 5; ++i) bytes[i] = static_cast<std::uint8_t>(fraction >> (8 * (i - 1)));
  if (negative) bytes[5] |= 0x80;
  return bytes;
}

// The exact widening, as bytes: the exponent moved over, the fraction under
// an explicit integer bit, 24 zero bits below. Zero whenever byte 0 is.
inline ExtendedImage ReferenceWiden(const Real6Image& r) {
  using namespace reference;
  if (r[0] == 0) return ExtendedImage{};
  std::uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) fraction = fraction << 8 | r[i];
  fraction &= (std::uint64_t{1} << kFractionBits) - 1;
  const std::uint64_t M = kIntegerBit | fraction << kDroppedBits;
  const int sign_and_exponent = (r[0] + kExponentShift) | ((r[5] & 0x80) << 8);
  ExtendedImage bytes{};
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(M >> (8 * i));
  bytes[8] = static_cast<std::uint8_t>(sign_and_exponent);
  bytes[9] = static_cast<std::uint8_t>(sign_and_exponent >> 8);
  return bytes;
}

}  // namespace tessmo::test
