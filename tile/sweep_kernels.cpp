/*
 * Provides the portable loops that settle a column's sums and weights from double estimates and
 * then mix colours with them, and picks between these and the AVX2 versions. Weights come first,
 * since mixing reads the same runs. KernelsFor does not test the processor, so its caller must ask
 * for AVX2 only where it is available.
 */
#include "tile/sweep_kernels.h"

#include "tile/fast_channel_mix.h"
#include "tile/store_decision.h"

namespace tessmo {

namespace {

int DecideWeights(const ColumnEstimates& column, const double* row_near, const double* row_far, int count,
                  const WeightRuns& w, double* sums, std::uint8_t* undecided) {
  int left = 0;
  for (int i = 0; i < count; ++i) {
    std::uint8_t open = kSumUndecided;
    if (DecideStore((column.t1_plus_t2 + row_near[i]) + row_far[i], sums[i])) {
      // Divides by the sum as stored, not by its estimate. If the sum is undecided this step is
      // skipped and the row's weights are left unwritten; otherwise open names the undecided
      // weights, 5 meaning w1 and w3.
      const double r = 1.0 / sums[i];
      open = static_cast<std::uint8_t>((DecideStore(column.t1 * r, w.w1[i]) ? 0 : 1) |
                                       (DecideStore(column.t2 * r, w.w2[i]) ? 0 : 2) |
                                       (DecideStore(row_near[i] * r, w.w3[i]) ? 0 : 4) |
                                       (DecideStore(row_far[i] * r, w.w4[i]) ? 0 : 8));
    }
    undecided[i] = open;
    left += open != 0 ? 1 : 0;
  }
  return left;
}

void MixRun(const WeightRuns& w, int count, const TColor* p0, const TColor* px, const TColor* py, TColor* out) {
  for (int i = 0; i < count; ++i) out[i] = MixColors({w.w1[i], w.w2[i], w.w3[i], w.w4[i]}, p0[i], px[i], py[i]);
}

constexpr SweepKernels kPortableKernels{DecideWeights, MixRun};

}  // namespace

const SweepKernels& KernelsFor(InstructionSet set) {
  return set == InstructionSet::kAvx2 ? avx2::kKernels : kPortableKernels;
}

}  // namespace tessmo
