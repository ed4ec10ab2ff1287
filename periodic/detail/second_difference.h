#pragma once

#include <cstddef>
#include <vector>

#include "periodic/detail/inverse_dft.h"

namespace tessmo {

// Solves g(y - 1) + g(y + 1) + (eigen - 2) g(y) = f(y) for y in [0, n), the
// ends wrapping (g(-1) = g(n - 1), g(n) = g(0)) or reflecting (g(-1) = g(0),
// g(n) = g(n - 1)), in O(n): the Thomas algorithm, and for wrapping ends
// Sherman and Morrison's correction for the two corners. eigen < 0 has one
// solution (the matrix is diagonally dominant); eigen == 0 is singular, and
// gives the solution of mean 0 of an f that sums to 0.
//
// `values` holds f and receives g; `work` is scratch of any size.
void SolveSecondDifference(double eigen, bool wraps, Complex* values, std::size_t n, std::vector<double>& work);

}  // namespace tessmo
