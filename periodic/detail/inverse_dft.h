#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include <kissfft/kissfft.hh>

namespace tessmo {

using Complex = std::complex<double>;

// The unnormalised inverse DFT of one fixed length n,
//   out(j) = sum over k of in(k) e^(2 pi i j k / n).
// Lengths the library's butterflies take fast go straight to it; a length
// with a large prime factor, where the library's generic butterfly costs
// n * p, goes through Bluestein's chirp-z on a fast length instead.
//
// A plan keeps its own working memory (so does the library's generic
// butterfly): one copy a thread. Copies compute bit for bit the same, so how
// the transforms are shared among threads changes no result.
class InverseDft {
 public:
  explicit InverseDft(std::size_t length);

  std::size_t Length() const { return length_; }
  // The length Bluestein's convolution runs on; 0 for a direct plan.
  std::size_t ChirpLength() const { return chirp_length_; }

  // `in` and `out` hold Length() values each and may be the same array.
  void Run(const Complex* in, Complex* out);

 private:
  void RunChirp(const Complex* in, Complex* out);

  std::size_t length_;
  std::size_t chirp_length_ = 0;
  kissfft<double> inverse_;  // of length_, or of chirp_length_
  kissfft<double> forward_;  // of chirp_length_ (length 1 unused otherwise)
  // Bluestein: w(j) = e^(i pi j^2 / n), and the spectrum of the filter
  // conj(w) laid out circularly, divided by the convolution length.
  std::vector<Complex> chirp_;
  std::vector<Complex> filter_spectrum_;
  std::vector<Complex> work_;
  std::vector<Complex> work2_;
};

// The plan a length gets, from a fixed estimate of the library's cost (never
// from timing, so that a length always gets the same plan): the chirp length
// for Bluestein, or 0 for the library's own factorisation.
std::size_t ChooseChirpLength(std::size_t length);

}  // namespace tessmo
