// The double shortcuts on each instruction set against the extended
// arithmetic they stand for: the same weights, channels and tiles.
#include "tile/instruction_set.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/instruction_sets.h"
#include "tests/support/sweep_recorder.h"
#include "tests/support/test_pictures.h"
#include "tile/blend_terms.h"
#include "tile/channel_mix.h"
#include "tile/store_decision.h"
#include "tile/sweep_kernels.h"
#include "tile/table_blender.h"

namespace tessmo {
namespace {

using test::CaseName;
using test::Content;
using test::PictureCase;


// --- Weights: what the kernel decides is what the exact path stores

struct WeightCase {
  const char* name;
  std::int16_t width, height;
  std::int32_t coefficient;
};

void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.name; }

using DecideWeightsTest = ::testing::TestWithParam<std::tuple<InstructionSet, WeightCase>>;

TEST_P(DecideWeightsTest, DecidedWeightsAreTheStoredOnes) {
  const auto& [set, c] = GetParam();
  TESSMO_SKIP_UNLESS_SUPPORTED(set);
  const SweepTables tables(c.width, c.height, c.coefficient);
  const auto rows = static_cast<int>(tables.rows.size());
  std::vector<double> w1(tables.rows.size()), w2(w1.size()), w3(w1.size()), w4(w1.size()), sums(w1.size());
  std::vector<std::uint8_t> undecided(w1.size());
  long decided = 0;
  for (const AxisTerms& column : tables.columns) {
    const long double t1_plus_t2 = Add(column.near_term, column.far_term);
    const ColumnEstimates estimates{static_cast<double>(t1_plus_t2), column.near_estimate, column.far_estimate};
    // An odd start and count, so that rows meet every lane and the tail.
    const int left = KernelsFor(set).decide_weights(estimates, tables.row_near_estimates.data() + 1,
                                                     tables.row_far_estimates.data() + 1, rows - 1,
                                                     {w1.data(), w2.data(), w3.data(), w4.data()}, sums.data(),
                                                     undecided.data());
    int counted = 0;
    for (int i = 0; i < rows - 1; ++i) {
      const AxisTerms& row = tables.rows[static_cast<std::size_t>(i + 1)];
      const long double s = SumOfTerms(t1_plus_t2, row.near_term, row.far_term);
      const std::uint8_t open = undecided[static_cast<std::size_t>(i)];
      counted += open != 0 ? 1 : 0;
      if (open == kSumUndecided) continue;
      ASSERT_EQ(static_cast<long double>(sums[static_cast<std::size_t>(i)]), s) << "row " << i + 1;
      const double exact[] = {Weight(column.near_term, s), Weight(column.far_term, s), Weight(row.near_term, s),
                              Weight(row.far_term, s)};
      const double given[] = {w1[i], w2[i], w3[i], w4[i]};
      for (int k = 0; k < 4; ++k) {
        if (open & (1 << k)) continue;
        ASSERT_EQ(given[k], exact[k]) << "w" << k + 1 << " of row " << i + 1;
        ++decided;
      }
    }
    ASSERT_EQ(left, counted);
  }
  EXPECT_GT(decided, 3L * tables.columns.size() * tables.rows.size()) << "most weights should be decided";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pictures, DecideWeightsTest, ::testing::Combine(test::kInstructionSets, ::testing::Values(
    WeightCase{"Odd301x203K1",  301, 203, 1},
    WeightCase{"Even256x130K10", 256, 130, 10},
    WeightCase{"Odd97x251K20",  97,  251, 20},
    WeightCase{"Even200x64K99", 200, 64,  99})),
    CaseName());
// clang-format on

// S's estimate alone: zero column terms and far terms leave S's estimate the
// row's near one. Values next to the points where the store turns, in and
// out of the Real6 range and negative, decided as DecideStore decides them.
TEST_P(DecideWeightsTest, SumDecidedAsOneValueIs) {
  const InstructionSet set = std::get<0>(GetParam());
  TESSMO_SKIP_UNLESS_SUPPORTED(set);
  std::mt19937_64 random(std::get<1>(GetParam()).coefficient);
  constexpr int kCount = 4003;
  std::vector<double> near(kCount), far(kCount, 0.0), w1(kCount), w2(kCount), w3(kCount), w4(kCount), sums(kCount);
  std::vector<std::uint8_t> undecided(kCount);
  for (double& v : near) {
    const std::uint64_t exponent = 880 + random() % 290;  // Real6 values have 895 .. 1149
    const std::uint64_t high = random() & ~std::uint64_t{0xFFF} & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t low = (random() % 33 + 4096 - 16) & 0xFFF;  // 16 units either side of a point
    const std::uint64_t sign = random() % 16 == 0 ? std::uint64_t{1} << 63 : 0;
    v = std::bit_cast<double>(sign | exponent << 52 | high | low);
  }
  KernelsFor(set).decide_weights({0.0, 0.0, 0.0}, near.data(), far.data(), kCount,
                                 {w1.data(), w2.data(), w3.data(), w4.data()}, sums.data(), undecided.data());
  for (int i = 0; i < kCount; ++i) {
    double stored = 0.0;
    const bool decided = DecideStore(near[static_cast<std::size_t>(i)], stored);
    ASSERT_EQ(undecided[static_cast<std::size_t>(i)] != kSumUndecided, decided) << "value " << near[i];
    if (decided) {
      ASSERT_EQ(sums[static_cast<std::size_t>(i)], stored) << "value " << near[i];
    }
  }
}

// --- Whole tiles, on one thread and several

using SweepOnInstructionSetTest = ::testing::TestWithParam<std::tuple<InstructionSet, PictureCase, std::int32_t, int>>;

TEST_P(SweepOnInstructionSetTest, SameAsTheLiteralSweep) {
  const auto& [set, picture, coefficient, threads] = GetParam();
  TESSMO_SKIP_UNLESS_SUPPORTED(set);
  const MemorySurface source = test::PictureOf(picture);
  const test::SweepRun literal = test::RecordSweep(source, coefficient, {.threads = test::kLiteralSweep});
  test::ExpectSameRun(test::RecordSweep(source, coefficient, {.threads = threads, .instructions = set}), literal);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pictures, SweepOnInstructionSetTest, ::testing::Combine(test::kInstructionSets, ::testing::Values(
    PictureCase{"Noise67x45",   67,  45, 71},
    PictureCase{"Grey130x97",   130, 97, 0, Content::kGrey},
    PictureCase{"Levels96x70",  96,  70, 72, Content::kThreeLevels},
    PictureCase{"Noise257x33",  257, 33, 73}),
    ::testing::Values(1, 10, 20, 99), ::testing::Values(1, 4)),
    CaseName("", "", "K", "T"));
// clang-format on

// --- The environment variable that forces the portable loops

struct EnvironmentCase {
  const char* name;
  const char* value;  // nullptr: unset
  bool portable;
};

void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }

using NoAvx2VariableTest = ::testing::TestWithParam<EnvironmentCase>;

TEST_P(NoAvx2VariableTest, ChoosesTheseInstructions) {
  const EnvironmentCase& c = GetParam();
  const char* before = std::getenv("TESSMO_NO_AVX2");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  if (c.value) {
    setenv("TESSMO_NO_AVX2", c.value, 1);
  } else {
    unsetenv("TESSMO_NO_AVX2");
  }
  const InstructionSet chosen = DefaultInstructionSet();
  const InstructionSet in_options = SweepOptions{}.instructions;
  if (saved) {
    setenv("TESSMO_NO_AVX2", saved->c_str(), 1);
  } else {
    unsetenv("TESSMO_NO_AVX2");
  }
  const bool avx2 = Supports(InstructionSet::kAvx2) && !c.portable;
  EXPECT_EQ(chosen, avx2 ? InstructionSet::kAvx2 : InstructionSet::kPortable);
  EXPECT_EQ(in_options, chosen);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, NoAvx2VariableTest, ::testing::Values(
    EnvironmentCase{"Unset", nullptr, false},
    EnvironmentCase{"Empty", "",      false},
    EnvironmentCase{"Zero",  "0",     false},
    EnvironmentCase{"One",   "1",     true},
    EnvironmentCase{"Yes",   "yes",   true}),
    CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
