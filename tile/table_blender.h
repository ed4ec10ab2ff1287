#pragma once

#include <cstdint>
#include <exception>
#include <vector>

#include "tile/blend_terms.h"
#include "tile/fast_channel_mix.h"
#include "tile/pixel_surface.h"
#include "tile/real6.h"
#include "tile/sweep_pass.h"

namespace tessmo {

// What one column (or row) contributes to every pixel on it. A fault is kept,
// not raised, and raised again at the pixel where the literal evaluation meets
// it, so precomputing never moves a fault earlier.
struct AxisTerms {
  std::exception_ptr distance_fault;
  std::exception_ptr term_fault;
  long double near_term = 0.0L;
  long double far_term = 0.0L;
  double near_estimate = 0.0;  // the terms rounded to double
  double far_estimate = 0.0;
  bool faulty = false;
};

// The powers of every column and row of a picture, the coefficient taken once.
// Read-only once made, so any number of blenders may share it.
struct SweepTables {
  SweepTables(std::int16_t width, std::int16_t height, std::int32_t coefficient);

  std::vector<AxisTerms> columns;
  std::vector<AxisTerms> rows;
};

// A column's weights in one pass before its pixels are blended: that loop has
// no calls in it, so its rows overlap in the processor. Gives what BlendPixel
// gives, bit for bit, and raises its faults at the same pixels.
class TableBlender {
 public:
  explicit TableBlender(const SweepTables& tables);

  void BeginColumn(int x, const Pass& pass, int first_y, int last_y);

  TColor Blend(int x, int y, const Pass& pass, TColor p0, TColor px, TColor py) const {
    (void)x, (void)pass;
    if (y == fault_row_) RaiseFault(tables_.rows[static_cast<std::size_t>(y)]);
    return MixColors(weights_[static_cast<std::size_t>(y)], p0, px, py);
  }

 private:
  static constexpr int kNoFault = -1;

  [[noreturn]] void RaiseFault(const AxisTerms& row) const;

  const SweepTables& tables_;
  std::vector<BlendWeights> weights_;
  const AxisTerms* column_ = nullptr;
  int fault_row_ = kNoFault;
  std::exception_ptr sum_fault_;
};

}  // namespace tessmo
