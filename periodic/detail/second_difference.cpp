#include "periodic/detail/second_difference.h"

namespace tessmo {

namespace {

// With d(y) = g(y + 1) - g(y), the equation is d(y) - d(y - 1) = f(y): d is a
// running sum of f, from d(-1) = 0 where the ends reflect, and from the d(-1)
// that makes the steps sum to 0 (g closes on itself) where they wrap.
void SolveSingular(bool wraps, Complex* values, std::size_t n) {
  Complex sum, sums;
  for (std::size_t y = 0; y < n; ++y) {
    sum += values[y];
    values[y] = sum;  // e(y), the running sum
    sums += sum;
  }
  const Complex before = wraps ? -sums / static_cast<double>(n) : Complex();
  Complex g, mean;
  for (std::size_t y = 0; y < n; ++y) {
    const Complex step = before + values[y];
    values[y] = g;
    mean += g;
    g += step;
  }
  mean /= static_cast<double>(n);
  for (std::size_t y = 0; y < n; ++y) values[y] -= mean;
}

}  // namespace

void SolveSecondDifference(double eigen, bool wraps, Complex* values, std::size_t n, std::vector<double>& work) {
  if (eigen == 0.0) {
    SolveSingular(wraps, values, n);
    return;
  }
  if (n == 1) {  // both neighbours are the sample itself
    values[0] /= eigen;
    return;
  }
  const double diagonal = eigen - 2.0;
  // Wrapping: the corners move onto the diagonal's ends as u v' with
  // u = (gamma, 0, ..., 0, 1), v = (1, 0, ..., 0, 1 / gamma).
  const double gamma = -diagonal;
  const double first = wraps ? diagonal - gamma : diagonal + 1.0;
  const double last = wraps ? diagonal - 1.0 / gamma : diagonal + 1.0;
  work.resize(2 * n);
  double* factor = work.data();  // c'(y), the super-diagonal after elimination
  double* z = work.data() + n;   // the solution for u
  factor[0] = 1.0 / first;
  values[0] *= factor[0];
  z[0] = wraps ? gamma * factor[0] : 0.0;
  for (std::size_t y = 1; y < n; ++y) {
    const double pivot = 1.0 / ((y + 1 == n ? last : diagonal) - factor[y - 1]);
    factor[y] = pivot;
    values[y] = (values[y] - values[y - 1]) * pivot;
    z[y] = ((wraps && y + 1 == n ? 1.0 : 0.0) - z[y - 1]) * pivot;
  }
  for (std::size_t y = n - 1; y-- > 0;) {
    values[y] -= factor[y] * values[y + 1];
    z[y] -= factor[y] * z[y + 1];
  }
  if (!wraps) return;
  const Complex correction = (values[0] + values[n - 1] / gamma) / (1.0 + z[0] + z[n - 1] / gamma);
  for (std::size_t y = 0; y < n; ++y) values[y] -= correction * z[y];
}

}  // namespace tessmo
