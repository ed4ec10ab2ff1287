#pragma once

#include <cstdint>
#include <exception>
#include <vector>

#include "tile/detail/blend_terms.h"
#include "tile/detail/fast_channel_mix.h"
#include "tile/detail/sweep_kernels.h"
#include "tile/detail/sweep_pass.h"
#include "tile/detail/sweep_terms.h"
#include "tile/blend_variant.h"
#include "tile/instruction_set.h"
#include "tile/pixel_surface.h"
#include "tile/real6.h"

namespace tessmo {

// Row i's weights (and S, if it is open too) that the estimates left open
// (`open` as decide_weights gives it), settled in extended precision.
// `sum` is S as stored where only weights are open.
void SettleOpenWeights(std::uint8_t open, const AxisTerms& column, const AxisTerms& row, long double t1_plus_t2,
                       double sum, const WeightRuns& w, std::size_t i);

// A column's weights in one pass before its pixels are blended: that loop has
// no calls in it, so its rows overlap in the processor. Gives what BlendPixel
// gives, bit for bit, and raises its faults at the same pixels; along one
// axis what BlendPixelOnOneAxis gives, the other axis's weights held at 0
// (see docs/engine.md: the sums are then the same).
class TableBlender {
 public:
  TableBlender(const SweepTerms& terms, InstructionSet instructions, BlendAxis axis);

  BlendAxis Axis() const { return axis_; }

  void BeginColumn(int x, const Pass& pass, int first_y, int last_y);

  TColor Blend(int x, int y, const Pass& pass, TColor p0, TColor px, TColor py) const {
    (void)x, (void)pass;
    const auto at = static_cast<std::size_t>(y);
    if (y == fault_row_) RaiseFault(at);
    return MixColors({w1_[at], w2_[at], w3_[at], w4_[at]}, p0, px, py);
  }

  // Blend for rows first_y .. first_y + count - 1 of the column begun, out[i]
  // for row first_y + i; false, with nothing blended, where a fault lies on
  // the column (Blend then meets it).
  bool BlendRun(int first_y, int count, const TColor* p0, const TColor* px, const TColor* py, TColor* out) {
    if (fault_row_ != kNoFault) return false;
    kernels_.mix_colors(WeightsFrom(first_y), count, p0, px, py, out);
    return true;
  }

 private:
  static constexpr int kNoFault = -1;

  void BeginColumnAlongOneAxis(int x, int first_y, int last_y);

  [[noreturn]] void RaiseFault(std::size_t y) const;

  WeightRuns WeightsFrom(int y) {
    const auto at = static_cast<std::size_t>(y);
    return {w1_.data() + at, w2_.data() + at, w3_.data() + at, w4_.data() + at};
  }

  const SweepTerms& terms_;
  const SweepKernels& kernels_;
  BlendAxis axis_;
  const OneAxisWeights* along_ = nullptr;  // along one axis
  std::vector<double> w1_, w2_, w3_, w4_;  // row y's weights at index y
  std::vector<double> sums_;  // S as stored, where decided
  std::vector<std::uint8_t> undecided_;
  const AxisTerms* column_ = nullptr;
  const PairWeights* column_pair_ = nullptr;  // along x
  int fault_row_ = kNoFault;
  std::exception_ptr sum_fault_;
};

}  // namespace tessmo
