#include "periodic/detail/cosine_transform.h"

#include <numbers>

namespace tessmo {

CosineTransform::CosineTransform(std::size_t length) : dft_(length), quarter_turns_(length), work_(length) {
  for (std::size_t k = 0; k < length; ++k)
    quarter_turns_[k] = std::polar(1.0, std::numbers::pi * static_cast<double>(k) / (2.0 * static_cast<double>(length)));
}

// cos(pi r (2j + 1) / 2n) = cos(pi r (4m + 1) / 2n) for j = SampleOf(m): the
// cosine transform is then the real part of a DFT of the reordered samples.
std::size_t CosineTransform::SampleOf(std::size_t m) const {
  const std::size_t n = Length();
  return 2 * m < n ? 2 * m : 2 * (n - m) - 1;
}

// X(r) = Re(e^(-i pi r / 2n) sum_m v(m) e^(-2 pi i r m / n)); for real v
// that sum is the conjugate of the inverse DFT, so X(r) = Re(e^(i pi r / 2n)
// IDFT(v)(r)).
void CosineTransform::Forward(const double* x, double* spectrum) {
  const std::size_t n = Length();
  for (std::size_t m = 0; m < n; ++m) work_[m] = x[SampleOf(m)];
  dft_.Run(work_.data(), work_.data());
  for (std::size_t r = 0; r < n; ++r) spectrum[r] = (quarter_turns_[r] * work_[r]).real();
}

// v(m) = x(SampleOf(m)) = sum_k V(k) e^(2 pi i k m / n) with V(0) = X(0) and
// V(k) = e^(i pi k / 2n) (X(k) - i X(n - k)): the cosines of r and of n - r
// meet in one exponential.
void CosineTransform::Inverse(const Complex* spectrum, Complex* x) {
  const std::size_t n = Length();
  const Complex i(0.0, 1.0);
  work_[0] = spectrum[0];
  for (std::size_t k = 1; k < n; ++k) work_[k] = quarter_turns_[k] * (spectrum[k] - i * spectrum[n - k]);
  dft_.Run(work_.data(), work_.data());
  for (std::size_t m = 0; m < n; ++m) x[SampleOf(m)] = work_[m];
}

}  // namespace tessmo
