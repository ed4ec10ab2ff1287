// The fast path's loops four rows at a time. Only these functions use AVX2
// (no FMA: every product and sum is rounded on its own, as the budgets
// assume); what they do not decide falls back per lane to the portable code.
#include <immintrin.h>

#include <cstring>

#include "tile/detail/fast_channel_mix.h"
#include "tile/detail/store_decision.h"
#include "tile/detail/sweep_kernels.h"

namespace tessmo::avx2 {

namespace {

constexpr int kLanes = 4;

#define TESSMO_AVX2 __attribute__((target("avx2")))
#define TESSMO_ALWAYS_INLINE inline __attribute__((always_inline))

// Biased double exponents of Real6 values, 895 to 1149; a sign bit puts a lane far above.
TESSMO_AVX2 inline __m256i InReal6Range(__m256i bits) {
  using namespace real6_layout;
  const __m256i e = _mm256_srli_epi64(bits, kDoubleExponentAt);
  return _mm256_and_si256(_mm256_cmpgt_epi64(e, _mm256_set1_epi64x(kToDoubleExponent)),
                          _mm256_cmpgt_epi64(_mm256_set1_epi64x(kToDoubleExponent + kMaxExponent + 1), e));
}

// DecideStore on four estimates: the decided lanes' masks and stored values.
TESSMO_AVX2 inline __m256i DecideStores(__m256d estimate, __m256d& stored) {
  using namespace real6_layout;
  const __m256i bits = _mm256_castpd_si256(estimate);
  const __m256i low = _mm256_and_si256(bits, _mm256_set1_epi64x(kBelowDroppedMask));
  const __m256i far_from_points =
      _mm256_and_si256(_mm256_cmpgt_epi64(low, _mm256_set1_epi64x(kEstimateUlps)),
                       _mm256_cmpgt_epi64(_mm256_set1_epi64x(kFirstDroppedBit - kEstimateUlps), low));
  const __m256i rounded = _mm256_and_si256(_mm256_add_epi64(bits, _mm256_set1_epi64x(kFirstDroppedBit)),
                                           _mm256_set1_epi64x(~kBelowRealMask));
  stored = _mm256_castsi256_pd(rounded);
  return _mm256_and_si256(far_from_points, _mm256_and_si256(InReal6Range(bits), InReal6Range(rounded)));
}

TESSMO_AVX2 inline int MaskOf(__m256i lanes) { return _mm256_movemask_pd(_mm256_castsi256_pd(lanes)); }

// S and the weights of four pixels from their terms' estimates.
TESSMO_AVX2 inline void DecideLanes(__m256d t1_plus_t2, __m256d t1, __m256d t2, __m256d t3, __m256d t4,
                                    const WeightRuns& w, int i, double* sums, std::uint8_t* undecided, int& left) {
  __m256d s;
  const int sum_mask = MaskOf(DecideStores(_mm256_add_pd(_mm256_add_pd(t1_plus_t2, t3), t4), s));
  const __m256d r = _mm256_div_pd(_mm256_set1_pd(1.0), s);
  __m256d w1, w2, w3, w4;
  const int w1_mask = MaskOf(DecideStores(_mm256_mul_pd(t1, r), w1));
  const int w2_mask = MaskOf(DecideStores(_mm256_mul_pd(t2, r), w2));
  const int w3_mask = MaskOf(DecideStores(_mm256_mul_pd(t3, r), w3));
  const int w4_mask = MaskOf(DecideStores(_mm256_mul_pd(t4, r), w4));
  _mm256_storeu_pd(sums + i, s);
  _mm256_storeu_pd(w.w1 + i, w1);
  _mm256_storeu_pd(w.w2 + i, w2);
  _mm256_storeu_pd(w.w3 + i, w3);
  _mm256_storeu_pd(w.w4 + i, w4);
  const int all = sum_mask & w1_mask & w2_mask & w3_mask & w4_mask;
  if (all == 0xF) {
    std::memset(undecided + i, 0, kLanes);
    return;
  }
  for (int k = 0; k < kLanes; ++k) {
    const auto bit = [k](int mask, int value) { return ((mask >> k) & 1) != 0 ? 0 : value; };
    const int open = ((sum_mask >> k) & 1) == 0
                         ? kSumUndecided
                         : bit(w1_mask, kW1Undecided) | bit(w2_mask, kW2Undecided) |
                               bit(w3_mask, kW3Undecided) | bit(w4_mask, kW4Undecided);
    undecided[i + k] = static_cast<std::uint8_t>(open);
    left += open != 0 ? 1 : 0;
  }
}

TESSMO_AVX2 int DecideWeights(const ColumnEstimates& column, const double* row_near, const double* row_far,
                              int count, const WeightRuns& w, double* sums, std::uint8_t* undecided) {
  const __m256d t1_plus_t2 = _mm256_set1_pd(column.t1_plus_t2);
  const __m256d t1 = _mm256_set1_pd(column.t1);
  const __m256d t2 = _mm256_set1_pd(column.t2);
  int left = 0;
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    DecideLanes(t1_plus_t2, t1, t2, _mm256_loadu_pd(row_near + i), _mm256_loadu_pd(row_far + i), w, i, sums,
                undecided, left);
  }
  const WeightRuns rest{w.w1 + i, w.w2 + i, w.w3 + i, w.w4 + i};
  return left + KernelsFor(InstructionSet::kPortable)
                    .decide_weights(column, row_near + i, row_far + i, count - i, rest, sums + i, undecided + i);
}

TESSMO_AVX2 int DecideAcross(const RowEstimates& row, const ColumnRuns& columns, int count, const WeightRuns& w,
                             double* sums, std::uint8_t* undecided) {
  const __m256d t3 = _mm256_set1_pd(row.t3);
  const __m256d t4 = _mm256_set1_pd(row.t4);
  int left = 0;
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    DecideLanes(_mm256_loadu_pd(columns.t1_plus_t2 + i), _mm256_loadu_pd(columns.t1 + i),
                _mm256_loadu_pd(columns.t2 + i), t3, t4, w, i, sums, undecided, left);
  }
  const WeightRuns rest{w.w1 + i, w.w2 + i, w.w3 + i, w.w4 + i};
  const ColumnRuns rest_columns{columns.t1_plus_t2 + i, columns.t1 + i, columns.t2 + i};
  return left + KernelsFor(InstructionSet::kPortable)
                    .decide_across(row, rest_columns, count - i, rest, sums + i, undecided + i);
}

// a + b and the exact error of that sum, as TwoSum in fast_channel_mix.cpp.
TESSMO_AVX2 inline __m256d TwoSum(__m256d a, __m256d b, __m256d& error) {
  const __m256d sum = _mm256_add_pd(a, b);
  const __m256d b_part = _mm256_sub_pd(sum, a);
  error = _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(sum, b_part)), _mm256_sub_pd(b, b_part));
  return sum;
}

// The low half of each 64-bit mask, as one 32-bit lane each.
TESSMO_AVX2 inline __m128i Lanes32(__m256d mask) {
  const __m256i m = _mm256_castpd_si256(mask);
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(_mm256_castsi256_si128(m)),
                                         _mm_castsi128_ps(_mm256_extracti128_si256(m, 1)), _MM_SHUFFLE(2, 0, 2, 0)));
}

// MixChannelNearWhole on four lanes, in its order of tests; lanes that need
// the extended sum are left to the caller, their bits clear in `decided`.
TESSMO_AVX2 inline __m128i NearWhole(__m256d a, __m256d b, __m256d c, __m256d d, int& decided) {
  __m256d e1, e2, e3;
  const __m256d sum = TwoSum(TwoSum(TwoSum(a, b, e1), c, e2), d, e3);
  const __m256d zero = _mm256_setzero_pd();
  const __m256d exact = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(e1, zero, _CMP_EQ_OQ), _mm256_cmp_pd(e2, zero, _CMP_EQ_OQ)),
                                      _mm256_cmp_pd(e3, zero, _CMP_EQ_OQ));
  const __m128i truncated = _mm256_cvttpd_epi32(sum);
  const __m128i whole = _mm256_cvttpd_epi32(_mm256_add_pd(sum, _mm256_set1_pd(0.5)));
  const __m256d off = _mm256_add_pd(_mm256_sub_pd(sum, _mm256_cvtepi32_pd(whole)), _mm256_add_pd(_mm256_add_pd(e1, e2), e3));
  const __m256d guard = _mm256_set1_pd(mix_detail::kExactGuard);
  const __m256d above = _mm256_cmp_pd(off, guard, _CMP_GT_OQ);
  const __m256d below = _mm256_cmp_pd(off, _mm256_sub_pd(zero, guard), _CMP_LT_OQ);
  decided = _mm256_movemask_pd(_mm256_or_pd(exact, _mm256_or_pd(above, below)));
  // whole - 1 where below; whole where above; the truncated sum where exact.
  __m128i channel = _mm_add_epi32(whole, Lanes32(below));
  channel = _mm_blendv_epi8(channel, truncated, Lanes32(exact));
  return _mm_min_epi32(channel, _mm_set1_epi32(kChannelMax));
}

// One channel of four pixels: its values, the four products in the sum's
// order, and the estimate's truncations just below and above it.
struct ChannelSums {
  __m128i c0, cx, cy;
  __m256d a, b, c, d;
  __m128i below, above;
};

TESSMO_AVX2 TESSMO_ALWAYS_INLINE ChannelSums SumsOf(__m256d w1, __m256d w2, __m256d w3, __m256d w4, __m128i p0,
                                                    __m128i px, __m128i py, int shift) {
  const __m128i mask = _mm_set1_epi32(0xFF);
  ChannelSums s;
  s.c0 = _mm_and_si128(_mm_srli_epi32(p0, shift), mask);
  s.cx = _mm_and_si128(_mm_srli_epi32(px, shift), mask);
  s.cy = _mm_and_si128(_mm_srli_epi32(py, shift), mask);
  const __m256d c0 = _mm256_cvtepi32_pd(s.c0);
  s.a = _mm256_mul_pd(w1, c0);
  s.b = _mm256_mul_pd(w2, _mm256_cvtepi32_pd(s.cx));
  s.c = _mm256_mul_pd(w3, c0);
  s.d = _mm256_mul_pd(w4, _mm256_cvtepi32_pd(s.cy));
  const __m256d estimate = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(s.a, s.b), s.c), s.d);
  const __m256d guard = _mm256_set1_pd(mix_detail::kEstimateGuard);
  s.below = _mm256_cvttpd_epi32(_mm256_sub_pd(estimate, guard));
  s.above = _mm256_cvttpd_epi32(_mm256_add_pd(estimate, guard));
  return s;
}

TESSMO_AVX2 TESSMO_ALWAYS_INLINE int AlikeLanes(const ChannelSums& s) {
  return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(s.below, s.above)));
}

TESSMO_AVX2 TESSMO_ALWAYS_INLINE __m128i Truncated(const ChannelSums& s) {
  return _mm_min_epi32(s.below, _mm_set1_epi32(kChannelMax));
}

// The channel where some lanes' sums lie next to a whole number, as a
// uniform colour's do: decided there as MixChannelNearWhole decides them.
TESSMO_AVX2 __attribute__((noinline)) __m128i NearWholeChannel(const WeightRuns& w, int i, const ChannelSums& s) {
  const int alike = AlikeLanes(s);
  int decided = 0;
  const __m128i near_whole = NearWhole(s.a, s.b, s.c, s.d, decided);
  const __m128i channel = _mm_blendv_epi8(near_whole, Truncated(s), _mm_cmpeq_epi32(s.below, s.above));
  if ((alike | decided) == 0xF) return channel;
  alignas(16) std::int32_t lanes[kLanes], c0s[kLanes], cxs[kLanes], cys[kLanes];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), channel);
  _mm_store_si128(reinterpret_cast<__m128i*>(c0s), s.c0);
  _mm_store_si128(reinterpret_cast<__m128i*>(cxs), s.cx);
  _mm_store_si128(reinterpret_cast<__m128i*>(cys), s.cy);
  for (int k = 0; k < kLanes; ++k) {
    if (((alike | decided) >> k) & 1) continue;
    const std::size_t r = static_cast<std::size_t>(i + k);
    lanes[k] = MixChannel({w.w1[r], w.w2[r], w.w3[r], w.w4[r]}, kChannelValues[static_cast<std::size_t>(c0s[k])],
                          kChannelValues[static_cast<std::size_t>(cxs[k])], kChannelValues[static_cast<std::size_t>(cys[k])]);
  }
  return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
}

TESSMO_AVX2 TESSMO_ALWAYS_INLINE __m128i ChannelOf(const WeightRuns& w, int i, const ChannelSums& s) {
  return AlikeLanes(s) == 0xF ? Truncated(s) : NearWholeChannel(w, i, s);
}

// Lanes whose three channels are equal: red = green and green = blue.
TESSMO_AVX2 inline __m128i GreyLanes(__m128i c) {
  const __m128i apart = _mm_and_si128(_mm_xor_si128(c, _mm_srli_epi32(c, 8)), _mm_set1_epi32(0xFFFF));
  return _mm_cmpeq_epi32(apart, _mm_setzero_si128());
}

TESSMO_AVX2 inline bool Grey(__m128i p0, __m128i px, __m128i py) {
  const __m128i all = _mm_and_si128(_mm_and_si128(GreyLanes(p0), GreyLanes(px)), GreyLanes(py));
  return _mm_movemask_ps(_mm_castsi128_ps(all)) == 0xF;
}

// Lanes 3, 2, 1, 0 of four pixels at `at`, for a reversed run.
TESSMO_AVX2 inline __m128i LoadPixels(const TColor* at, bool reversed) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return reversed ? _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)) : v;
}

TESSMO_AVX2 TESSMO_ALWAYS_INLINE __m128i ColorOf(__m128i red, __m128i green, __m128i blue) {
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(blue, 16), _mm_slli_epi32(green, 8)), red);
}

// Four pixels of which some channel sum lies next to a whole number: their
// sums made again, so that the common loop keeps only the estimates.
TESSMO_AVX2 __attribute__((noinline)) __m128i NearWholeColors(const WeightRuns& w, int i, __m256d w1, __m256d w2,
                                                               __m256d w3, __m256d w4, __m128i c0, __m128i cx,
                                                               __m128i cy) {
  return ColorOf(ChannelOf(w, i, SumsOf(w1, w2, w3, w4, c0, cx, cy, 0)),
                 ChannelOf(w, i, SumsOf(w1, w2, w3, w4, c0, cx, cy, 8)),
                 ChannelOf(w, i, SumsOf(w1, w2, w3, w4, c0, cx, cy, 16)));
}

template <bool kReversed>
TESSMO_AVX2 void MixLanes(const WeightRuns& w, int count, const TColor* p0, const TColor* px, const TColor* py,
                          TColor* out) {
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    // Weights i .. i + 3 go with the pixels there, or in a reversed run with
    // those at count - 4 - i .. count - 1 - i, last first.
    const int at = kReversed ? count - kLanes - i : i;
    const __m256d w1 = _mm256_loadu_pd(w.w1 + i);
    const __m256d w2 = _mm256_loadu_pd(w.w2 + i);
    const __m256d w3 = _mm256_loadu_pd(w.w3 + i);
    const __m256d w4 = _mm256_loadu_pd(w.w4 + i);
    const __m128i c0 = LoadPixels(p0 + at, kReversed);
    const __m128i cx = LoadPixels(px + at, kReversed);
    const __m128i cy = LoadPixels(py + at, kReversed);
    __m128i colors;
    // Where every pixel is grey, green and blue come out as red does.
    if (Grey(c0, cx, cy)) {
      const __m128i red = ChannelOf(w, i, SumsOf(w1, w2, w3, w4, c0, cx, cy, 0));
      colors = _mm_mullo_epi32(red, _mm_set1_epi32(0x010101));
    } else {
      const ChannelSums red = SumsOf(w1, w2, w3, w4, c0, cx, cy, 0);
      const ChannelSums green = SumsOf(w1, w2, w3, w4, c0, cx, cy, 8);
      const ChannelSums blue = SumsOf(w1, w2, w3, w4, c0, cx, cy, 16);
      colors = (AlikeLanes(red) & AlikeLanes(green) & AlikeLanes(blue)) == 0xF
                   ? ColorOf(Truncated(red), Truncated(green), Truncated(blue))
                   : NearWholeColors(w, i, w1, w2, w3, w4, c0, cx, cy);
    }
    if (kReversed) colors = _mm_shuffle_epi32(colors, _MM_SHUFFLE(0, 1, 2, 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), colors);
  }
  const WeightRuns rest{w.w1 + i, w.w2 + i, w.w3 + i, w.w4 + i};
  const SweepKernels& portable = KernelsFor(InstructionSet::kPortable);
  if (kReversed) {
    portable.mix_reversed(rest, count - i, p0, px, py, out);
  } else {
    portable.mix_colors(rest, count - i, p0 + i, px + i, py + i, out + i);
  }
}

}  // namespace

const SweepKernels kKernels{DecideWeights, DecideAcross, MixLanes<false>, MixLanes<true>};

}  // namespace tessmo::avx2
