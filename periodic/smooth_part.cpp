/*
 * Computes s in frequency space and brings it back in two passes over one shared grid. The
 * constructor fills the eigenvalue and wrap factor tables and sets up a transform for each axis,
 * so one object serves several Solve calls in turn. Solve makes two short spectra of the border
 * differences, has blocks of columns fill the grid, then has pairs of rows read it; the rows need
 * the whole column pass behind them. Threads write disjoint parts of the grid and keep their
 * scratch memory in a ColumnWork or RowWork.
 */
#include "periodic/smooth_part.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessmo {

namespace {

// Columns a task of the column pass transforms: the block's rows of the grid
// are then written a cache line or two at a time.
constexpr std::size_t kColumnBlock = 8;

// -4 sin^2(pi k / period): the eigenvalue 2 cos(2 pi k / period) - 2 of the
// 1-D second difference, without the cancellation near k = 0.
double Eigenvalue(std::size_t k, double period) {
  // k = 0 comes out as exactly 0, which the test in Spectrum() counts on.
  const double sine = std::sin(std::numbers::pi * static_cast<double>(k) / period);
  return -4.0 * sine * sine;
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

// One thread's scratch. The plan is a copy because Inverse() is not const, so threads must not
// share one; `out` has room for a block's columns, end to end.
struct SmoothPart::ColumnWork {
  explicit ColumnWork(const SmoothPart& part)
      : plan(part.plan_y_), column(part.height_), out(kColumnBlock * part.height_) {}
  AxisPlan plan;
  std::vector<Complex> column;
  std::vector<Complex> out;
};

struct SmoothPart::RowWork {
  explicit RowWork(const SmoothPart& part)
      : plan(part.plan_x_),
        spectrum(part.width_),
        values(part.width_),
        first(part.width_),
        second(part.width_) {}
  AxisPlan plan;
  std::vector<Complex> spectrum;
  std::vector<Complex> values;
  std::vector<double> first;
  std::vector<double> second;
};

// For W = 6 and wrapping x, a row keeps 4 complex frequencies in 8 doubles. 2 * (W / 2 + 1)
// exceeds W, odd or even, so the W real values of s later fit in the same row.
SmoothPart::SmoothPart(std::size_t width, std::size_t height, TileAxis axis)
    : width_(width),
      height_(height),
      x_wraps_(axis != TileAxis::kY),
      y_wraps_(axis != TileAxis::kX),
      columns_(x_wraps_ ? width / 2 + 1 : width),
      stride_(x_wraps_ ? 2 * columns_ : width),
      eigen_x_(columns_),
      eigen_y_(height),
      turn_x_(columns_),
      turn_y_(height),
      edge_x_(width),
      edge_y_(height),
      grid_(stride_ * height) {
  // Reflecting ends repeat only after twice the side: for H = 4, r = 2 gives -4 sin^2(pi / 4) =
  // -2, against -4 where y wraps. The turns of a reflecting axis stay 0, which drops its term in
  // Spectrum().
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
  if (y_wraps_) {
    plan_y_.dft.emplace(height);
  } else {
    plan_y_.cosine.emplace(height);
  }
}

// Has to agree with what EdgeSpectra, ColumnBlock and RowPair count, or progress would not end at
// its total. W = 6, H = 5, both wrapping: 2 + 4 + 3 = 9.
std::int64_t SmoothPart::TransformsPerChannel() const {
  const std::size_t edges = x_wraps_ && y_wraps_ ? 2 : 1;
  // Real columns go in pairs, and the even block size keeps a pair inside one block: W = 11 makes
  // 4 + 2 = 6 = (11 + 1) / 2.
  const std::size_t columns = x_wraps_ ? columns_ : (width_ + 1) / 2;
  return static_cast<std::int64_t>(edges + columns + (height_ + 1) / 2);
}

// The two spectra v^ is made of. A real sequence's DFT is the conjugate of
// its inverse DFT. On a reflecting axis the other one's differences are not
// used (they are not to meet), and its spectrum stays 0.
void SmoothPart::EdgeSpectra(const double* left_right, const double* top_bottom, TransformPasses& passes) {
  std::fill(edge_x_.begin(), edge_x_.end(), Complex());
  std::fill(edge_y_.begin(), edge_y_.end(), Complex());
  if (x_wraps_ && y_wraps_) {
    std::copy(left_right, left_right + height_, edge_y_.begin());
    plan_y_.dft->Run(edge_y_.data(), edge_y_.data());
    std::copy(top_bottom, top_bottom + width_, edge_x_.begin());
    plan_x_.dft->Run(edge_x_.data(), edge_x_.data());
    for (Complex& value : edge_y_) value = std::conj(value);
    for (Complex& value : edge_x_) value = std::conj(value);
    passes.Count(2);
    return;
  }
  const bool x_only = x_wraps_;
  CosineTransform& cosine = x_only ? *plan_y_.cosine : *plan_x_.cosine;
  std::vector<double> spectrum(cosine.Length());
  cosine.Forward(x_only ? left_right : top_bottom, spectrum.data());
  std::copy(spectrum.begin(), spectrum.end(), x_only ? edge_y_.begin() : edge_x_.begin());
  passes.Count(1);
}

Complex SmoothPart::Spectrum(std::size_t q, std::size_t r) const {
  const double eigenvalue = eigen_x_[q] + eigen_y_[r];
  if (eigenvalue == 0.0) return Complex();  // (0, 0) alone: s keeps the mean 0
  // The 1 / (W H) of the inverse transforms is applied here; the two passes do no scaling of their
  // own.
  const double scale = 1.0 / (static_cast<double>(width_) * static_cast<double>(height_) * eigenvalue);
  return (turn_x_[q] * edge_y_[r] + turn_y_[r] * edge_x_[q]) * scale;
}

std::int64_t SmoothPart::ColumnBlock(ColumnWork& work, std::size_t block) {
  const std::size_t first = block * kColumnBlock;
  const std::size_t last = std::min(first + kColumnBlock, columns_);
  const Complex i(0.0, 1.0);
  std::int64_t transforms = 0;
  if (x_wraps_) {
    // One complex column a frequency q.
    for (std::size_t q = first; q < last; ++q, ++transforms) {
      for (std::size_t r = 0; r < height_; ++r) work.column[r] = Spectrum(q, r);
      work.plan.Inverse(work.column.data(), work.out.data() + (q - first) * height_);
    }
    for (std::size_t y = 0; y < height_; ++y) {
      double* row = grid_.data() + y * stride_;
      for (std::size_t q = first; q < last; ++q) {
        const Complex value = work.out[(q - first) * height_ + y];
        row[2 * q] = value.real();
        row[2 * q + 1] = value.imag();
      }
    }
    return transforms;
  }
  // x reflects, so every column of the grid is real: two through one
  // complex transform, q as the real part and q + 1 as the imaginary part.
  for (std::size_t q = first; q < last; q += 2, ++transforms) {
    // Both columns have real inverses, as edge_x_ is real here and turn_y_ is conjugate-symmetric
    // in r, so the two come apart again as real and imaginary part. A last column without a
    // partner goes with 0.
    for (std::size_t r = 0; r < height_; ++r)
      work.column[r] = Spectrum(q, r) + (q + 1 < last ? i * Spectrum(q + 1, r) : Complex());
    work.plan.Inverse(work.column.data(), work.out.data() + (q - first) / 2 * height_);
  }
  for (std::size_t y = 0; y < height_; ++y) {
    double* row = grid_.data() + y * stride_;
    for (std::size_t q = first; q < last; q += 2) {
      const Complex value = work.out[(q - first) / 2 * height_ + y];
      row[q] = value.real();
      if (q + 1 < last) row[q + 1] = value.imag();
    }
  }
  return transforms;
}

// Value k of the full spectrum, from the half the grid keeps: for W = 6, k = 4 is the conjugate of
// the stored k = 2. A rounding residue in the imaginary part at 0 or W / 2 is dropped, since in
// RowPair it would leak into the other row.
Complex SmoothPart::RowFrequency(const double* row, std::size_t k) const {
  // Frequencies 0 and W / 2 of a real row are real.
  if (k == 0 || 2 * k == width_) return Complex(row[2 * k], 0.0);
  if (2 * k < width_) return Complex(row[2 * k], row[2 * k + 1]);
  const std::size_t mirror = width_ - k;
  return Complex(row[2 * mirror], -row[2 * mirror + 1]);
}

// Rows y and y + 1 as the real and imaginary parts of one transform.
std::int64_t SmoothPart::RowPair(RowWork& work, std::size_t pair, const RowSink* sink) {
  const std::size_t y = 2 * pair;
  const bool second = y + 1 < height_;
  const double* upper = grid_.data() + y * stride_;
  // With an odd height the last pair has one row; `lower` then points past the grid and is not
  // read.
  const double* lower = upper + stride_;
  for (std::size_t k = 0; k < width_; ++k) {
    if (x_wraps_) {
      const Complex a = RowFrequency(upper, k);
      const Complex b = second ? RowFrequency(lower, k) : Complex();
      work.spectrum[k] = Complex(a.real() - b.imag(), a.imag() + b.real());
    } else {
      work.spectrum[k] = Complex(upper[k], second ? lower[k] : 0.0);
    }
  }
  work.plan.Inverse(work.spectrum.data(), work.values.data());
  for (std::size_t x = 0; x < width_; ++x) {
    work.first[x] = work.values[x].real();
    work.second[x] = work.values[x].imag();
  }
  // The sink gets this thread's buffers, which the next pair overwrites, so it must be done with
  // the row when it returns.
  if (sink != nullptr) {
    (*sink)(y, work.first.data());
    if (second) (*sink)(y + 1, work.second.data());
  } else {
    // Both rows were read into work.spectrum above, so s can replace their frequencies in place.
    std::copy(work.first.begin(), work.first.end(), grid_.begin() + static_cast<std::ptrdiff_t>(y * stride_));
    if (second)
      std::copy(work.second.begin(), work.second.end(), grid_.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride_));
  }
  return 1;
}

// With a sink the grid is left holding the column pass's output, so Row(y) is s only after a Solve
// without one, and until the next.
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
