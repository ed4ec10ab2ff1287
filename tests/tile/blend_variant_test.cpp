// What the blend's variants make: blend-wrap against the blend, and a blend
// along one axis against its worked pixel, its lines and its seam figures.
// (Every fast path against the literal sweep of each variant:
// sweep_paths_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/command_output.h"
#include "tests/support/sweep_recorder.h"
#include "tests/support/test_pictures.h"
#include "tile/blend_variant.h"
#include "tile/memory_surface.h"
#include "tile/quadrant_sweep.h"
#include "tile/seam_measure.h"

namespace tessmo {
namespace {

using namespace test;

enum class Path { kLiteral, kFast };

std::ostream& operator<<(std::ostream& os, Path path) { return os << (path == Path::kFast ? "Fast" : "Literal"); }

MemorySurface TileOf(const PixelSurface& source, std::int32_t coefficient, const BlendVariant& variant,
                     Path path = Path::kFast) {
  MemorySurface tile(source.Width(), source.Height(), kUnwritten);
  if (path == Path::kLiteral) {
    QuadrantSweepLiteral(source, tile, coefficient, {}, variant);
  } else {
    QuadrantSweep(source, tile, coefficient, {}, SweepOptions{.variant = variant});
  }
  return tile;
}

// --- blend-wrap is the blend wherever every partner lies inside

// Which of the tile's centre lines the wrap may change: the centre column
// of an even width (its partner at column W), the centre row of an even
// height (at row H).
struct Lines {
  bool column;
  bool row;
};

struct WrapCase {
  const char* name;
  PictureCase picture;
  BlendVariant plain, wrapped;
  Lines may_differ;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

using WrapAgainstThePlainBlend = ::testing::TestWithParam<WrapCase>;

TEST_P(WrapAgainstThePlainBlend, DiffersOnlyOnTheCentreLinesOfEvenSides) {
  const WrapCase& c = GetParam();
  const MemorySurface source = PictureOf(c.picture);
  const int centre_x = source.Width() / 2;
  const int centre_y = source.Height() / 2;
  for (const std::int32_t coefficient : {1, 20, 99}) {
    SCOPED_TRACE(coefficient);
    const MemorySurface plain = TileOf(source, coefficient, c.plain, Path::kLiteral);
    const MemorySurface wrapped = TileOf(source, coefficient, c.wrapped, Path::kLiteral);
    int differ = 0;
    for (int y = 0; y < source.Height(); ++y) {
      for (int x = 0; x < source.Width(); ++x) {
        if (plain.Pixel(x, y) == wrapped.Pixel(x, y)) continue;
        ++differ;
        ASSERT_TRUE((c.may_differ.column && x == centre_x) || (c.may_differ.row && y == centre_y))
            << "(" << x << ", " << y << ") differs off the lines that read outside";
      }
    }
    // On noise a line that reads a partner outside reads another colour than
    // white there, which shows where the partner's weight is not negligible.
    if (coefficient == 1 && (c.may_differ.column || c.may_differ.row)) {
      EXPECT_GT(differ, 0);
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Blend, WrapAgainstThePlainBlend, ::testing::Values(
    WrapCase{"Odd9x7",        {"", 9,   7,  1},   kBlend, kWrap, {false, false}},
    WrapCase{"Odd33x17",      {"", 33,  17, 2},   kBlend, kWrap, {false, false}},
    WrapCase{"EvenWidth10x7", {"", 10,  7,  3},   kBlend, kWrap, {true,  false}},
    WrapCase{"EvenHeight9x12", {"", 9,  12, 4},   kBlend, kWrap, {false, true}},
    WrapCase{"Even2x2",       {"", 2,   2,  5},   kBlend, kWrap, {true,  true}},
    WrapCase{"Even40x32",     {"", 40,  32, 6},   kBlend, kWrap, {true,  true}},
    WrapCase{"Wide130x4",     {"", 130, 4,  7},   kBlend, kWrap, {true,  true}}),
    CaseName());

// Along x the rows' partners are never blended in, and along y the columns'.
INSTANTIATE_TEST_SUITE_P(OneAxis, WrapAgainstThePlainBlend, ::testing::Values(
    WrapCase{"AlongXEven40x32", {"", 40, 32, 6}, kAlongX, kWrapAlongX, {true,  false}},
    WrapCase{"AlongXOdd33x17",  {"", 33, 17, 2}, kAlongX, kWrapAlongX, {false, false}},
    WrapCase{"AlongYEven40x32", {"", 40, 32, 6}, kAlongY, kWrapAlongY, {false, true}},
    WrapCase{"AlongYOdd33x17",  {"", 33, 17, 2}, kAlongY, kWrapAlongY, {false, false}}),
    CaseName());
// clang-format on

// --- No bright cross on a flat picture

struct FlatCase {
  const char* name;
  std::int16_t width, height;
  std::int32_t level;
};

void PrintTo(const FlatCase& c, std::ostream* os) { *os << c.name; }

using BlendWrapOnAFlatPicture = ::testing::TestWithParam<FlatCase>;

// Each pixel of a flat picture under blend-wrap is its level times the sum
// of its four weights, which the store rule leaves within about 2^-38 of 1:
// the level or one below, on the centre lines as everywhere else.
TEST_P(BlendWrapOnAFlatPicture, KeepsItsLevelOnTheCentreLinesAsEverywhere) {
  const FlatCase& c = GetParam();
  const MemorySurface source(c.width, c.height, Grey(c.level));
  for (const BlendVariant& variant : {kWrap, kWrapAlongX, kWrapAlongY}) {
    for (const std::int32_t coefficient : {1, 5, 10, 20, 50, 99}) {
      for (const Path path : {Path::kLiteral, Path::kFast}) {
        SCOPED_TRACE(::testing::Message() << path << ", axis " << static_cast<int>(variant.axis) << ", coefficient "
                                          << coefficient);
        const MemorySurface tile = TileOf(source, coefficient, variant, path);
        for (int y = 0; y < c.height; ++y) {
          for (int x = 0; x < c.width; ++x) {
            const TColor got = tile.Pixel(x, y);
            ASSERT_TRUE(got == Grey(c.level) || got == Grey(std::max(0, c.level - 1)))
                << "(" << x << ", " << y << ") is " << std::hex << got;
          }
        }
      }
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Flat, BlendWrapOnAFlatPicture, ::testing::Values(
    FlatCase{"Even10x10Level100", 10, 10, 100},
    FlatCase{"Even10x10Level0",   10, 10, 0},
    FlatCase{"Even10x10Level255", 10, 10, 255},
    FlatCase{"Even2x2Level128",   2,  2,  128},
    FlatCase{"Even64x48Level1",   64, 48, 1},
    FlatCase{"Even64x48Level254", 64, 48, 254},
    FlatCase{"Mixed40x7Level100", 40, 7,  100},
    FlatCase{"Odd33x17Level100",  33, 17, 100}),
    CaseName());
// clang-format on

// Pixel (5, 2) of a flat 100 picture 10 x 10 at coefficient 1, on the
// centre column (half the width is 5). DistX = 1 - 5/5 = 0, limited to
// 0.01; DistY = 1 - 2/5 = 0.6; K = 0.1. T1 = 0.01^-0.1 = 1.584893,
// T2 = 0.99^-0.1 = 1.001006, T3 = 0.6^-0.1 = 1.052410, T4 = 0.4^-0.1 =
// 1.095958; S = 4.734267; w1 = 0.334771, w2 = 0.211438, w3 = 0.222296,
// w4 = 0.231495, which as stored sum to 1 + 4.5e-13. Its partner half the
// width away is column 10: the blend reads white there, 100 w1 + 255 w2 +
// 100 w3 + 100 w4 = 100 + 155 w2 = 132.77, so 132; blend-wrap reads column 0,
// 100 (w1 + w2 + w3 + w4) = 100.0000000000455, so 100, as every pixel off
// the centre lines whose weights sum above 1.
TEST(BlendWrapWorkedPixel, CentreColumnOfAFlat100AtCoefficient1) {
  const MemorySurface source(10, 10, Grey(100));
  for (const Path path : {Path::kLiteral, Path::kFast}) {
    SCOPED_TRACE(::testing::PrintToString(path));
    EXPECT_EQ(TileOf(source, 1, kBlend, path).Pixel(5, 2), Grey(132));
    EXPECT_EQ(TileOf(source, 1, kWrap, path).Pixel(5, 2), Grey(100));
  }
}

// --- Along one axis

struct WorkedCase {
  const char* name;
  BlendVariant variant;
  TColor expected;
};

void PrintTo(const WorkedCase& c, std::ostream* os) { *os << c.name; }

using OneAxisWorkedPixel = ::testing::TestWithParam<std::tuple<Path, WorkedCase>>;

// The blend's worked pixel (1, 2) of an 8 x 8 picture, 0x00A5716C at
// coefficient 20, with only one axis's terms: P0 = (blue 32, green 64, red
// 128), PX = (192, 160, 128) at (5, 2), PY = (255, 0, 0) at (1, 6); K = 2.
//
// Along x, DistX = 1 - 1/4 = 0.75: T1 = 1/0.75^2 = 16/9, T2 = 1/0.25^2 = 16,
// S = 160/9 stored as 17.77777777778101, w1 = T1/S = 0.1 + 2.3e-14, w2 =
// 0.9 - 3.6e-13. Blue 0.1 x 32 + 0.9 x 192 = 176 - 6.9e-11, so 175; green
// 6.4 + 144 = 150.4, so 150; red 128 (w1 + w2) = 128 - 4.4e-11, so 127.
//
// Along y, DistY = 1 - 2/4 = 0.5: T3 = T4 = 4, S = 8, w3 = w4 = 0.5 exactly.
// Blue (32 + 255) / 2 = 143.5, so 143; green (64 + 0) / 2 = 32; red 64.
TEST_P(OneAxisWorkedPixel, OfAn8x8Picture) {
  const auto& [path, c] = GetParam();
  MemorySurface source = RandomPicture(8, 8, 8);
  source.SetPixel(1, 2, MakeColor(32, 64, 128));
  source.SetPixel(5, 2, MakeColor(192, 160, 128));
  source.SetPixel(1, 6, MakeColor(255, 0, 0));
  EXPECT_EQ(TileOf(source, 20, c.variant, path).Pixel(1, 2), c.expected) << std::hex << c.expected;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Worked, OneAxisWorkedPixel, ::testing::Combine(
    ::testing::Values(Path::kLiteral, Path::kFast), ::testing::Values(
        WorkedCase{"Blend",      kBlend,      0x00A5716C},
        WorkedCase{"AlongX",     kAlongX,     MakeColor(175, 150, 127)},
        WorkedCase{"AlongY",     kAlongY,     MakeColor(143, 32, 64)},
        // (1, 2) lies off the centre lines: wrapping changes nothing there.
        WorkedCase{"WrapAlongX", kWrapAlongX, MakeColor(175, 150, 127)})),
    CaseName());
// clang-format on

// Along x no pixel takes anything from another row, so the top and bottom
// rows stay apart: each row of the tile is the tile of that row alone, a
// picture one pixel high (which has no y distance to fault on). Along y the
// same with columns, one pixel wide.
struct LinesCase {
  const char* name;
  PictureCase picture;
  BlendVariant variant;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

using OneAxisLinesApart = ::testing::TestWithParam<std::tuple<Path, LinesCase>>;

TEST_P(OneAxisLinesApart, EachLineIsTiledAlone) {
  const auto& [path, c] = GetParam();
  const MemorySurface source = PictureOf(c.picture);
  const bool along_x = c.variant.axis == BlendAxis::kX;
  const int lines = along_x ? source.Height() : source.Width();
  for (const std::int32_t coefficient : {1, 20, 99}) {
    SCOPED_TRACE(coefficient);
    const MemorySurface tile = TileOf(source, coefficient, c.variant, path);
    for (int line = 0; line < lines; ++line) {
      MemorySurface alone(along_x ? source.Width() : 1, along_x ? 1 : source.Height());
      for (int i = 0; i < (along_x ? source.Width() : source.Height()); ++i) {
        alone.SetPixel(along_x ? i : 0, along_x ? 0 : i, along_x ? source.Pixel(i, line) : source.Pixel(line, i));
      }
      const MemorySurface alone_tile = TileOf(alone, coefficient, c.variant, path);
      for (int i = 0; i < (along_x ? source.Width() : source.Height()); ++i) {
        ASSERT_EQ(along_x ? tile.Pixel(i, line) : tile.Pixel(line, i),
                  along_x ? alone_tile.Pixel(i, 0) : alone_tile.Pixel(0, i))
            << "line " << line << ", pixel " << i;
      }
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, OneAxisLinesApart, ::testing::Combine(
    ::testing::Values(Path::kLiteral, Path::kFast), ::testing::Values(
        LinesCase{"AlongXEven12x7",     {"", 12,  7,  21}, kAlongX},
        LinesCase{"AlongXOdd11x8",      {"", 11,  8,  22}, kAlongX},
        LinesCase{"WrapAlongXEven40x6", {"", 40,  6,  23}, kWrapAlongX},
        LinesCase{"AlongYEven7x12",     {"", 7,   12, 24}, kAlongY},
        LinesCase{"WrapAlongYEven6x40", {"", 6,   40, 25}, kWrapAlongY},
        LinesCase{"WrapAlongYOdd5x33",  {"", 5,   33, 26}, kWrapAlongY})),
    CaseName());
// clang-format on

// The side that is not made to meet may be 1: its distance is never taken.
// Along y a picture one column wide counts its two columns as 50 and 100
// (half of one column), where the blend's progress would divide by 0. The
// side that is made to meet still needs 2, as the blend's does.
struct SideOfOneCase {
  const char* name;
  std::int16_t width, height;
  BlendVariant variant;
  std::optional<MathFault> fault;
  std::vector<std::int32_t> progress;
};

void PrintTo(const SideOfOneCase& c, std::ostream* os) { *os << c.name; }

using SideOfOne = ::testing::TestWithParam<std::tuple<Path, SideOfOneCase>>;

TEST_P(SideOfOne, TilesWhereTheOtherAxisIsOne) {
  const auto& [path, c] = GetParam();
  const SweepCall call{.setup = Setup::kLoggedReads, .literal = path == Path::kLiteral, .variant = c.variant};
  const SweepRun run = RecordSweep(RandomPicture(c.width, c.height, 31), 20, call);
  EXPECT_EQ(run.fault, c.fault);
  std::vector<std::int32_t> progress;
  for (const SweepEvent& e : StepsOf(run.log, IsProgress)) progress.push_back(static_cast<std::int32_t>(e.value));
  EXPECT_EQ(progress, c.progress);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sides, SideOfOne, ::testing::Combine(
    ::testing::Values(Path::kLiteral, Path::kFast), ::testing::Values(
        SideOfOneCase{"AlongXOneHigh",     6, 1, kAlongX,     std::nullopt,          {8, 16, 25, 33, 41, 50, 58, 66, 75, 83, 91, 100}},
        SideOfOneCase{"AlongYOneWide",     1, 6, kAlongY,     std::nullopt,          {50, 100}},
        SideOfOneCase{"WrapAlongYOneWide", 1, 6, kWrapAlongY, std::nullopt,          {50, 100}},
        SideOfOneCase{"AlongYOneByOne",    1, 1, kAlongY,     MathFault::kInvalidOp, {50}},
        SideOfOneCase{"AlongXOneWide",     1, 6, kAlongX,     MathFault::kZeroDivide, {}},
        SideOfOneCase{"AlongYOneHigh",     6, 1, kAlongY,     MathFault::kInvalidOp, {8}})),
    CaseName());
// clang-format on

// --- Seam figures on a natural picture

// ImageMagick's fractal plasma, 512 x 512, the same for a seed: a natural
// texture whose wraps are far from meeting (x 11.96, y 19.18).
MemorySurface Plasma512() {
  std::istringstream ppm(RunCommand("convert -seed 3 -size 512x512 plasma:fractal -depth 8 ppm:-"));
  std::string magic;
  int width = 0, height = 0, max = 0;
  ppm >> magic >> width >> height >> max;
  ppm.get();
  EXPECT_TRUE(magic == "P6" && width == 512 && height == 512 && max == 255) << magic << " " << width << "x" << height;
  MemorySurface picture(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int red = ppm.get(), green = ppm.get(), blue = ppm.get();
      picture.SetPixel(x, y, MakeColor(blue, green, red));
    }
  }
  EXPECT_TRUE(ppm) << "the picture ends early";
  return picture;
}

struct SeamCase {
  const char* name;
  BlendVariant variant;
  std::int32_t coefficient;
};

void PrintTo(const SeamCase& c, std::ostream* os) { *os << c.name; }

using OneAxisSeams = ::testing::TestWithParam<SeamCase>;

// The axis made to meet comes to about 1 as the blend's does; the other
// stays a seam of the source's order. Its figure moves, though: mixing each
// pixel with one half the side away averages the fine steps of two lines
// more than their coarse wrap step, or less, by the picture. On this plasma
// at coefficients 10, 20 and 99, along x the y figure rises 36, 29 and 20 %;
// along y the x figure falls 6, 18 and 28 %.
TEST_P(OneAxisSeams, OnlyTheAxisAskedForMeets) {
  static const MemorySurface source = Plasma512();
  static const SeamMeasure before = MeasureSeams(source);
  const SeamCase& c = GetParam();
  const SeamMeasure after = MeasureSeams(TileOf(source, c.coefficient, c.variant));
  const bool along_x = c.variant.axis == BlendAxis::kX;
  const SeamRatio& meets = along_x ? after.x : after.y;
  const SeamRatio& stays = along_x ? after.y : after.x;
  const SeamRatio& stays_before = along_x ? before.y : before.x;
  ASSERT_GT(stays_before.Value(), 10.0) << "the source's wraps must be far from meeting";
  EXPECT_LT(meets.Value(), 1.3) << "made to meet";
  const std::string kept = "kept apart: " + stays.Text() + " from " + stays_before.Text();
  EXPECT_GT(stays.Value(), 0.5 * stays_before.Value()) << kept;
  EXPECT_LT(stays.Value(), 1.5 * stays_before.Value()) << kept;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Plasma, OneAxisSeams, ::testing::Values(
    SeamCase{"AlongXK10",     kAlongX,     10},
    SeamCase{"AlongXK20",     kAlongX,     20},
    SeamCase{"AlongXK99",     kAlongX,     99},
    SeamCase{"WrapAlongXK20", kWrapAlongX, 20},
    SeamCase{"AlongYK10",     kAlongY,     10},
    SeamCase{"AlongYK20",     kAlongY,     20},
    SeamCase{"AlongYK99",     kAlongY,     99},
    SeamCase{"WrapAlongYK20", kWrapAlongY, 20}),
    CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
