// Seam ratios of pictures small enough to work out by hand.
#include "tile/seam_measure.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tile/memory_surface.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

struct SeamCase {
  const char* name;
  // Rows of pixels; a number g is the grey (g, g, g), and {r, g, b} a colour.
  std::vector<std::vector<TColor>> rows;
  std::uint64_t wrap_x, inner_x, wrap_y, inner_y;
  const char* seam_x;
  const char* seam_y;
};

std::ostream& operator<<(std::ostream& os, const SeamCase& c) { return os << c.name; }

constexpr TColor Grey(int g) { return MakeColor(g, g, g); }
constexpr TColor Rgb(int r, int g, int b) { return MakeColor(b, g, r); }

class Seams : public ::testing::TestWithParam<SeamCase> {};

TEST_P(Seams, SumsAndRatiosAreTheHandWorkedOnes) {
  const SeamCase& c = GetParam();
  MemorySurface picture(static_cast<std::int16_t>(c.rows[0].size()), static_cast<std::int16_t>(c.rows.size()));
  for (std::size_t y = 0; y < c.rows.size(); ++y)
    for (std::size_t x = 0; x < c.rows[y].size(); ++x)
      picture.SetPixel(static_cast<int>(x), static_cast<int>(y), c.rows[y][x]);
  const SeamMeasure seams = MeasureSeams(picture);
  EXPECT_EQ(seams.x.wrap, c.wrap_x);
  EXPECT_EQ(seams.x.inner, c.inner_x);
  EXPECT_EQ(seams.y.wrap, c.wrap_y);
  EXPECT_EQ(seams.y.inner, c.inner_y);
  EXPECT_EQ(seams.x.Text(), c.seam_x);
  EXPECT_EQ(seams.y.Text(), c.seam_y);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(HandWorked, Seams, ::testing::Values(
    // Flat: no step anywhere, 0 over 0.
    SeamCase{"Flat",          {{Grey(9), Grey(9)}, {Grey(9), Grey(9)}},                0, 0, 0, 0, "0.00", "0.00"},
    // A ramp 0, 10, 20, 30 in each row: the wrap (30) is three ordinary steps.
    // x: wrap 3 ch * 30 * 2 rows = 180, inner 3 * 3 * 10 * 2 = 180, 180 * 3 / 180.
    SeamCase{"Ramp",          {{Grey(0), Grey(10), Grey(20), Grey(30)},
                               {Grey(0), Grey(10), Grey(20), Grey(30)}},               180, 180, 0, 0, "3.00", "0.00"},
    // Alternating columns: the wrap is one more step like the others.
    // x: wrap 3 * 50 * 2 = 300, inner 3 * 3 * 50 * 2 = 900, 300 * 3 / 900 = 1.
    SeamCase{"Periodic",      {{Grey(0), Grey(50), Grey(0), Grey(50)},
                               {Grey(0), Grey(50), Grey(0), Grey(50)}},                300, 900, 0, 0, "1.00", "0.00"},
    // Rows 0, 3, 6 down flat columns.
    // y: wrap 3 * 6 * 2 columns = 36, inner 3 * (3 + 3) * 2 = 36, 36 * 2 / 36 = 2.
    SeamCase{"RampDown",      {{Grey(0), Grey(0)}, {Grey(3), Grey(3)}, {Grey(6), Grey(6)}},
                                                                                        0, 0, 36, 36, "0.00", "2.00"},
    // Channels count apart and do not cancel: red rises while blue falls.
    // row: (0,0,90) (30,0,60) (60,0,30): steps 30 + 30 = 60 each, wrap 60 + 60 = 120.
    // x: wrap 120, inner 120, 120 * 2 / 120 = 2. One row: y has nothing.
    SeamCase{"OpposedChannels", {{Rgb(0, 0, 90), Rgb(30, 0, 60), Rgb(60, 0, 30)}},     120, 120, 0, 0, "2.00", "0.00"},
    // Two decimals, rounded. Row 0, 1, 0, 1, 2: steps 1, 1, 1, 1 (inner 3 * 4),
    // wrap 2 (3 * 2); row 7, 7, 8, 7, 7: steps 0, 1, 1, 0 (3 * 2), wrap 0.
    // x: 6 * 4 / 18 = 1.333..; y, one step: wrap and inner both
    // 3 * (7 + 6 + 8 + 6 + 5) = 96, 96 * 1 / 96 = 1.
    SeamCase{"Rounded",       {{Grey(0), Grey(1), Grey(0), Grey(1), Grey(2)},
                               {Grey(7), Grey(7), Grey(8), Grey(7), Grey(7)}},         6, 18, 96, 96, "1.33", "1.00"},
    // One pixel wide or high: nothing to compare.
    SeamCase{"OnePixel",      {{Grey(200)}},                                            0, 0, 0, 0, "0.00", "0.00"}),
    test::CaseName());
// clang-format on

TEST(SeamRatio, InfiniteWhenOnlyTheWrapSteps) {
  // A picture cannot do this (the wrap is at most the sum of the steps), but
  // the sums may come from anywhere.
  EXPECT_EQ((SeamRatio{5, 0, 3}).Text(), "inf");
  EXPECT_TRUE((SeamRatio{5, 0, 3}).Infinite());
  EXPECT_EQ((SeamRatio{0, 0, 3}).Text(), "0.00");
  EXPECT_EQ((SeamRatio{2, 3, 1}).Text(), "0.67");
  // The largest sums a picture can give stay exact.
  const std::uint64_t most = 32767ull * 32766 * 765;
  EXPECT_EQ((SeamRatio{32767ull * 765, most, 32766}).Text(), "1.00");
}

}  // namespace
}  // namespace tessmo
