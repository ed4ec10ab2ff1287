/*
 * Decides a run's sums and weights from double estimates and mixes its colours, one pixel at a
 * time. Entries flagged in undecided must be settled by the caller before a mixing loop reads
 * those weights. The AVX2 loops hand their last zero to three pixels to the same table, so a count
 * of zero has to stay harmless.
 */
#include "tile/detail/sweep_kernels.h"

#include "tile/detail/fast_channel_mix.h"
#include "tile/detail/store_decision.h"

namespace tessmo {

namespace {

// One pixel's S and weights from its four term estimates.
inline std::uint8_t DecideOne(double t1_plus_t2, double t1, double t2, double t3, double t4, const WeightRuns& w,
                              int i, double* sums) {
  // A refused S leaves all four weights unwritten, since each is a term divided by S.
  if (!DecideStore((t1_plus_t2 + t3) + t4, sums[i])) return kSumUndecided;
  // Taken from S as stored, already rounded, not from its estimate.
  const double r = 1.0 / sums[i];
  // Joined by | and not ||, so one refused weight doesn't stop the others being tried; w2 and w4
  // refused give 2 | 8 = 10.
  return static_cast<std::uint8_t>(
      (DecideStore(t1 * r, w.w1[i]) ? 0 : kW1Undecided) | (DecideStore(t2 * r, w.w2[i]) ? 0 : kW2Undecided) |
      (DecideStore(t3 * r, w.w3[i]) ? 0 : kW3Undecided) | (DecideStore(t4 * r, w.w4[i]) ? 0 : kW4Undecided));
}

int DecideWeights(const ColumnEstimates& column, const double* row_near, const double* row_far, int count,
                  const WeightRuns& w, double* sums, std::uint8_t* undecided) {
  int left = 0;
  for (int i = 0; i < count; ++i) {
    undecided[i] = DecideOne(column.t1_plus_t2, column.t1, column.t2, row_near[i], row_far[i], w, i, sums);
    // Counts rows, not bits: a row flagged 10 adds one.
    left += undecided[i] != 0 ? 1 : 0;
  }
  return left;
}

int DecideAcross(const RowEstimates& row, const ColumnRuns& columns, int count, const WeightRuns& w, double* sums,
                 std::uint8_t* undecided) {
  int left = 0;
  for (int i = 0; i < count; ++i) {
    undecided[i] = DecideOne(columns.t1_plus_t2[i], columns.t1[i], columns.t2[i], row.t3, row.t4, w, i, sums);
    left += undecided[i] != 0 ? 1 : 0;
  }
  return left;
}

void MixRun(const WeightRuns& w, int count, const TColor* p0, const TColor* px, const TColor* py, TColor* out) {
  for (int i = 0; i < count; ++i) out[i] = MixColors({w.w1[i], w.w2[i], w.w3[i], w.w4[i]}, p0[i], px[i], py[i]);
}

void MixReversed(const WeightRuns& w, int count, const TColor* p0, const TColor* px, const TColor* py, TColor* out) {
  for (int i = 0; i < count; ++i) {
    // With count 5, weights 0 go to pixel 4 and weights 4 to pixel 0.
    const int at = count - 1 - i;
    out[at] = MixColors({w.w1[i], w.w2[i], w.w3[i], w.w4[i]}, p0[at], px[at], py[at]);
  }
}

constexpr SweepKernels kPortableKernels{DecideWeights, DecideAcross, MixRun, MixReversed};

}  // namespace

const SweepKernels& KernelsFor(InstructionSet set) {
  return set == InstructionSet::kAvx2 ? avx2::kKernels : kPortableKernels;
}

}  // namespace tessmo
