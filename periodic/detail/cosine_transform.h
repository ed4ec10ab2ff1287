#pragma once

#include <cstddef>
#include <vector>

#include "periodic/detail/inverse_dft.h"

namespace tessmo {

// The cosine transforms of one fixed length n, each on one inverse DFT of
// length n (Makhoul's reordering: the even samples in order, then the odd
// ones backwards). As with InverseDft, one copy a thread.
class CosineTransform {
 public:
  explicit CosineTransform(std::size_t length);

  std::size_t Length() const { return dft_.Length(); }

  // DCT-II: X(r) = sum over j of x(j) cos(pi r (2j + 1) / 2n).
  void Forward(const double* x, double* spectrum);
  // Its inverse up to the factor n, DCT-III:
  //   x(j) = X(0) + 2 sum over r >= 1 of X(r) cos(pi r (2j + 1) / 2n),
  // on complex values (the real and imaginary parts are two transforms).
  // `spectrum` and `x` are distinct arrays.
  void Inverse(const Complex* spectrum, Complex* x);

 private:
  // Where the m-th value of the reordered sequence comes from.
  std::size_t SampleOf(std::size_t m) const;

  InverseDft dft_;
  std::vector<Complex> quarter_turns_;  // e^(i pi k / 2n)
  std::vector<Complex> work_;
};

}  // namespace tessmo
