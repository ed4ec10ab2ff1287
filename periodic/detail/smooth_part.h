#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "periodic/detail/cosine_transform.h"
#include "periodic/detail/inverse_dft.h"
#include "periodic/detail/large_array.h"
#include "periodic/periodic_tile.h"
#include "periodic/transform_passes.h"

namespace tessmo {

// The smooth component s of one channel of a width x height picture, from
// the differences across its wraps alone. s solves L s = v, with v zero but
// on the border (the steps across the wraps that are to meet) and L the
// five-point Laplacian on the torus, or, for one axis, wrapping along it and
// with reflecting ends along the other. L's eigenvectors are those of the
// DFT (a wrapping axis) and of the DCT-II (a reflecting one), so
//   s^(q, r) = v^(q, r) / (lx(q) + ly(r)),  s^(0, 0) = 0,
// with lx(q) = -4 sin^2(pi q / W) on a wrapping axis, -4 sin^2(pi q / 2W) on
// a reflecting one. v^ is separable: along x it is (1 - e^(2 pi i q / W))
// times the DFT (or DCT) along y of the left-right differences, and the same
// the other way. s itself is one inverse 2-D transform: columns first (one
// per frequency q kept), then rows, two real rows through one complex
// transform. Where the height has a large prime factor, the columns are not
// transformed: each frequency q's column of the mixed spectrum solves a 1-D
// second-difference equation along y, (D_yy + lx(q)) g = v^(q, y), in O(H),
// so that only the rows take Bluestein's slower transforms.
class SmoothPart {
 public:
  SmoothPart(std::size_t width, std::size_t height, TileAxis axis);

  std::int64_t TransformsPerChannel() const;

  // How the columns are done: inverse transforms along y, or a solve along y.
  bool SolvesColumns() const { return solves_columns_; }

  // Hands every row of s to `sink` once, from any thread.
  using RowSink = std::function<void(std::size_t y, const double* s)>;

  // left_right(y) = u(W - 1, y) - u(0, y), top_bottom(x) = u(x, H - 1) -
  // u(x, 0). Without a sink the rows of s stay here, at Row(y).
  void Solve(const double* left_right, const double* top_bottom, TransformPasses& passes, const RowSink* sink);

  const double* Row(std::size_t y) const { return grid_.get() + y * stride_; }

 private:
  // A 1-D inverse along one axis: a DFT where it wraps, a DCT-III where its
  // ends reflect.
  struct AxisPlan {
    std::optional<InverseDft> dft;
    std::optional<CosineTransform> cosine;
    void Inverse(const Complex* spectrum, Complex* out);
    // The forward transform of real values, as many as `spectrum` holds.
    void ForwardOfReal(const double* values, std::vector<Complex>& spectrum);
  };
  struct ColumnWork;
  struct RowWork;

  // s^(q, r) for every r, times `factor`, into `column`, or added to it.
  void AddSpectrum(std::size_t q, Complex factor, bool add, Complex* column) const;
  void EdgeSpectra(const double* left_right, const double* top_bottom, TransformPasses& passes);
  // Column q of the mixed spectrum, v^(q, y), solved along y, over 1 / W.
  void SolveColumn(std::size_t q, ColumnWork& work) const;
  std::int64_t ColumnBlock(ColumnWork& work, std::size_t block);
  std::int64_t RowPair(RowWork& work, std::size_t pair, const RowSink* sink);
  // The full spectrum of two real rows as one, from their half spectra.
  void JoinHalfSpectra(const double* upper, const double* lower, Complex* spectrum) const;

  std::size_t width_;
  std::size_t height_;
  bool x_wraps_;
  bool y_wraps_;
  bool solves_columns_;
  std::size_t columns_;  // frequencies along x kept: W / 2 + 1 complex, or W real
  std::size_t stride_;   // doubles a row of the grid
  std::vector<double> eigen_x_;
  std::vector<double> eigen_y_;
  std::vector<Complex> turn_x_;  // 1 - e^(2 pi i q / W) where x wraps
  std::vector<Complex> turn_y_;
  AxisPlan plan_x_;
  AxisPlan plan_y_;
  std::vector<Complex> edge_x_;  // of the top-bottom differences, along x
  std::vector<Complex> edge_y_;  // of the left-right differences, along y (themselves where columns are solved)
  // The columns' transforms, row by row, then s; every value is written
  // before it is read, so the grid is left uninitialised and its pages are
  // first touched by the threads of the column pass.
  LargeArray<double> grid_;
};

}  // namespace tessmo
