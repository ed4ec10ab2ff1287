#pragma once

#include <cstdint>

#include "tile/instruction_set.h"
#include "tile/pixel_surface.h"

namespace tessmo {

// A column's weights for `count` rows, as separate runs, row i at index i.
struct WeightRuns {
  double* w1;
  double* w2;
  double* w3;
  double* w4;
};

// The column's own part of every row's weights: T1 + T2 and the two terms as doubles.
struct ColumnEstimates {
  double t1_plus_t2;
  double t1;
  double t2;
};

// One row's own part of the weights of a run of columns, the mirror of
// ColumnEstimates: that row's two terms as doubles, and each column's.
struct RowEstimates {
  double t3;
  double t4;
};
struct ColumnRuns {
  const double* t1_plus_t2;
  const double* t1;
  const double* t2;
};

// What decide_weights leaves undecided for a row, one bit each: a weight,
// or S and with it every weight.
inline constexpr std::uint8_t kW1Undecided = 1 << 0;
inline constexpr std::uint8_t kW2Undecided = 1 << 1;
inline constexpr std::uint8_t kW3Undecided = 1 << 2;
inline constexpr std::uint8_t kW4Undecided = 1 << 3;
inline constexpr std::uint8_t kSumUndecided = 1 << 4;

// The loops of the sweep's fast path, on the instructions chosen.
struct SweepKernels {
  // Each row's S and weights decided from double estimates where they
  // suffice (see TableBlender::BeginColumn). undecided[i] says what is left
  // for the caller: kSumUndecided (S and every weight), or the bits of the
  // weights not decided (S then stored in sums[i]), or 0. Gives the number
  // of rows with something left.
  int (*decide_weights)(const ColumnEstimates& column, const double* row_near, const double* row_far, int count,
                        const WeightRuns& weights, double* sums, std::uint8_t* undecided);
  // decide_weights with the columns in the lanes: column i's weights in the row.
  int (*decide_across)(const RowEstimates& row, const ColumnRuns& columns, int count, const WeightRuns& weights,
                       double* sums, std::uint8_t* undecided);
  // out[i] := the mix of p0[i], px[i], py[i] under row i's weights.
  void (*mix_colors)(const WeightRuns& weights, int count, const TColor* p0, const TColor* px, const TColor* py,
                     TColor* out);
  // The same with the pixels in reverse: out[count - 1 - i] from the pixels
  // at count - 1 - i under weights i, for mirrored columns.
  void (*mix_reversed)(const WeightRuns& weights, int count, const TColor* p0, const TColor* px, const TColor* py,
                       TColor* out);
};

// `set` must be supported.
const SweepKernels& KernelsFor(InstructionSet set);

namespace avx2 {
extern const SweepKernels kKernels;
}  // namespace avx2

}  // namespace tessmo
