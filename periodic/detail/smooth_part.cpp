#include "periodic/detail/smooth_part.h"

#include "periodic/detail/second_difference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessmo {

namespace {

// Columns a task of the column pass transforms: the block's rows of the grid
// are then written a cache line or two at a time.
constexpr std::size_t kColumnBlock = 8;

// -4 sin^2(pi k / period): the eigenvalue 2 cos(2 pi k / period) - 2 of the
// 1-D second difference, without the cancellation near k = 0.
double Eigenvalue(std::size_t k, double period) {
  const double sine = std::sin(std::numbers::pi * static_cast<double>(k) / period);
  return -4.0 * sine * sine;
}

// The block's transformed columns lie this far apart: a power of two would
// put the same row of every column in one cache set, and the block's rows
// are read across its columns.
std::size_t OutStride(std::size_t height) { return height + 4; }

// Grid rows start on a cache line, so that a block's piece of a row is whole
// lines.
constexpr std::size_t kLineDoubles = 8;

std::size_t WholeLines(std::size_t doubles) { return (doubles + kLineDoubles - 1) / kLineDoubles * kLineDoubles; }

// Two doubles of a grid row, stored past the caches: each row lies a page or
// more past the last, so ordinary stores would first fetch every line, one
// miss at a time, and the grid is read again only in the row pass, after the
// caches have long dropped it. `to` is 16-byte aligned.
void StoreTwo(double* to, const Complex& value) {
#if defined(__SSE2__)
  _mm_stream_pd(to, _mm_loadu_pd(reinterpret_cast<const double*>(&value)));
#else
  to[0] = value.real();
  to[1] = value.imag();
#endif
}

// The streamed stores are seen by the threads of the row pass.
void StoresDone() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

Complex Turn(std::size_t k, std::size_t length) {
  return 1.0 - std::polar(1.0, 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(length));
}

}  // namespace

void SmoothPart::AxisPlan::Inverse(const Complex* spectrum, Complex* out) {
  if (dft) {
    dft->Run(spectrum, out);
  } else {
    cosine->Inverse(spectrum, out);
  }
}

struct SmoothPart::ColumnWork {
  explicit ColumnWork(const SmoothPart& part)
      : plan(part.solves_columns_ ? AxisPlan() : part.plan_y_),
        column(part.height_),
        out(kColumnBlock * OutStride(part.height_)) {}
  AxisPlan plan;
  std::vector<Complex> column;
  std::vector<Complex> out;
  std::vector<double> solve;
};

struct SmoothPart::RowWork {
  explicit RowWork(const SmoothPart& part)
      : plan(part.plan_x_),
        spectrum(part.width_),
        values(part.width_),
        first(part.width_),
        second(part.width_),
        zeros(part.stride_) {}
  AxisPlan plan;
  std::vector<Complex> spectrum;
  std::vector<Complex> values;
  std::vector<double> first;
  std::vector<double> second;
  std::vector<double> zeros;  // the row below the last of an odd height
};

SmoothPart::SmoothPart(std::size_t width, std::size_t height, TileAxis axis)
    : width_(width),
      height_(height),
      x_wraps_(axis != TileAxis::kY),
      y_wraps_(axis != TileAxis::kX),
      solves_columns_(ChooseChirpLength(height) != 0),
      columns_(x_wraps_ ? width / 2 + 1 : width),
      stride_(WholeLines(x_wraps_ ? 2 * columns_ : width)),
      eigen_x_(columns_),
      eigen_y_(height),
      turn_x_(columns_),
      turn_y_(height),
      edge_x_(width),
      edge_y_(height),
      grid_(stride_ * height) {
  const double period_x = static_cast<double>(x_wraps_ ? width : 2 * width);
  const double period_y = static_cast<double>(y_wraps_ ? height : 2 * height);
  for (std::size_t q = 0; q < columns_; ++q) {
    eigen_x_[q] = Eigenvalue(q, period_x);
    if (x_wraps_) turn_x_[q] = Turn(q, width);
  }
  for (std::size_t r = 0; r < height; ++r) {
    eigen_y_[r] = Eigenvalue(r, period_y);
    if (y_wraps_) turn_y_[r] = Turn(r, height);
  }
  if (x_wraps_) {
    plan_x_.dft.emplace(width);
  } else {
    plan_x_.cosine.emplace(width);
  }
  if (solves_columns_) return;
  if (y_wraps_) {
    plan_y_.dft.emplace(height);
  } else {
    plan_y_.cosine.emplace(height);
  }
}

std::int64_t SmoothPart::TransformsPerChannel() const {
  const std::size_t edges = (x_wraps_ && !solves_columns_ ? 1 : 0) + (y_wraps_ ? 1 : 0);
  const std::size_t columns = x_wraps_ || solves_columns_ ? columns_ : (width_ + 1) / 2;
  return static_cast<std::int64_t>(edges + columns + (height_ + 1) / 2);
}

// A real sequence's DFT is the conjugate of its inverse DFT.
void SmoothPart::AxisPlan::ForwardOfReal(const double* values, std::vector<Complex>& spectrum) {
  if (dft) {
    std::copy(values, values + spectrum.size(), spectrum.begin());
    dft->Run(spectrum.data(), spectrum.data());
    for (Complex& value : spectrum) value = std::conj(value);
  } else {
    std::vector<double> real(spectrum.size());
    cosine->Forward(values, real.data());
    std::copy(real.begin(), real.end(), spectrum.begin());
  }
}

// The two parts v^ is made of: the left-right differences meet where x
// wraps, the top-bottom ones where y wraps; a part that is not to meet stays
// 0. Columns that are solved take the left-right differences as they are.
void SmoothPart::EdgeSpectra(const double* left_right, const double* top_bottom, TransformPasses& passes) {
  std::fill(edge_x_.begin(), edge_x_.end(), Complex());
  std::fill(edge_y_.begin(), edge_y_.end(), Complex());
  std::int64_t transforms = 0;
  if (x_wraps_ && solves_columns_) {
    std::copy(left_right, left_right + height_, edge_y_.begin());
  } else if (x_wraps_) {
    plan_y_.ForwardOfReal(left_right, edge_y_);
    ++transforms;
  }
  if (y_wraps_) {
    plan_x_.ForwardOfReal(top_bottom, edge_x_);
    ++transforms;
  }
  passes.Count(transforms);
}

// v^(q, y) = (1 - e^(2 pi i q / W)) (u(W - 1, y) - u(0, y)) + B(q) ([y = 0] -
// [y = H - 1]), B the top-bottom differences' spectrum along x.
void SmoothPart::SolveColumn(std::size_t q, ColumnWork& work) const {
  Complex* f = work.column.data();
  for (std::size_t y = 0; y < height_; ++y) f[y] = turn_x_[q] * edge_y_[y];
  if (y_wraps_) {
    f[0] += edge_x_[q];
    f[height_ - 1] -= edge_x_[q];
  }
  SolveSecondDifference(eigen_x_[q], y_wraps_, f, height_, work.solve);
  for (std::size_t y = 0; y < height_; ++y) f[y] /= static_cast<double>(width_);
}

void SmoothPart::AddSpectrum(std::size_t q, Complex factor, bool add, Complex* column) const {
  const double pixels = static_cast<double>(width_) * static_cast<double>(height_);
  const Complex turn_x = turn_x_[q] * factor;
  const Complex edge_x = edge_x_[q] * factor;
  const double eigen_x = eigen_x_[q] * pixels;
  for (std::size_t r = 0; r < height_; ++r) {
    const Complex a = edge_y_[r], b = turn_y_[r];
    const double scale = 1.0 / (eigen_x + eigen_y_[r] * pixels);
    // (turn_x a + b edge_x) * scale, without the library's checks for infinities.
    const double re = turn_x.real() * a.real() - turn_x.imag() * a.imag() + b.real() * edge_x.real() -
                      b.imag() * edge_x.imag();
    const double im = turn_x.real() * a.imag() + turn_x.imag() * a.real() + b.real() * edge_x.imag() +
                      b.imag() * edge_x.real();
    column[r] = (add ? column[r] : Complex()) + Complex(re * scale, im * scale);
  }
  if (q == 0) column[0] = Complex();  // (0, 0): s keeps the mean 0
}

std::int64_t SmoothPart::ColumnBlock(ColumnWork& work, std::size_t block) {
  const std::size_t first = block * kColumnBlock;
  const std::size_t last = std::min(first + kColumnBlock, columns_);
  const std::size_t out_stride = OutStride(height_);
  std::int64_t transforms = 0;
  if (solves_columns_) {
    // Real columns (x reflects) go in pairs as real and imaginary parts.
    for (std::size_t q = first; q < last; ++q, ++transforms) {
      SolveColumn(q, work);
      Complex* out = work.out.data() + (x_wraps_ ? q - first : (q - first) / 2) * out_stride;
      const bool imaginary = !x_wraps_ && (q - first) % 2 == 1;
      for (std::size_t y = 0; y < height_; ++y) {
        if (x_wraps_) {
          out[y] = work.column[y];
        } else if (imaginary) {
          out[y].imag(work.column[y].real());
        } else {
          out[y] = work.column[y].real();
        }
      }
    }
  } else if (x_wraps_) {
    // One complex column a frequency q.
    for (std::size_t q = first; q < last; ++q, ++transforms) {
      AddSpectrum(q, 1.0, false, work.column.data());
      work.plan.Inverse(work.column.data(), work.out.data() + (q - first) * out_stride);
    }
  } else {
    // x reflects, so every column of the grid is real: two through one
    // complex transform, q as the real part and q + 1 as the imaginary part.
    for (std::size_t q = first; q < last; q += 2, ++transforms) {
      AddSpectrum(q, 1.0, false, work.column.data());
      if (q + 1 < last) AddSpectrum(q + 1, Complex(0.0, 1.0), true, work.column.data());
      work.plan.Inverse(work.column.data(), work.out.data() + (q - first) / 2 * out_stride);
    }
  }
  // Complex columns give two doubles each, and so do pairs of real ones.
  const std::size_t offset = x_wraps_ ? 2 * first : first;
  const std::size_t doubles = x_wraps_ ? 2 * (last - first) : last - first;
  for (std::size_t y = 0; y < height_; ++y) {
    double* row = grid_.get() + y * stride_ + offset;
    const Complex* values = work.out.data() + y;
    std::size_t j = 0;
    for (; j + 2 <= doubles; j += 2) StoreTwo(row + j, values[j / 2 * OutStride(height_)]);
    if (j < doubles) row[j] = values[j / 2 * OutStride(height_)].real();  // an odd last real column
  }
  StoresDone();
  return transforms;
}

// Z(k) = U(k) + i L(k), with U(W - k) = conj(U(k)) and the same for L; the
// frequencies 0 and W / 2 of a real row are real.
void SmoothPart::JoinHalfSpectra(const double* upper, const double* lower, Complex* spectrum) const {
  spectrum[0] = Complex(upper[0], lower[0]);
  std::size_t k = 1;
  for (; 2 * k < width_; ++k) {
    const double ur = upper[2 * k], ui = upper[2 * k + 1], lr = lower[2 * k], li = lower[2 * k + 1];
    spectrum[k] = Complex(ur - li, ui + lr);
    spectrum[width_ - k] = Complex(ur + li, lr - ui);
  }
  if (2 * k == width_) spectrum[k] = Complex(upper[2 * k], lower[2 * k]);
}

// Rows y and y + 1 as the real and imaginary parts of one transform.
std::int64_t SmoothPart::RowPair(RowWork& work, std::size_t pair, const RowSink* sink) {
  const std::size_t y = 2 * pair;
  const bool second = y + 1 < height_;
  double* upper = grid_.get() + y * stride_;
  double* lower = second ? upper + stride_ : work.zeros.data();
  if (x_wraps_) {
    JoinHalfSpectra(upper, lower, work.spectrum.data());
  } else {
    for (std::size_t k = 0; k < width_; ++k) work.spectrum[k] = Complex(upper[k], lower[k]);
  }
  work.plan.Inverse(work.spectrum.data(), work.values.data());
  for (std::size_t x = 0; x < width_; ++x) {
    work.first[x] = work.values[x].real();
    work.second[x] = work.values[x].imag();
  }
  if (sink != nullptr) {
    (*sink)(y, work.first.data());
    if (second) (*sink)(y + 1, work.second.data());
  } else {
    std::copy(work.first.begin(), work.first.end(), upper);
    if (second) std::copy(work.second.begin(), work.second.end(), lower);
  }
  return 1;
}

void SmoothPart::Solve(const double* left_right, const double* top_bottom, TransformPasses& passes,
                       const RowSink* sink) {
  EdgeSpectra(left_right, top_bottom, passes);
  passes.Run(
      (columns_ + kColumnBlock - 1) / kColumnBlock, [this] { return ColumnWork(*this); },
      [this](ColumnWork& work, std::size_t block) { return ColumnBlock(work, block); });
  passes.Run(
      (height_ + 1) / 2, [this] { return RowWork(*this); },
      [this, sink](RowWork& work, std::size_t pair) { return RowPair(work, pair, sink); });
}

}  // namespace tessmo
