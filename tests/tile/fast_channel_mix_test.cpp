// The sweep's double shortcut for a channel against the extended sum, and
// its loops on each instruction set.
#include "tile/fast_channel_mix.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/instruction_sets.h"
#include "tests/support/test_pictures.h"
#include "tile/blend_terms.h"
#include "tile/sweep_kernels.h"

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

using MixColorsTest = ::testing::TestWithParam<InstructionSet>;

// Runs of every length up to 11 cross the lanes' tail; grey runs and
// runs of one colour put sums on or next to whole numbers.
TEST_P(MixColorsTest, EveryPixelAsTheExtendedSums) {
  const InstructionSet set = GetParam();
  TESSMO_SKIP_UNLESS_SUPPORTED(set);
  std::mt19937 random(5);
  for (int run = 0; run < 3000; ++run) {
    const int count = run % 12;
    const int kind = run % 3;  // 0: noise, 1: grey pixels, 2: one colour
    std::vector<double> w1, w2, w3, w4;
    std::vector<TColor> p0, px, py;
    const TColor one = static_cast<TColor>(random() & 0xFFFFFF);
    for (int i = 0; i < count; ++i) {
      const BlendWeights w = WeightsAt((random() % 1001) / 1000.0L, (random() % 1001) / 1000.0L,
                                       static_cast<std::int32_t>(1 + random() % 99));
      w1.push_back(w.w1), w2.push_back(w.w2), w3.push_back(w.w3), w4.push_back(w.w4);
      auto pixel = [&] {
        if (kind == 1) return test::Grey(static_cast<std::int32_t>(random() % 256));
        return kind == 2 ? one : static_cast<TColor>(random() & 0xFFFFFF);
      };
      const TColor c = pixel();
      p0.push_back(c);
      px.push_back(kind == 1 && i % 2 == 0 ? c : pixel());
      py.push_back(kind == 1 && i % 2 == 0 ? c : pixel());
    }
    std::vector<TColor> out(static_cast<std::size_t>(count) + 1, 0xDEADBEEF);
    KernelsFor(set).mix_colors({w1.data(), w2.data(), w3.data(), w4.data()}, count, p0.data(), px.data(), py.data(),
                               out.data());
    for (int i = 0; i < count; ++i) {
      const auto at = static_cast<std::size_t>(i);
      ASSERT_EQ(out[at], MixExtended({w1[at], w2[at], w3[at], w4[at]}, p0[at], px[at], py[at]))
          << "run " << run << ", pixel " << i;
    }
    ASSERT_EQ(out.back(), 0xDEADBEEF) << "nothing past the run";
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, MixColorsTest, test::kInstructionSets, test::CaseName());

}  // namespace
}  // namespace tessmo
