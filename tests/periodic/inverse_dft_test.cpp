// The inverse DFT of every plan against the defining sum.
#include "periodic/detail/inverse_dft.h"

#include <cmath>
#include <numbers>
#include <ostream>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace tessmo {
namespace {

// out(j) = sum_k in(k) e^(2 pi i j k / n) in long double, the angle reduced
// exactly (j k mod n) first.
std::vector<Complex> DirectInverse(const std::vector<Complex>& in) {
  const std::size_t n = in.size();
  std::vector<long double> cosine(n), sine(n);
  for (std::size_t m = 0; m < n; ++m) {
    const long double angle = 2.0L * std::numbers::pi_v<long double> * static_cast<long double>(m) / n;
    cosine[m] = std::cos(angle);
    sine[m] = std::sin(angle);
  }
  std::vector<Complex> out(n);
  for (std::size_t j = 0; j < n; ++j) {
    long double re = 0, im = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t m = j * k % n;
      re += in[k].real() * cosine[m] - in[k].imag() * sine[m];
      im += in[k].real() * sine[m] + in[k].imag() * cosine[m];
    }
    out[j] = Complex(static_cast<double>(re), static_cast<double>(im));
  }
  return out;
}

std::vector<Complex> RandomValues(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<Complex> values(n);
  for (Complex& v : values) v = Complex(value(random), value(random));
  return values;
}

struct DftCase {
  const char* name;
  std::size_t length;
  bool chirp;  // the plan expected: Bluestein, or the library's own stages
};

std::ostream& operator<<(std::ostream& os, const DftCase& c) { return os << c.name; }

class InverseDftPlans : public ::testing::TestWithParam<DftCase> {};

TEST_P(InverseDftPlans, MatchesTheDefiningSum) {
  const DftCase& c = GetParam();
  InverseDft plan(c.length);
  ASSERT_EQ(plan.ChirpLength() != 0, c.chirp) << "chirp length " << plan.ChirpLength();
  if (c.chirp) {
    EXPECT_GE(plan.ChirpLength(), 2 * c.length - 1);
  }
  const std::vector<Complex> in = RandomValues(c.length, static_cast<unsigned>(c.length));
  const std::vector<Complex> expected = DirectInverse(in);
  std::vector<Complex> out(c.length);
  plan.Run(in.data(), out.data());
  // Values of size about sqrt(n); a wrong chirp or twiddle is off by O(1).
  double worst = 0;
  for (std::size_t j = 0; j < c.length; ++j) worst = std::max(worst, std::abs(out[j] - expected[j]));
  EXPECT_LT(worst, 1e-10 * std::sqrt(static_cast<double>(c.length)) + 1e-13);
  // In place, as the cosine transform runs it, and again on the same plan.
  std::vector<Complex> again = in;
  plan.Run(again.data(), again.data());
  EXPECT_EQ(again, out);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Direct, InverseDftPlans, ::testing::Values(
    DftCase{"One",                  1,    false},
    DftCase{"Two",                  2,    false},
    DftCase{"Three",                3,    false},
    DftCase{"Power1024",            1024, false},
    DftCase{"Smooth2x3x5x5x7",      1050, false},
    DftCase{"Smooth4096Minus1",     4095, false}),
    test::CaseName());
INSTANTIATE_TEST_SUITE_P(Chirp, InverseDftPlans, ::testing::Values(
    DftCase{"Prime17",              17,   true},
    DftCase{"Prime1021",            1021, true},
    DftCase{"TwiceAPrime2042",      2042, true},
    DftCase{"Prime4093",            4093, true},
    DftCase{"Prime4099",            4099, true}),
    test::CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
