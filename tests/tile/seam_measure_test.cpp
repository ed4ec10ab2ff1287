// Seam ratios of pictures small enough to work out by hand.
#include "tile/seam_measure.h"

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tile/memory_surface.h"
#include "tile/tile_figures.h"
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

MemorySurface Surface(const std::vector<std::vector<TColor>>& rows) {
  MemorySurface picture(static_cast<std::int16_t>(rows[0].size()), static_cast<std::int16_t>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x) picture.SetPixel(static_cast<int>(x), static_cast<int>(y), rows[y][x]);
  return picture;
}

class Seams : public ::testing::TestWithParam<SeamCase> {};

TEST_P(Seams, SumsAndRatiosAreTheHandWorkedOnes) {
  const SeamCase& c = GetParam();
  const SeamMeasure seams = MeasureSeams(Surface(c.rows));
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

// Rows of 10 greys: 0..9 in every row, and row 0 jumping by 46 halfway.
std::vector<std::vector<TColor>> RampWithJump() {
  std::vector<std::vector<TColor>> rows(10, std::vector<TColor>(10));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) rows[y][x] = Grey(y == 0 && x >= 5 ? 45 + x : x);
  return rows;
}

struct FigureCase {
  const char* name;
  std::vector<std::vector<TColor>> source, tile;
  std::int32_t threshold;
  std::uint64_t before, inner, after;  // E(source on the torus), E(source inside), E(tile on the torus)
  const char* edges_before;
  const char* edges;
  const char* detail;
};

std::ostream& operator<<(std::ostream& os, const FigureCase& c) { return os << c.name; }

class TileFigures : public ::testing::TestWithParam<FigureCase> {};

TEST_P(TileFigures, SumsAndRatiosAreTheHandWorkedOnes) {
  const FigureCase& c = GetParam();
  const MemorySurface source = Surface(c.source);
  const MemorySurface tile = Surface(c.tile);
  const EdgeFigures edges = MeasureEdges(source, tile);
  EXPECT_EQ(edges.threshold, c.threshold);
  EXPECT_EQ(edges.before.numerator, c.before);
  EXPECT_EQ(edges.before.denominator, c.inner);
  EXPECT_EQ(edges.after.numerator, c.after);
  EXPECT_EQ(edges.after.denominator, c.inner);
  EXPECT_EQ(edges.before.Text(), c.edges_before);
  EXPECT_EQ(edges.after.Text(), c.edges);
  EXPECT_EQ(DetailOf(MeasureSeams(source), MeasureSeams(tile)).Text(), c.detail);

  // Measured in two steps, the source first, the same sums.
  const tessmo::TileFigures figures = MeasureTile(MeasureSource(source), tile);
  EXPECT_EQ(figures.EdgesBefore().numerator, c.before);
  EXPECT_EQ(figures.edges.numerator, c.after);
  EXPECT_EQ(figures.edges.denominator, c.inner);
  EXPECT_EQ(figures.detail.Text(), c.detail);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(HandWorked, TileFigures, ::testing::Values(
    // Row 0 1 2 ... 9 ten times over. Inner steps: 9 x 10 x 3 = 270 of 1
    // along rows, 270 of 0 down columns; n = 540, index floor(534.6) = 534
    // of the sorted steps is a 1, the largest: T = 0, E(inside) = 270. The
    // wraps add |0 - 9| = 9 a row and channel, 270. The tile's rows
    // 0 1 2 3 4 4 3 2 1 0 step 8 times by 1 and wrap by 0: 240.
    // Detail: 3 x 8 x 10 = 240 over 270.
    FigureCase{"Ramp",
               std::vector<std::vector<TColor>>(10, {Grey(0), Grey(1), Grey(2), Grey(3), Grey(4),
                                                     Grey(5), Grey(6), Grey(7), Grey(8), Grey(9)}),
               std::vector<std::vector<TColor>>(10, {Grey(0), Grey(1), Grey(2), Grey(3), Grey(4),
                                                     Grey(4), Grey(3), Grey(2), Grey(1), Grey(0)}),
               0, 540, 270, 240, "2.00", "0.89", "0.89"},
    // The same with row 0 jumping: 0 1 2 3 4 50 51 52 53 54. Sorted, the 540
    // inner steps are 255 zeros, 267 ones, 15 of 45 (rows 0 and 1 at x >= 5)
    // and 3 of 46 (the jump): index 534 is a 45, below the largest: T = 45.
    // E(inside) = 3 x (46 - 45) = 3; the wraps add row 0's |0 - 54| - 45 = 9
    // a channel, 27 (the other wraps are 9 or 45, none above T): 30. A flat
    // tile has no step: 0.
    FigureCase{"JumpAboveThePercentile", RampWithJump(),
               std::vector<std::vector<TColor>>(10, std::vector<TColor>(10, Grey(7))),
               45, 30, 3, 0, "10.00", "0.00", "0.00"},
    // One bright pixel (100) at (5, 5) of a black 10 x 10: 12 steps of 100
    // among 540, the largest: T = 99, E(inside) = 12 x 1, nothing wraps:
    // 1.00. The tile has the pixel at the corner: two of its four steps
    // across the wraps, E = 12 again, but half the inner detail.
    FigureCase{"BrightPixel",
               [] { std::vector<std::vector<TColor>> r(10, std::vector<TColor>(10, Grey(0))); r[5][5] = Grey(100); return r; }(),
               [] { std::vector<std::vector<TColor>> r(10, std::vector<TColor>(10, Grey(0))); r[0][0] = Grey(100); return r; }(),
               99, 12, 12, 12, "1.00", "1.00", "0.50"},
    // Channels apart: red 0 30 60, blue 90 60 30, green 0. Steps 30 30 0 0
    // 30 30 (no rows below): index 5 is a 30, the largest: T = 29,
    // E(inside) = 4. The wrap steps are 60, 0, 60: 31 + 31 more, 66.
    FigureCase{"OpposedChannels", {{Rgb(0, 0, 90), Rgb(30, 0, 60), Rgb(60, 0, 30)}},
                                  {{Rgb(0, 0, 90), Rgb(30, 0, 60), Rgb(60, 0, 30)}},
               29, 66, 4, 66, "16.50", "16.50", "1.00"},
    // Flat: T = max(0, 0 - 1) = 0, no step is stronger than none, and both
    // figures are absent. On the 2 x 2 torus the tile's 200 meets each
    // neighbour twice, inside and across the wrap: 4 x 3 x 191 = 2292.
    FigureCase{"Flat", {{Grey(9), Grey(9)}, {Grey(9), Grey(9)}}, {{Grey(9), Grey(200)}, {Grey(9), Grey(9)}},
               0, 0, 0, 2292, "-", "-", "-"}),
    test::CaseName());
// clang-format on

TEST(TileFigures, TheTileHasTheSourcesSize) {
  EXPECT_THROW(MeasureEdges(MemorySurface(3, 2), MemorySurface(2, 3)), std::invalid_argument);
  EXPECT_THROW(MeasureTile(MeasureSource(MemorySurface(3, 2)), MemorySurface(2, 3)), std::invalid_argument);
}

// A tile made over its source's own memory: the source is measured, then
// overwritten, then the tile measured against what was kept of it. The Ramp
// row above: seam x 9 (the wrap is nine steps), the tile's rows step eight
// times and wrap by 0.
TEST(TileFigures, TheSourceMayBeOverwrittenOnceMeasured) {
  MemorySurface picture(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) picture.SetPixel(x, y, Grey(x));
  const SourceFigures source = MeasureSource(picture);
  EXPECT_EQ(FiguresText(source), "seam x 9.00, y 0.00, edges 2.00");
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) picture.SetPixel(x, y, Grey(x < 5 ? x : 9 - x));
  EXPECT_EQ(FiguresText(MeasureTile(source, picture)), "seam x 9.00 -> 0.00, y 0.00 -> 0.00, detail 0.89, edges 2.00 -> 0.89");
}

TEST(TileFigures, AbsentFiguresReadAsADash) {
  const MemorySurface flat(4, 4, Grey(9));
  EXPECT_EQ(FiguresText(MeasureTile(MeasureSource(flat), flat)), "seam x 0.00 -> 0.00, y 0.00 -> 0.00, detail -, edges - -> -");
}

}  // namespace
}  // namespace tessmo
