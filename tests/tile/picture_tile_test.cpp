// One routine tiles a picture with its alpha: into new surfaces or over the
// picture's own colours, the same tiles as the plain sweeps of each plane;
// the progress over both sweeps, a stop from the hook, and the finished rows
// of the colours for a writer.
#include "tile/picture_tile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/test_pictures.h"
#include "tile/quadrant_sweep.h"
#include "tile/sweep_tables.h"

namespace tessmo {
namespace {

using namespace test;

constexpr std::int32_t kCoefficient = 20;
constexpr TColor kUntouched = 0x00ABCDEFu;

struct TileCase {
  std::string name;
  std::int16_t width;
  std::int16_t height;
  bool alpha;
  bool over;  // the colours over the picture itself
};

void PrintTo(const TileCase& c, std::ostream* os) { *os << c.name; }

class TilePictureBytes : public ::testing::TestWithParam<TileCase> {};

// What the two plain sweeps give, plane by plane.
MemorySurface PlainTile(const MemorySurface& plane) {
  MemorySurface tile(plane.Width(), plane.Height());
  QuadrantSweep(plane, tile, kCoefficient, {}, {.threads = 1});
  return tile;
}

TEST_P(TilePictureBytes, EachPlaneAsItsOwnSweepMakesIt) {
  const TileCase& c = GetParam();
  MemorySurface colors = RandomPicture(c.width, c.height, 7);
  const MemorySurface alpha = ThreeLevelPicture(c.width, c.height, 11);
  const MemorySurface expected_colors = PlainTile(colors);
  const MemorySurface expected_alpha = PlainTile(alpha);

  MemorySurface colors_tile(c.width, c.height, kUntouched);
  MemorySurface alpha_tile(c.width, c.height, kUntouched);
  const SweepTables tables(c.width, c.height, kCoefficient);
  TilePicture({&colors, c.over ? &colors : &colors_tile}, c.alpha ? TilePlane{&alpha, &alpha_tile} : TilePlane{},
              kCoefficient, tables);
  EXPECT_EQ((c.over ? colors : colors_tile).Pixels(), expected_colors.Pixels());
  if (c.alpha) {
    EXPECT_EQ(alpha_tile.Pixels(), expected_alpha.Pixels());
  } else {
    EXPECT_EQ(alpha_tile.Pixels(), MemorySurface(c.width, c.height, kUntouched).Pixels());
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Planes, TilePictureBytes, ::testing::Values(
  TileCase{"OddColoursIntoANewTile",        37, 29, false, false},
  TileCase{"OddColoursOverThePicture",      37, 29, false, true},
  TileCase{"EvenWithAlphaIntoNewTiles",     64, 48, true,  false},
  TileCase{"EvenWithAlphaOverThePicture",   64, 48, true,  true},
  TileCase{"WideAndLowWithAlpha",          301,  3, true,  false},
  TileCase{"TwoByTwoOver",                   2,  2, true,  true}
), test::CaseName());
// clang-format on

struct Log {
  std::vector<std::int32_t> progress;
  std::vector<std::int32_t> progress_at_rows;  // the last progress value when rows came
  std::vector<int> rows_seen;
};

SweepHooks Recording(Log& log) {
  SweepHooks hooks;
  hooks.progress = [&log](std::int32_t value) { log.progress.push_back(value); };
  hooks.rows_done = [&log](int first, int count) {
    log.progress_at_rows.push_back(log.progress.empty() ? -1 : log.progress.back());
    for (int y = first; y < first + count; ++y) log.rows_seen.push_back(y);
  };
  return hooks;
}

class TilePictureProgress : public ::testing::TestWithParam<TileCase> {};

TEST_P(TilePictureProgress, OverBothSweepsInOrderAndRowsOfTheColours) {
  const TileCase& c = GetParam();
  MemorySurface colors = RandomPicture(c.width, c.height, 3);
  MemorySurface alpha = RandomPicture(c.width, c.height, 5);
  MemorySurface colors_tile(c.width, c.height);
  MemorySurface alpha_tile(c.width, c.height);
  Log log;
  TilePicture({&colors, c.over ? &colors : &colors_tile}, c.alpha ? TilePlane{&alpha, &alpha_tile} : TilePlane{},
              kCoefficient, SweepTables(c.width, c.height, kCoefficient), Recording(log));
  ASSERT_FALSE(log.progress.empty());
  EXPECT_GE(log.progress.front(), 0);
  EXPECT_EQ(log.progress.back(), 100);
  for (std::size_t i = 1; i < log.progress.size(); ++i) ASSERT_GE(log.progress[i], log.progress[i - 1]) << "value " << i;
  if (c.alpha) {
    // The colours' share ends at half, where the alpha's begins.
    EXPECT_NE(std::find(log.progress.begin(), log.progress.end(), 50), log.progress.end());
    for (const std::int32_t at : log.progress_at_rows) EXPECT_LE(at, 50) << "rows of the alpha handed on";
  }
  std::vector<bool> seen(static_cast<std::size_t>(c.height), false);
  for (const int y : log.rows_seen) seen[static_cast<std::size_t>(y)] = true;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0) << "a row of the colours never handed on";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sweeps, TilePictureProgress, ::testing::Values(
  TileCase{"OddWidthColoursOnly",         37, 29, false, false},
  TileCase{"OddWidthWithAlphaOver",       37, 29, true,  true},
  TileCase{"EvenWithAlpha",              130, 64, true,  false}
), test::CaseName());
// clang-format on

struct Stop {};

// A hook that raises stops the run where it raises: stopped in the colours,
// the alpha is not touched.
TEST(TilePictureStop, AHookThatRaisesEndsTheRunThere) {
  for (const std::int32_t stop_at : {10, 49, 75}) {
    MemorySurface colors = RandomPicture(64, 48, 1);
    const MemorySurface alpha = RandomPicture(64, 48, 2);
    MemorySurface colors_tile(64, 48, kUntouched);
    MemorySurface alpha_tile(64, 48, kUntouched);
    SweepHooks hooks;
    std::int32_t last = -1;
    hooks.progress = [&](std::int32_t value) {
      last = value;
      if (value >= stop_at) throw Stop();
    };
    EXPECT_THROW(TilePicture({&colors, &colors_tile}, {&alpha, &alpha_tile}, kCoefficient,
                             SweepTables(64, 48, kCoefficient), hooks),
                 Stop);
    EXPECT_EQ(last, stop_at) << "stopped at " << stop_at;
    const bool alpha_untouched = alpha_tile.Pixels() == MemorySurface(64, 48, kUntouched).Pixels();
    EXPECT_EQ(alpha_untouched, stop_at <= 50) << "stopped at " << stop_at;
  }
}

}  // namespace
}  // namespace tessmo
