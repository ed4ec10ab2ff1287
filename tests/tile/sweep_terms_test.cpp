// The per-column and per-row terms the fast sweep computes once.
#include "tile/detail/sweep_terms.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/case_name.h"
#include "tile/detail/blend_terms.h"
#include "tile/detail/sweep_pass.h"

namespace tessmo {
namespace {

struct AxisCase {
  const char* name;
  std::int16_t size;
  std::int32_t coefficient;
};

void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }

using SweepTermsTest = ::testing::TestWithParam<AxisCase>;

// Every coordinate's terms, computed once per limited distance, are the ones
// its own distance gives, byte for byte.
TEST_P(SweepTermsTest, EveryCoordinateHasItsOwnDistancesTerms) {
  const AxisCase& c = GetParam();
  const Real6 curve_k = CurveK(c.coefficient);
  const SweepTerms terms(c.size, 2, c.coefficient);
  const auto half = static_cast<std::int16_t>(c.size / 2);
  ASSERT_EQ(terms.columns.size(), static_cast<std::size_t>(c.size));
  for (int x = 0; x < c.size; ++x) {
    const AxisTerms& axis = terms.columns[static_cast<std::size_t>(x)];
    const Real6 limited = LimitDistance(AxisDistance(x, x > half, half));
    ASSERT_FALSE(axis.faulty) << "column " << x;
    ASSERT_EQ(axis.near_term, NearTerm(limited, curve_k)) << "column " << x;
    ASSERT_EQ(axis.far_term, FarTerm(limited, curve_k)) << "column " << x;
    ASSERT_EQ(axis.near_estimate, static_cast<double>(axis.near_term)) << "column " << x;
    ASSERT_EQ(axis.far_estimate, static_cast<double>(axis.far_term)) << "column " << x;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, SweepTermsTest, ::testing::Values(
    AxisCase{"Even512K1",    512,   1},
    AxisCase{"Odd1001K10",   1001,  10},
    AxisCase{"Even4096K20",  4096,  20},
    AxisCase{"Odd4095K99",   4095,  99},
    AxisCase{"Odd16383K20",  16383, 20},
    AxisCase{"Even16384K1",  16384, 1}),
    test::CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
