#include "periodic/detail/inverse_dft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessmo {

namespace {

// Work a point of one stage of the library's factorisation, in units of its
// radix-4 stage, as measured on its double transforms: the generic
// butterfly of radix p costs about p complex multiply-adds a point.
double StageCost(std::size_t radix) {
  switch (radix) {
    case 2: return 0.6;
    case 3: return 0.9;
    case 4: return 1.0;
    case 5: return 1.3;
    default: return 0.8 * static_cast<double>(radix) + 0.5;
  }
}

// The library's stages for n, in its order (4s, then 2s, then 3, 5, 7, ...).
double CostPerPoint(std::size_t n) {
  double cost = 0.0;
  std::size_t radix = 4;
  while (n > 1) {
    while (n % radix != 0) {
      radix = radix == 4 ? 2 : radix == 2 ? 3 : radix + 2;
      if (radix * radix > n) radix = n;
    }
    n /= radix;
    cost += StageCost(radix);
  }
  return cost;
}

bool FiveSmooth(std::size_t n) {
  for (const std::size_t p : {2u, 3u, 5u}) {
    while (n % p == 0) n /= p;
  }
  return n == 1;
}

}  // namespace

std::size_t ChooseChirpLength(std::size_t length) {
  if (length < 16) return 0;
  const double direct = static_cast<double>(length) * CostPerPoint(length);
  // Two transforms of the convolution length and three products of it.
  const auto chirp_cost = [](std::size_t m) { return static_cast<double>(m) * (2.0 * CostPerPoint(m) + 0.6); };
  const std::size_t least = 2 * length - 1;
  std::size_t power = 1;
  while (power < least) power *= 2;
  std::size_t best = power;
  for (std::size_t m = least; m < power; ++m) {
    if (FiveSmooth(m) && chirp_cost(m) < chirp_cost(best)) best = m;
  }
  return chirp_cost(best) < direct ? best : 0;
}

InverseDft::InverseDft(std::size_t length)
    : length_(length),
      chirp_length_(ChooseChirpLength(length)),
      inverse_(chirp_length_ != 0 ? chirp_length_ : std::max<std::size_t>(length, 1), true),
      forward_(chirp_length_ != 0 ? chirp_length_ : 1, false),
      work_(std::max(chirp_length_, length)) {
  if (chirp_length_ == 0) return;
  const std::size_t m = chirp_length_;
  work2_.resize(m);
  chirp_.resize(length_);
  // j^2 taken modulo 2n first, so that the angle keeps every bit at any length.
  for (std::size_t j = 0; j < length_; ++j) {
    const std::size_t square = (j * j) % (2 * length_);
    chirp_[j] = std::polar(1.0, std::numbers::pi * static_cast<double>(square) / static_cast<double>(length_));
  }
  std::vector<Complex> filter(m);
  filter[0] = std::conj(chirp_[0]);
  for (std::size_t j = 1; j < length_; ++j) filter[j] = filter[m - j] = std::conj(chirp_[j]);
  filter_spectrum_.resize(m);
  forward_.transform(filter.data(), filter_spectrum_.data());
  for (Complex& value : filter_spectrum_) value /= static_cast<double>(m);
}

void InverseDft::Run(const Complex* in, Complex* out) {
  if (chirp_length_ != 0) {
    RunChirp(in, out);
    return;
  }
  // The library transforms out of place only.
  if (in == out) {
    std::copy(in, in + length_, work_.begin());
    in = work_.data();
  }
  inverse_.transform(in, out);
}

// e^(2 pi i j k / n) = w(j) w(k) conj(w(j - k)): the transform is the
// convolution of the input times w with conj(w), then times w.
void InverseDft::RunChirp(const Complex* in, Complex* out) {
  for (std::size_t k = 0; k < length_; ++k) work_[k] = in[k] * chirp_[k];
  std::fill(work_.begin() + static_cast<std::ptrdiff_t>(length_), work_.end(), Complex());
  forward_.transform(work_.data(), work2_.data());
  for (std::size_t k = 0; k < chirp_length_; ++k) work2_[k] *= filter_spectrum_[k];
  inverse_.transform(work2_.data(), work_.data());
  for (std::size_t j = 0; j < length_; ++j) out[j] = work_[j] * chirp_[j];
}

}  // namespace tessmo
