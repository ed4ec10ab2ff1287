// The fast store rule and its estimate-based shortcut against the rule as
// written: read the 80-bit image, keep 40 bits, add the first dropped one.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "tests/support/reference_store_rule.h"
#include "tile/detail/store_decision.h"
#include "tile/real6.h"

namespace tessmo {
namespace {

using test::reference::kExtendedBias;
using test::reference::kReal6Bias;

long double MakeExtended(bool negative, int biased_exponent, std::uint64_t significand) {
  return test::ExtendedFromImage(test::ExtendedFields(negative, biased_exponent, significand));
}

// None: the store overflows.
std::optional<Real6::Bytes> StoreAsWritten(long double x) { return test::ReferenceStore(test::ImageOfExtended(x)); }

std::optional<Real6::Bytes> StoreFast(long double x) {
  try {
    return ExtendedToReal6(x).ToBytes();
  } catch (const EOverflow&) {
    return std::nullopt;
  }
}

// Significands that sit on or next to the boundaries both roundings care
// about: the first bit the store drops (bit 23) and the first a double drops (bit 10).
std::uint64_t BoundarySignificand(std::mt19937_64& random) {
  std::uint64_t m = random() | (std::uint64_t{1} << 63);
  static constexpr std::uint64_t kLowPatterns[] = {0x000000, 0x800000, 0x7FFFFF, 0x800001, 0x000800,
                                                   0x0007FF, 0x000801, 0x7FF800, 0x7FF7FF, 0xFFFFFF};
  switch (random() % 4) {
    case 0: return m;
    case 1: return (m & ~std::uint64_t{0xFFFFFF}) | kLowPatterns[random() % std::size(kLowPatterns)];
    case 2: return m | ~std::uint64_t{0xFFFFFF};  // all ones above: a carry into the exponent
    default: return std::uint64_t{1} << 63 | kLowPatterns[random() % std::size(kLowPatterns)];
  }
}

TEST(StoreRuleProperty, MatchesTheRuleAsWrittenOnBoundaryValues) {
  std::mt19937_64 random(2024);
  for (int i = 0; i < 2'000'000; ++i) {
    // Real6 exponents -2 .. 258, so both ends of the range are crossed.
    const int exponent = kExtendedBias - kReal6Bias - 2 + static_cast<int>(random() % 261);
    const long double x = MakeExtended(random() & 1, exponent, BoundarySignificand(random));
    const auto expected = StoreAsWritten(x);
    const auto actual = StoreFast(x);
    ASSERT_EQ(actual.has_value(), expected.has_value()) << "exponent " << exponent << " at " << i;
    if (expected) {
      ASSERT_EQ(*actual, *expected) << "exponent " << exponent << " at " << i;
    }
  }
}

// Wherever DecideStore answers from an estimate a few units off, it answers
// what storing the value itself gives.
TEST(StoreDecisionProperty, AnswersOnlyWhatTheStoreGives) {
  std::mt19937_64 random(7);
  int answered = 0;
  for (int i = 0; i < 1'000'000; ++i) {
    const int exponent = kExtendedBias - kReal6Bias - 2 + static_cast<int>(random() % 261);
    const long double x = MakeExtended(false, exponent, BoundarySignificand(random));
    const auto nearest = std::bit_cast<std::uint64_t>(static_cast<double>(x));
    const auto offset = static_cast<std::int64_t>(random() % (2 * kEstimateUlps + 1)) -
                        static_cast<std::int64_t>(kEstimateUlps);
    const double estimate = std::bit_cast<double>(nearest + static_cast<std::uint64_t>(offset));
    double stored = 0.0;
    if (!DecideStore(estimate, stored)) continue;
    ++answered;
    const auto expected = StoreAsWritten(x);
    ASSERT_TRUE(expected.has_value()) << "answered for an overflowing value at " << i;
    ASSERT_EQ(ExtendedToReal6(static_cast<long double>(stored)).ToBytes(), *expected) << "at " << i;
    ASSERT_EQ(static_cast<long double>(stored), Real6ToExtended(Real6(*expected))) << "at " << i;
  }
  EXPECT_GT(answered, 500'000) << "the shortcut should answer for most values";
}

}  // namespace
}  // namespace tessmo
