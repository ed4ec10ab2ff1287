// The sweep's double shortcut for a channel against the extended sum, and
// its loops on each instruction set.
#include "tile/detail/fast_channel_mix.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/instruction_sets.h"
#include "tests/support/test_pictures.h"
#include "tile/detail/blend_terms.h"
#include "tile/detail/sweep_kernels.h"

namespace tessmo {
namespace {

// Real weights, as the kernel makes them for a pixel.
BlendWeights WeightsAt(long double dist_x, long double dist_y, std::int32_t coefficient) {
  const Real6 curve_k = CurveK(coefficient);
  const Real6 a = LimitDistance(ExtendedToReal6(dist_x));
  const Real6 b = LimitDistance(ExtendedToReal6(dist_y));
  const long double t1 = NearTerm(a, curve_k);
  const long double t2 = FarTerm(a, curve_k);
  const long double t3 = NearTerm(b, curve_k);
  const long double t4 = FarTerm(b, curve_k);
  const long double s = SumOfTerms(Add(t1, t2), t3, t4);
  return {Weight(t1, s), Weight(t2, s), Weight(t3, s), Weight(t4, s)};
}

std::int32_t MixExtended(const BlendWeights& w, std::int32_t c0, std::int32_t c_x, std::int32_t c_y) {
  return MixChannel(w, Widen(c0), Widen(c_x), Widen(c_y));
}

// Uniform colours put the sum within 1e-13 of a whole number, or on it; they
// are where the shortcut has to fall back, and where a wrong fallback shows.
TEST(MixChannelFastProperty, TruncatesAsTheExtendedSum) {
  std::mt19937 random(99);
  int lower = 0;
  for (int i = 0; i < 20000; ++i) {
    const BlendWeights w = WeightsAt((random() % 1001) / 1000.0L, (random() % 1001) / 1000.0L,
                                     static_cast<std::int32_t>(1 + random() % 99));
    for (int j = 0; j < 20; ++j) {
      const std::int32_t c = static_cast<std::int32_t>(random() % 256);
      const bool uniform = j < 10;
      const std::int32_t c0 = c;
      const std::int32_t c_x = uniform ? c : static_cast<std::int32_t>(random() % 256);
      const std::int32_t c_y = uniform ? c : static_cast<std::int32_t>(random() % 256);
      const std::int32_t expected = MixExtended(w, c0, c_x, c_y);
      ASSERT_EQ(MixChannelFast(w, c0, c_x, c_y), expected)
          << "channels " << c0 << " " << c_x << " " << c_y << ", weights " << w.w1 << " " << w.w2 << " " << w.w3
          << " " << w.w4;
      if (uniform && expected == c - 1) ++lower;
    }
  }
  EXPECT_GT(lower, 0) << "some uniform colours should come out one lower";
}

// --- Channels: every pixel's mix as the extended sums give it

TColor MixExtended(const BlendWeights& w, TColor p0, TColor px, TColor py) {
  auto channel = [&](std::int32_t (*of)(TColor)) {
    return MixChannel(w, Widen(of(p0)), Widen(of(px)), Widen(of(py)));
  };
  return MakeColor(channel(BlueOf), channel(GreenOf), channel(RedOf));
}

// A run of pixels with each pixel's weights.
struct MixRun {
  std::vector<double> w1, w2, w3, w4;
  std::vector<TColor> p0, px, py;
  WeightRuns Weights() { return {w1.data(), w2.data(), w3.data(), w4.data()}; }
};

// Runs of every length up to 11 cross the lanes' tail; grey runs and
// runs of one colour put sums on or next to whole numbers.
MixRun RunOf(int run, std::mt19937& random) {
  const int count = run % 12;
  const int kind = run % 3;  // 0: noise, 1: grey pixels, 2: one colour
  MixRun r;
  const TColor one = static_cast<TColor>(random() & 0xFFFFFF);
  for (int i = 0; i < count; ++i) {
    const BlendWeights w = WeightsAt((random() % 1001) / 1000.0L, (random() % 1001) / 1000.0L,
                                     static_cast<std::int32_t>(1 + random() % 99));
    r.w1.push_back(w.w1), r.w2.push_back(w.w2), r.w3.push_back(w.w3), r.w4.push_back(w.w4);
    auto pixel = [&] {
      if (kind == 1) return test::Grey(static_cast<std::int32_t>(random() % 256));
      return kind == 2 ? one : static_cast<TColor>(random() & 0xFFFFFF);
    };
    const TColor c = pixel();
    r.p0.push_back(c);
    r.px.push_back(kind == 1 && i % 2 == 0 ? c : pixel());
    r.py.push_back(kind == 1 && i % 2 == 0 ? c : pixel());
  }
  return r;
}

// Forward runs, and reversed ones for mirrored columns: the pixels from the
// end under the weights in order. Each lane with its own weight, nothing
// written outside the run.
using MixColorsTest = ::testing::TestWithParam<std::tuple<InstructionSet, bool>>;

TEST_P(MixColorsTest, EveryPixelAsTheExtendedSums) {
  const auto& [set, reversed] = GetParam();
  TESSMO_SKIP_UNLESS_SUPPORTED(set);
  std::mt19937 random(5);
  const SweepKernels& kernels = KernelsFor(set);
  for (int run = 0; run < 3000; ++run) {
    MixRun r = RunOf(run, random);
    const auto count = static_cast<int>(r.p0.size());
    std::vector<TColor> out(static_cast<std::size_t>(count) + 2, 0xDEADBEEF);
    (reversed ? kernels.mix_reversed : kernels.mix_colors)(r.Weights(), count, r.p0.data(), r.px.data(), r.py.data(),
                                                           out.data() + 1);
    for (int i = 0; i < count; ++i) {
      const auto w = static_cast<std::size_t>(i);
      const auto at = static_cast<std::size_t>(reversed ? count - 1 - i : i);
      ASSERT_EQ(out[at + 1], MixExtended({r.w1[w], r.w2[w], r.w3[w], r.w4[w]}, r.p0[at], r.px[at], r.py[at]))
          << "run " << run << ", weights " << i;
    }
    ASSERT_EQ(out.front(), 0xDEADBEEF) << "nothing before the run";
    ASSERT_EQ(out.back(), 0xDEADBEEF) << "nothing past the run";
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, MixColorsTest, ::testing::Combine(test::kInstructionSets, ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(NameOf(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) ? "Reversed" : "Forward");
                         });

}  // namespace
}  // namespace tessmo
