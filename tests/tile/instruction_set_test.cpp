// The double shortcuts on each instruction set against the extended
// arithmetic they stand for, and the choice of set. Whole tiles on each set
// are in sweep_paths_test.cpp.
#include "tile/instruction_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/instruction_sets.h"
#include "tile/detail/blend_terms.h"
#include "tile/detail/channel_mix.h"
#include "tile/detail/store_decision.h"
#include "tile/detail/sweep_kernels.h"
#include "tile/detail/sweep_terms.h"
#include "tile/sweep_options.h"

namespace tessmo {
namespace {

using test::CaseName;

// --- Weights: what the kernel decides is what the exact path stores

struct WeightCase {
  const char* name;
  std::int16_t width, height;
  std::int32_t coefficient;
};

void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.name; }

using DecideWeightsTest = ::testing::TestWithParam<std::tuple<InstructionSet, WeightCase>>;

// What a kernel left for one pixel: every weight it decided is the stored
// one, and S too unless left open. Gives the weights decided.
int ExpectDecidedAsStored(const AxisTerms& column, const AxisTerms& row, std::uint8_t open, double sum,
                          const double (&given)[4], const std::string& where) {
  const long double s = SumOfTerms(Add(column.near_term, column.far_term), row.near_term, row.far_term);
  if (open == kSumUndecided) return 0;
  EXPECT_EQ(static_cast<long double>(sum), s) << where;
  const double exact[] = {Weight(column.near_term, s), Weight(column.far_term, s), Weight(row.near_term, s),
                          Weight(row.far_term, s)};
  constexpr std::uint8_t kUndecided[] = {kW1Undecided, kW2Undecided, kW3Undecided, kW4Undecided};
  int decided = 0;
  for (int k = 0; k < 4; ++k) {
    if (open & kUndecided[k]) continue;
    EXPECT_EQ(given[k], exact[k]) << "w" << k + 1 << " of " << where;
    ++decided;
  }
  return decided;
}

// Rows in the lanes for each column, and columns in the lanes for each row.
TEST_P(DecideWeightsTest, DecidedWeightsAreTheStoredOnes) {
  const auto& [set, c] = GetParam();
  TESSMO_SKIP_UNLESS_SUPPORTED(set);
  const SweepTerms tables(c.width, c.height, c.coefficient);
  std::vector<double> t1_plus_t2, t1, t2;
  for (const AxisTerms& column : tables.columns) {
    t1_plus_t2.push_back(static_cast<double>(Add(column.near_term, column.far_term)));
    t1.push_back(column.near_estimate);
    t2.push_back(column.far_estimate);
  }
  const std::size_t most = std::max(tables.rows.size(), tables.columns.size());
  std::vector<double> w1(most), w2(most), w3(most), w4(most), sums(most);
  std::vector<std::uint8_t> undecided(most);
  const WeightRuns weights{w1.data(), w2.data(), w3.data(), w4.data()};
  for (const bool across : {false, true}) {
    const std::vector<AxisTerms>& fixed = across ? tables.rows : tables.columns;
    const std::vector<AxisTerms>& lanes = across ? tables.columns : tables.rows;
    const auto count = static_cast<int>(lanes.size()) - 1;
    long decided = 0;
    for (std::size_t f = 0; f < fixed.size(); ++f) {
      // An odd start and count, so that the lanes meet every position and the tail.
      const int left = across ? KernelsFor(set).decide_across({fixed[f].near_estimate, fixed[f].far_estimate},
                                                              {t1_plus_t2.data() + 1, t1.data() + 1, t2.data() + 1},
                                                              count, weights, sums.data(), undecided.data())
                              : KernelsFor(set).decide_weights({t1_plus_t2[f], t1[f], t2[f]},
                                                               tables.row_near_estimates.data() + 1,
                                                               tables.row_far_estimates.data() + 1, count, weights,
                                                               sums.data(), undecided.data());
      int counted = 0;
      for (int i = 0; i < count; ++i) {
        const std::uint8_t open = undecided[static_cast<std::size_t>(i)];
        counted += open != 0 ? 1 : 0;
        const AxisTerms& lane = lanes[static_cast<std::size_t>(i + 1)];
        decided += ExpectDecidedAsStored(across ? lane : fixed[f], across ? fixed[f] : lane, open, sums[i],
                                         {w1[i], w2[i], w3[i], w4[i]},
                                         (across ? "column " : "row ") + std::to_string(i + 1));
      }
      ASSERT_EQ(left, counted);
      if (HasFailure()) return;
    }
    EXPECT_GT(decided, 3L * tables.columns.size() * tables.rows.size()) << "most weights should be decided";
  }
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
