// Both cosine transforms against their defining sums, on direct and chirp plans.
#include "periodic/detail/cosine_transform.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace tessmo {
namespace {

// cos(pi r (2j + 1) / 2n), the angle reduced exactly (modulo 4n) first.
long double Cosine(std::size_t r, std::size_t j, std::size_t n) {
  // A full turn is m = 4n, since the angle is pi m / 2n, so dropping multiples of 4n leaves the
  // cosine unchanged. With n = 4, r = 3, j = 3: 21 mod 16 = 5, an angle of 5 pi / 8.
  const std::size_t m = r * (2 * j + 1) % (4 * n);
  return std::cos(std::numbers::pi_v<long double> * static_cast<long double>(m) / (2.0L * n));
}

class CosineLengths : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CosineLengths, ForwardIsTheDctII) {
  const std::size_t n = GetParam();
  // Seeding by the length gives each case the same input on every run.
  std::mt19937 random(static_cast<unsigned>(n));
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> x(n), spectrum(n);
  for (double& v : x) v = value(random);
  CosineTransform transform(n);
  transform.Forward(x.data(), spectrum.data());
  for (std::size_t r = 0; r < n; ++r) {
    long double expected = 0;
    for (std::size_t j = 0; j < n; ++j) expected += x[j] * Cosine(r, j, n);
    // The allowance grows with sqrt(n): 1e-10 at n = 1, about 3.2e-9 at n = 1021.
    EXPECT_NEAR(spectrum[r], static_cast<double>(expected), 1e-10 * std::sqrt(static_cast<double>(n))) << "r " << r;
  }
}

TEST_P(CosineLengths, InverseIsTheDctIIIOnComplexValues) {
  const std::size_t n = GetParam();
  std::mt19937 random(static_cast<unsigned>(n) + 1);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<Complex> spectrum(n), x(n);
  for (Complex& v : spectrum) v = Complex(value(random), value(random));
  CosineTransform transform(n);
  transform.Inverse(spectrum.data(), x.data());
  for (std::size_t j = 0; j < n; ++j) {
    // The r = 0 term counts once and the others twice, with no division by n, so Inverse after
    // Forward gives n times the input. For n = 2, x = (1, 0) has spectrum (1, 0.7071), which comes
    // back as (2, 0).
    long double re = spectrum[0].real(), im = spectrum[0].imag();
    for (std::size_t r = 1; r < n; ++r) {
      // The cosines are real, so the two parts are independent sums and any mixing between them
      // shows up as an error.
      re += 2 * spectrum[r].real() * Cosine(r, j, n);
      im += 2 * spectrum[r].imag() * Cosine(r, j, n);
    }
    const double tolerance = 1e-10 * std::sqrt(static_cast<double>(n));
    EXPECT_NEAR(x[j].real(), static_cast<double>(re), tolerance) << "j " << j;
    EXPECT_NEAR(x[j].imag(), static_cast<double>(im), tolerance) << "j " << j;
  }
}

// Odd and even lengths (the reordering differs), and a chirp length.
INSTANTIATE_TEST_SUITE_P(Lengths, CosineLengths, ::testing::Values(1, 2, 3, 4, 5, 8, 17, 64, 1021), test::CaseName());

}  // namespace
}  // namespace tessmo
