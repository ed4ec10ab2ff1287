// The fast path's loops four rows at a time. Only these functions use AVX2
// (no FMA: every product and sum is rounded on its own, as the budgets
// assume); what they do not decide falls back per lane to the portable code.
#include <immintrin.h>

#include "tile/fast_channel_mix.h"
#include "tile/store_decision.h"
#include "tile/sweep_kernels.h"

namespace tessmo::avx2 {

namespace {

constexpr int kLanes = 4;

// Enables AVX2 for one function at a time, so the rest of the program can be built for processors
// without it. Every helper that uses the 256-bit intrinsics needs the mark too.
#define TESSMO_AVX2 __attribute__((target("avx2")))

// Biased double exponents of Real6 values, 895 to 1149; a sign bit puts a lane far above.
TESSMO_AVX2 inline __m256i InReal6Range(__m256i bits) {
  using namespace real6_layout;
  // The shift is logical, so a lane becomes at most 4095 and the signed comparisons below order it
  // correctly.
  const __m256i e = _mm256_srli_epi64(bits, kDoubleExponentAt);
  return _mm256_and_si256(_mm256_cmpgt_epi64(e, _mm256_set1_epi64x(kToDoubleExponent)),
                          _mm256_cmpgt_epi64(_mm256_set1_epi64x(kToDoubleExponent + kMaxExponent + 1), e));
}

// DecideStore on four estimates: the decided lanes' masks and stored values.
TESSMO_AVX2 inline __m256i DecideStores(__m256d estimate, __m256d& stored) {
  using namespace real6_layout;
  const __m256i bits = _mm256_castpd_si256(estimate);
  const __m256i low = _mm256_and_si256(bits, _mm256_set1_epi64x(kBelowDroppedMask));
  // Accepts low values from 9 to 4087, the same range as the scalar test, which gets by with one
  // unsigned comparison. AVX2 compares 64-bit lanes only as signed numbers, hence the two bounds.
  const __m256i far_from_points =
      _mm256_and_si256(_mm256_cmpgt_epi64(low, _mm256_set1_epi64x(kEstimateUlps)),
                       _mm256_cmpgt_epi64(_mm256_set1_epi64x(kFirstDroppedBit - kEstimateUlps), low));
  const __m256i rounded = _mm256_and_si256(_mm256_add_epi64(bits, _mm256_set1_epi64x(kFirstDroppedBit)),
                                           _mm256_set1_epi64x(~kBelowRealMask));
  // All four lanes are written, undecided ones included, so a stored value counts only where the
  // returned mask is set.
  stored = _mm256_castsi256_pd(rounded);
  return _mm256_and_si256(far_from_points, _mm256_and_si256(InReal6Range(bits), InReal6Range(rounded)));
}

// Gathers the top bit of each 64-bit lane: bit k of the result is set if lane k is all ones.
TESSMO_AVX2 inline int MaskOf(__m256i lanes) { return _mm256_movemask_pd(_mm256_castsi256_pd(lanes)); }

TESSMO_AVX2 int DecideWeights(const ColumnEstimates& column, const double* row_near, const double* row_far,
                              int count, const WeightRuns& w, double* sums, std::uint8_t* undecided) {
  const __m256d t1_plus_t2 = _mm256_set1_pd(column.t1_plus_t2);
  const __m256d t1 = _mm256_set1_pd(column.t1);
  const __m256d t2 = _mm256_set1_pd(column.t2);
  int left = 0;
  int i = 0;
  // The sum is added in the same order as in the portable loop, so both form the same estimate for
  // a row. Ten rows make two rounds here and leave two for the portable code.
  for (; i + kLanes <= count; i += kLanes) {
    const __m256d near = _mm256_loadu_pd(row_near + i);
    const __m256d far = _mm256_loadu_pd(row_far + i);
    __m256d s;
    const int sum_mask = MaskOf(DecideStores(_mm256_add_pd(_mm256_add_pd(t1_plus_t2, near), far), s));
    // Lanes with an undecided sum are divided as well; their weights mean nothing and are marked
    // by kSumUndecided below.
    const __m256d r = _mm256_div_pd(_mm256_set1_pd(1.0), s);
    __m256d w1, w2, w3, w4;
    const int w1_mask = MaskOf(DecideStores(_mm256_mul_pd(t1, r), w1));
    const int w2_mask = MaskOf(DecideStores(_mm256_mul_pd(t2, r), w2));
    const int w3_mask = MaskOf(DecideStores(_mm256_mul_pd(near, r), w3));
    const int w4_mask = MaskOf(DecideStores(_mm256_mul_pd(far, r), w4));
    // Unlike the portable loop, this also overwrites the entries of undecided rows, so they must
    // not be read before `undecided` has been consulted.
    _mm256_storeu_pd(sums + i, s);
    _mm256_storeu_pd(w.w1 + i, w1);
    _mm256_storeu_pd(w.w2 + i, w2);
    _mm256_storeu_pd(w.w3 + i, w3);
    _mm256_storeu_pd(w.w4 + i, w4);
    for (int k = 0; k < kLanes; ++k) {
      // Turns a decided lane into 0 and an undecided one into the weight's flag: with a w1_mask of
      // binary 1011, lane 2 yields 1 and the others 0.
      const auto bit = [k](int mask, int value) { return ((mask >> k) & 1) != 0 ? 0 : value; };
      const int open = ((sum_mask >> k) & 1) == 0
                           ? kSumUndecided
                           : bit(w1_mask, 1) | bit(w2_mask, 2) | bit(w3_mask, 4) | bit(w4_mask, 8);
      undecided[i + k] = static_cast<std::uint8_t>(open);
      left += open != 0 ? 1 : 0;
    }
  }
  // All pointers move on by i, so the portable code fills the remaining entries in place. Fewer
  // than four rows go there entirely, and a count of 0 does nothing.
  const WeightRuns rest{w.w1 + i, w.w2 + i, w.w3 + i, w.w4 + i};
  return left + KernelsFor(InstructionSet::kPortable)
                    .decide_weights(column, row_near + i, row_far + i, count - i, rest, sums + i, undecided + i);
}

// One channel of four pixels, at `shift` in their colours.
TESSMO_AVX2 inline __m128i MixChannels(const WeightRuns& w, int i, __m256d w1, __m256d w2, __m256d w3, __m256d w4,
                                       __m128i p0, __m128i px, __m128i py, int shift) {
  const __m128i mask = _mm_set1_epi32(0xFF);
  const __m128i c0i = _mm_and_si128(_mm_srli_epi32(p0, shift), mask);
  const __m128i cxi = _mm_and_si128(_mm_srli_epi32(px, shift), mask);
  const __m128i cyi = _mm_and_si128(_mm_srli_epi32(py, shift), mask);
  const __m256d c0 = _mm256_cvtepi32_pd(c0i);
  // The pixel p0 enters twice, with w1 and with w3, and the products are added from left to right
  // as separate terms. Merging w1 and w3 first would round differently.
  const __m256d estimate = _mm256_add_pd(
      _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(w1, c0), _mm256_mul_pd(w2, _mm256_cvtepi32_pd(cxi))),
                    _mm256_mul_pd(w3, c0)),
      _mm256_mul_pd(w4, _mm256_cvtepi32_pd(cyi)));
  const __m256d guard = _mm256_set1_pd(mix_detail::kEstimateGuard);
  // Truncating the estimate less and plus the guard shows whether a whole number lies too near to
  // trust the integer part: around 100.4 both give 100 with a small guard, but just below 101 they
  // can give 100 and 101. Slightly below zero truncation still gives 0, so an estimate near 0 is
  // no special case.
  const __m128i below = _mm256_cvttpd_epi32(_mm256_sub_pd(estimate, guard));
  const __m128i above = _mm256_cvttpd_epi32(_mm256_add_pd(estimate, guard));
  __m128i channel = _mm_min_epi32(below, _mm_set1_epi32(kChannelMax));
  const int alike = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(below, above)));
  if (alike != 0xF) {
    // The aligned stores and the load below require 16-byte alignment.
    alignas(16) std::int32_t lanes[kLanes], c0s[kLanes], cxs[kLanes], cys[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), channel);
    _mm_store_si128(reinterpret_cast<__m128i*>(c0s), c0i);
    _mm_store_si128(reinterpret_cast<__m128i*>(cxs), cxi);
    _mm_store_si128(reinterpret_cast<__m128i*>(cys), cyi);
    for (int k = 0; k < kLanes; ++k) {
      // Only lanes whose two truncations differ are recomputed, from the weights of their own row
      // i + k; the others keep the capped value.
      if ((alike >> k) & 1) continue;
      const std::size_t r = static_cast<std::size_t>(i + k);
      lanes[k] = MixChannelNearWhole({w.w1[r], w.w2[r], w.w3[r], w.w4[r]}, c0s[k], cxs[k], cys[k]);
    }
    channel = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
  }
  return channel;
}

TESSMO_AVX2 inline __m128i GreyLanes(__m128i c) {
  // Copies the lowest byte into all three channels and compares: 0x404040 matches, while 0x404041
  // spreads to 0x414141 and does not. The top byte is masked out and has no say.
  const __m128i spread = _mm_mullo_epi32(_mm_and_si128(c, _mm_set1_epi32(0xFF)), _mm_set1_epi32(0x010101));
  return _mm_cmpeq_epi32(spread, _mm_and_si128(c, _mm_set1_epi32(0xFFFFFF)));
}

TESSMO_AVX2 inline bool Grey(__m128i p0, __m128i px, __m128i py) {
  // One coloured pixel among the twelve is enough to send the whole group through all three
  // channels.
  const __m128i all = _mm_and_si128(_mm_and_si128(GreyLanes(p0), GreyLanes(px)), GreyLanes(py));
  return _mm_movemask_ps(_mm_castsi128_ps(all)) == 0xF;
}

TESSMO_AVX2 void MixColors4(const WeightRuns& w, int count, const TColor* p0, const TColor* px, const TColor* py,
                            TColor* out) {
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    const __m256d w1 = _mm256_loadu_pd(w.w1 + i);
    const __m256d w2 = _mm256_loadu_pd(w.w2 + i);
    const __m256d w3 = _mm256_loadu_pd(w.w3 + i);
    const __m256d w4 = _mm256_loadu_pd(w.w4 + i);
    const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + i));
    const __m128i cx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
    const __m128i cy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(py + i));
    const __m128i red = MixChannels(w, i, w1, w2, w3, w4, c0, cx, cy, 0);
    // Where every pixel is grey, green and blue come out as red does.
    if (Grey(c0, cx, cy)) {
      // The product repeats red in each channel, 0x40 becoming 0x404040, with the top byte zero as
      // in the coloured case.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_mullo_epi32(red, _mm_set1_epi32(0x010101)));
      continue;
    }
    const __m128i green = MixChannels(w, i, w1, w2, w3, w4, c0, cx, cy, 8);
    const __m128i blue = MixChannels(w, i, w1, w2, w3, w4, c0, cx, cy, 16);
    const __m128i colors = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(blue, 16), _mm_slli_epi32(green, 8)), red);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), colors);
  }
  // The last zero to three pixels are mixed by the portable loop, with the weights shifted by i to
  // stay in step with the colours.
  const WeightRuns rest{w.w1 + i, w.w2 + i, w.w3 + i, w.w4 + i};
  KernelsFor(InstructionSet::kPortable).mix_colors(rest, count - i, p0 + i, px + i, py + i, out + i);
}

}  // namespace

// KernelsFor returns this table for kAvx2. Both entries hand their remaining rows to the portable
// table, so the two tables must keep the same meaning for flags and weights.
const SweepKernels kKernels{DecideWeights, MixColors4};

}  // namespace tessmo::avx2
