// The periodic tile against an independent solve of its defining equations,
// and what a caller relies on: unchanged pictures, kept means, one axis, the
// depths, threads, and a stop that leaves the tile alone.
#include "periodic/periodic_tile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>
#include <utility>
#include <string>
#include <ostream>
#include <random>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "periodic/detail/smooth_part.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

// A picture's samples as the entry takes them, kept as plain numbers here.
struct Picture {
  int width = 0;
  int height = 0;
  int channels = 0;
  int depth = 8;
  std::vector<std::byte> bytes;

  Picture(int w, int h, int c, int d)
      : width(w), height(h), channels(c), depth(d), bytes(static_cast<std::size_t>(w * h * c * d / 8)) {}

  int Largest() const { return depth == 8 ? 255 : 65535; }
  std::size_t Index(int x, int y, int c) const { return (static_cast<std::size_t>(y) * width + x) * channels + c; }
  int At(int x, int y, int c) const { return Sample(Index(x, y, c)); }
  int Sample(std::size_t i) const {
    if (depth == 8) return std::to_integer<int>(bytes[i]);
    std::uint16_t sample;
    std::memcpy(&sample, bytes.data() + 2 * i, 2);
    return sample;
  }
  std::size_t Samples() const { return bytes.size() * 8 / static_cast<std::size_t>(depth); }
  void Set(int x, int y, int c, int value) {
    if (depth == 8) {
      bytes[Index(x, y, c)] = static_cast<std::byte>(value);
    } else {
      const auto sample = static_cast<std::uint16_t>(value);
      std::memcpy(bytes.data() + 2 * Index(x, y, c), &sample, 2);
    }
  }
  SampleView View() { return {width, height, channels, depth, bytes}; }
  ConstSampleView View() const { return {width, height, channels, depth, bytes}; }
};

Picture Noise(int width, int height, int channels, int depth, unsigned seed, int low = 0, int high = -1) {
  Picture picture(width, height, channels, depth);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(low, high < 0 ? picture.Largest() : high);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) picture.Set(x, y, c, value(random));
  return picture;
}

// Every sample 0 or the largest: wherever s is not 0, half the samples clamp.
Picture Extremes(int width, int height, int channels, int depth, unsigned seed) {
  Picture picture = Noise(width, height, channels, depth, seed, 0, 1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) picture.Set(x, y, c, picture.At(x, y, c) * picture.Largest());
  return picture;
}

// Smooth waves on a ramp, with a little noise: a texture whose edges do not
// meet, as a photograph's do not.
Picture Waves(int width, int height, int channels, int depth, unsigned seed) {
  Picture picture(width, height, channels, depth);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> noise(-0.02, 0.02);
  const double largest = picture.Largest();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) {
        const double fx = static_cast<double>(x) / width, fy = static_cast<double>(y) / height;
        const double wave = 0.15 * std::sin(2 * std::numbers::pi * (3.3 * fx + 1.7 * fy + c)) +
                            0.1 * std::cos(2 * std::numbers::pi * (7.1 * fy - 2.2 * fx));
        const double value = 0.2 + 0.4 * fx + 0.25 * fy + wave + noise(random);
        picture.Set(x, y, c, static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * largest)));
      }
  return picture;
}

Picture Tile(const Picture& source, TileAxis axis, int threads = 1, int depth = 0) {
  Picture tile(source.width, source.height, source.channels, depth == 0 ? source.depth : depth);
  MakePeriodicTile(source.View(), tile.View(), PeriodicOptions{axis, threads, {}});
  return tile;
}

// --- The defining equations, solved densely -------------------------------
//
// The periodic component p of u is the picture whose Laplacian across the
// wraps that meet (on the torus, or, for one axis, wrapping along it and with
// reflecting ends along the other) equals u's Laplacian inside the picture,
// with u's mean: L p = D u, sum p = sum u. L is singular only on the
// constants, so (L + J / N) p = D u + mean(u), J all ones, has p as its one
// solution. Solved here by Gaussian elimination in long double.
std::vector<long double> PeriodicComponent(const Picture& picture, int c, TileAxis axis) {
  const int w = picture.width, h = picture.height, n = w * h;
  const bool x_wraps = axis != TileAxis::kY, y_wraps = axis != TileAxis::kX;
  std::vector<std::vector<long double>> a(static_cast<std::size_t>(n), std::vector<long double>(n + 1, 0.0L));
  long double mean = 0;
  for (int i = 0; i < n; ++i) mean += picture.At(i % w, i / w, c);
  mean /= n;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int i = y * w + x;
      auto& row = a[static_cast<std::size_t>(i)];
      for (long double& entry : row) entry += 1.0L / n;
      row[static_cast<std::size_t>(n)] = mean;
      // Each neighbour, once across a wrap that meets, once inside.
      const auto neighbour = [&](int nx, int ny, bool wraps) {
        const bool inside = nx >= 0 && nx < w && ny >= 0 && ny < h;
        if (inside) row[static_cast<std::size_t>(n)] += picture.At(nx, ny, c) - picture.At(x, y, c);
        if (!inside && !wraps) return;
        const int j = ((ny + h) % h) * w + (nx + w) % w;
        row[static_cast<std::size_t>(j)] += 1;
        row[static_cast<std::size_t>(i)] -= 1;
      };
      neighbour(x - 1, y, x_wraps);
      neighbour(x + 1, y, x_wraps);
      neighbour(x, y - 1, y_wraps);
      neighbour(x, y + 1, y_wraps);
    }
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int r = col + 1; r < n; ++r)
      if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
    std::swap(a[col], a[pivot]);
    for (int r = 0; r < n; ++r) {
      if (r == col) continue;
      const long double f = a[r][col] / a[col][col];
      for (int k = col; k <= n; ++k) a[r][k] -= f * a[col][k];
    }
  }
  std::vector<long double> p(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) p[i] = a[i][n] / a[i][i];
  return p;
}

struct SolveCase {
  const char* name;
  int width, height, channels, depth;
  TileAxis axis;
  bool harsh;  // samples at the ends of the range only, so that many clamp
};

std::ostream& operator<<(std::ostream& os, const SolveCase& c) { return os << c.name; }

class DenseSolve : public ::testing::TestWithParam<SolveCase> {};

TEST_P(DenseSolve, EverySampleIsTheRoundedClampedSolution) {
  const SolveCase& c = GetParam();
  const unsigned seed = static_cast<unsigned>(c.width * 100 + c.height);
  const Picture source = c.harsh ? Extremes(c.width, c.height, c.channels, c.depth, seed)
                                 : Waves(c.width, c.height, c.channels, c.depth, seed);
  const Picture tile = Tile(source, c.axis);
  int exact = 0, clamped = 0;
  for (int ch = 0; ch < c.channels; ++ch) {
    const std::vector<long double> p = PeriodicComponent(source, ch, c.axis);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const long double value = p[static_cast<std::size_t>(y * c.width + x)];
        const long double expected = std::clamp(std::round(value), 0.0L, static_cast<long double>(source.Largest()));
        const int got = tile.At(x, y, ch);
        // Within 1 always; equal unless the solution lies next to a half.
        EXPECT_LE(std::abs(got - expected), 1.0L) << "x " << x << " y " << y << " channel " << ch;
        if (std::abs(std::abs(value - std::floor(value)) - 0.5L) > 1e-6L) {
          EXPECT_EQ(got, static_cast<int>(expected)) << "x " << x << " y " << y << " channel " << ch << " p " << static_cast<double>(value);
          ++exact;
        }
        clamped += value < 0 || value > source.Largest();
      }
  }
  EXPECT_GT(exact, 0);
  if (c.harsh) {
    EXPECT_GT(clamped, 0) << "the row means to clamp";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(BothAxes, DenseSolve, ::testing::Values(
    SolveCase{"Rgba5x4",          5, 4, 4, 8,  TileAxis::kBoth, false},
    SolveCase{"Rgb3x7",           3, 7, 3, 8,  TileAxis::kBoth, false},
    SolveCase{"GreyAlpha6x6",     6, 6, 2, 8,  TileAxis::kBoth, false},
    SolveCase{"Rgb16Bits5x4",     5, 4, 3, 16, TileAxis::kBoth, false},
    SolveCase{"Grey16Bits3x7",    3, 7, 1, 16, TileAxis::kBoth, false},
    SolveCase{"ClampedRgb5x4",    5, 4, 3, 8,  TileAxis::kBoth, true},
    SolveCase{"Clamped16Bits3x7", 3, 7, 1, 16, TileAxis::kBoth, true},
    // Sides of the chirp plan (17, 19) and of the library's own (16, 12).
    SolveCase{"ChirpSides17x19",  17, 19, 1, 8, TileAxis::kBoth, false},
    SolveCase{"EvenSides16x12",   16, 12, 1, 8, TileAxis::kBoth, false},
    // A side of 1 wraps a pixel onto itself: only the other axis changes.
    SolveCase{"Column1x6",        1, 6, 1, 8,  TileAxis::kBoth, false},
    SolveCase{"Row7x1",           7, 1, 3, 8,  TileAxis::kBoth, false},
    SolveCase{"Pixel1x1",         1, 1, 4, 8,  TileAxis::kBoth, false},
    SolveCase{"Two2x2",           2, 2, 1, 8,  TileAxis::kBoth, false}),
    test::CaseName());
INSTANTIATE_TEST_SUITE_P(OneAxis, DenseSolve, ::testing::Values(
    SolveCase{"XRgba5x4",         5, 4, 4, 8,  TileAxis::kX, false},
    SolveCase{"XRgb3x7",          3, 7, 3, 8,  TileAxis::kX, false},
    SolveCase{"YRgba5x4",         5, 4, 4, 8,  TileAxis::kY, false},
    SolveCase{"YRgb3x7",          3, 7, 3, 8,  TileAxis::kY, false},
    SolveCase{"X16Bits17x19",     17, 19, 1, 16, TileAxis::kX, false},
    SolveCase{"Y16Bits19x17",     19, 17, 1, 16, TileAxis::kY, false},
    SolveCase{"XClamped6x5",      6, 5, 3, 8,  TileAxis::kX, true},
    SolveCase{"YClamped6x5",      6, 5, 3, 8,  TileAxis::kY, true},
    SolveCase{"XColumn1x6",       1, 6, 1, 8,  TileAxis::kX, false},
    SolveCase{"YColumn1x6",       1, 6, 1, 8,  TileAxis::kY, false}),
    test::CaseName());
// clang-format on

// The rows above mean to drive both ways of doing the columns.
TEST(ColumnPlan, SolvedWhereTheHeightHasALargePrimeFactor) {
  for (const auto& [height, solves] : {std::pair{4, false}, {12, false}, {48, false}, {64, false}, {480, false},
                                       {19, true}, {29, true}, {487, true}, {1021, true}}) {
    EXPECT_EQ(SmoothPart(8, height, TileAxis::kBoth).SolvesColumns(), solves) << "height " << height;
  }
}

// --- What callers rely on ---------------------------------------------------

Picture Transposed(const Picture& picture) {
  Picture t(picture.height, picture.width, picture.channels, picture.depth);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      for (int c = 0; c < picture.channels; ++c) t.Set(y, x, c, picture.At(x, y, c));
  return t;
}

// Mean wrap step over mean inner step along one axis, every channel.
double SeamRatio(const Picture& p, bool along_x) {
  double wrap = 0, inner = 0;
  const int side = along_x ? p.width : p.height;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < p.channels; ++c) {
        const int next = along_x ? (x + 1) % p.width : x, below = along_x ? y : (y + 1) % p.height;
        const int step = std::abs(p.At(next, below, c) - p.At(x, y, c));
        ((along_x ? x + 1 == p.width : y + 1 == p.height) ? wrap : inner) += step;
      }
  return wrap * (side - 1) / inner;
}

enum class Equal { kBoth, kLeftRight, kTopBottom };

struct UnchangedCase {
  const char* name;
  int width, height, channels, depth;
  TileAxis axis;
  Equal equal;  // the edges made equal in the source
};

std::ostream& operator<<(std::ostream& os, const UnchangedCase& c) { return os << c.name; }

class Unchanged : public ::testing::TestWithParam<UnchangedCase> {};

// Where the edges to meet already meet, v is 0, and so is s: the tile is
// the source, byte for byte, whatever the edges that are not to meet.
TEST_P(Unchanged, WhereTheEdgesToMeetAreEqual) {
  const UnchangedCase& c = GetParam();
  Picture source = Waves(c.width, c.height, c.channels, c.depth, 5);
  for (int ch = 0; ch < c.channels; ++ch) {
    if (c.equal != Equal::kTopBottom)
      for (int y = 0; y < c.height; ++y) source.Set(c.width - 1, y, ch, source.At(0, y, ch));
    if (c.equal != Equal::kLeftRight)
      for (int x = 0; x < c.width; ++x) source.Set(x, c.height - 1, ch, source.At(x, 0, ch));
  }
  EXPECT_TRUE(Tile(source, c.axis).bytes == source.bytes);
  // Both axes do change a picture whose other edges differ.
  if (c.equal != Equal::kBoth) {
    EXPECT_FALSE(Tile(source, TileAxis::kBoth).bytes == source.bytes);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Edges, Unchanged, ::testing::Values(
    UnchangedCase{"Both64x48",             64, 48, 3, 8,  TileAxis::kBoth, Equal::kBoth},
    UnchangedCase{"BothPrimes37x29",       37, 29, 4, 8,  TileAxis::kBoth, Equal::kBoth},
    UnchangedCase{"Both16Bits37x29",       37, 29, 1, 16, TileAxis::kBoth, Equal::kBoth},
    UnchangedCase{"XLeftRight64x48",       64, 48, 3, 8,  TileAxis::kX,    Equal::kLeftRight},
    UnchangedCase{"XLeftRightPrimes37x29", 37, 29, 2, 16, TileAxis::kX,    Equal::kLeftRight},
    UnchangedCase{"YTopBottom64x48",       64, 48, 3, 8,  TileAxis::kY,    Equal::kTopBottom},
    UnchangedCase{"YTopBottomPrimes37x29", 37, 29, 2, 16, TileAxis::kY,    Equal::kTopBottom}),
    test::CaseName());
// clang-format on

class KeptMean : public ::testing::TestWithParam<TileAxis> {};

// s has mean 0, so where nothing clamps each channel's sum moves only by the
// rounding: at most half a sample a pixel.
TEST_P(KeptMean, WithinTheRounding) {
  Picture source = Waves(61, 47, 3, 8, 9);
  for (auto& b : source.bytes) b = static_cast<std::byte>(60 + std::to_integer<int>(b) / 2);  // far from 0 and 255
  const Picture tile = Tile(source, GetParam());
  for (int c = 0; c < 3; ++c) {
    long sum_source = 0, sum_tile = 0;
    for (int y = 0; y < 47; ++y)
      for (int x = 0; x < 61; ++x) {
        sum_source += source.At(x, y, c);
        sum_tile += tile.At(x, y, c);
        ASSERT_GT(tile.At(x, y, c), 0);
        ASSERT_LT(tile.At(x, y, c), 255);
      }
    EXPECT_LE(std::abs(sum_tile - sum_source), 61 * 47 / 2) << "channel " << c;
    EXPECT_FALSE(tile.bytes == source.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Axes, KeptMean, ::testing::Values(TileAxis::kBoth, TileAxis::kX, TileAxis::kY));

// One axis: its wrap meets (the mean step across it is an ordinary step),
// and the other wrap stays as it was in the source.
TEST(OneAxis, OnlyItsWrapMeets) {
  const Picture source = Waves(256, 256, 3, 8, 3);
  ASSERT_GT(SeamRatio(source, true), 10.0);
  ASSERT_GT(SeamRatio(source, false), 10.0);
  const Picture x = Tile(source, TileAxis::kX);
  EXPECT_LT(SeamRatio(x, true), 1.5);
  EXPECT_NEAR(SeamRatio(x, false) / SeamRatio(source, false), 1.0, 0.02);
  const Picture y = Tile(source, TileAxis::kY);
  EXPECT_LT(SeamRatio(y, false), 1.5);
  EXPECT_NEAR(SeamRatio(y, true) / SeamRatio(source, true), 1.0, 0.02);
  const Picture both = Tile(source, TileAxis::kBoth);
  EXPECT_LT(SeamRatio(both, true), 1.5);
  EXPECT_LT(SeamRatio(both, false), 1.5);
}

struct LargeCase {
  const char* name;
  int width, height, channels, depth;
  TileAxis axis;
};

std::ostream& operator<<(std::ostream& os, const LargeCase& c) { return os << c.name; }

class Threads : public ::testing::TestWithParam<LargeCase> {};

// Whole transforms shared among threads: the same bytes at any count, and in
// the source's own memory as in another buffer.
TEST_P(Threads, SameBytesAtAnyCount) {
  const LargeCase& c = GetParam();
  const Picture source = Noise(c.width, c.height, c.channels, c.depth, 11);
  const Picture one = Tile(source, c.axis, 1);
  EXPECT_TRUE(Tile(source, c.axis, 2).bytes == one.bytes) << "2 threads";
  EXPECT_TRUE(Tile(source, c.axis, 7).bytes == one.bytes) << "7 threads";
  Picture over = source;
  MakePeriodicTile(over.View(), over.View(), PeriodicOptions{c.axis, 3, {}});
  EXPECT_TRUE(over.bytes == one.bytes) << "over the source";
}

// Large enough for 7 threads; primes take Bluestein's rows and solved columns.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Pictures, Threads, ::testing::Values(
    LargeCase{"Rgba521x487",     521, 487, 4, 8,  TileAxis::kBoth},
    LargeCase{"Grey16Bits512x480", 512, 480, 1, 16, TileAxis::kBoth},
    LargeCase{"XRgb521x487",     521, 487, 3, 8,  TileAxis::kX},
    LargeCase{"YRgb512x480",     512, 480, 3, 8,  TileAxis::kY}),
    test::CaseName());
// clang-format on

class Transpose : public ::testing::TestWithParam<LargeCase> {};

// The method has no favourite axis: the tile of the transposed picture is
// the transposed tile (x and y swapping roles). A height of 1021 is solved
// along y, a height of 64 transformed, so the two paths check each other at
// a size no dense solve reaches.
TEST_P(Transpose, TheTransposedTile) {
  const LargeCase& c = GetParam();
  const Picture source = Waves(c.width, c.height, c.channels, c.depth, 13);
  const TileAxis other = c.axis == TileAxis::kX ? TileAxis::kY : c.axis == TileAxis::kY ? TileAxis::kX : c.axis;
  const Picture direct = Transposed(Tile(source, c.axis));
  const Picture swapped = Tile(Transposed(source), other);
  const std::size_t samples = direct.Samples();
  std::size_t equal = 0;
  for (std::size_t i = 0; i < samples; ++i) {
    ASSERT_LE(std::abs(direct.Sample(i) - swapped.Sample(i)), 1) << "sample " << i;
    equal += direct.Sample(i) == swapped.Sample(i);
  }
  EXPECT_GT(equal, samples - samples / 1000);  // only next to halves
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pictures, Transpose, ::testing::Values(
    LargeCase{"Both64x1021",      64, 1021, 3, 8,  TileAxis::kBoth},
    LargeCase{"X64x1021",         64, 1021, 3, 8,  TileAxis::kX},
    LargeCase{"Y16Bits64x1021",   64, 1021, 1, 16, TileAxis::kY},
    LargeCase{"BothOdd1021x63",   1021, 63, 2, 8,  TileAxis::kBoth}),
    test::CaseName());
// clang-format on

struct DepthCase {
  const char* name;
  int from, to;
};

std::ostream& operator<<(std::ostream& os, const DepthCase& c) { return os << c.name; }

class Depths : public ::testing::TestWithParam<DepthCase> {};

// Another depth scales u - s by 257 (or 1 / 257) before the one rounding:
// s is linear in u, so the tile is that of the source scaled, to within 1.
TEST_P(Depths, ScaleBy257) {
  const DepthCase& c = GetParam();
  const Picture source = Waves(45, 38, 3, c.from, 17);
  const Picture tile = Tile(source, TileAxis::kBoth, 1, c.to);
  ASSERT_EQ(tile.depth, c.to);
  Picture wide(45, 38, 3, 16);
  for (int y = 0; y < 38; ++y)
    for (int x = 0; x < 45; ++x)
      for (int ch = 0; ch < 3; ++ch) wide.Set(x, y, ch, source.At(x, y, ch) * (c.from == 8 ? 257 : 1));
  const Picture wide_tile = Tile(wide, TileAxis::kBoth);
  for (int y = 0; y < 38; ++y)
    for (int x = 0; x < 45; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        const double expected = c.to == 16 ? wide_tile.At(x, y, ch) : std::round(wide_tile.At(x, y, ch) / 257.0);
        ASSERT_LE(std::abs(tile.At(x, y, ch) - expected), 1.0) << "x " << x << " y " << y;
      }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Scaled, Depths, ::testing::Values(
    DepthCase{"EightToSixteen", 8, 16},
    DepthCase{"SixteenToEight", 16, 8}),
    test::CaseName());
// clang-format on

struct Stop {};

// When a stop comes: at the first report (before any transform), at the
// first past half the transforms, or at the report of the last.
enum class StopAt { kFirst, kHalf, kLast };

class Cancel : public ::testing::TestWithParam<StopAt> {};

// The tile, in its own buffer or over the source, is left as it was, and the
// stop leaves the entry.
TEST_P(Cancel, LeavesTheTileUntouched) {
  const Picture source = Noise(300, 257, 3, 8, 19);
  std::int64_t last_done = -1, last_total = 0;
  Picture full = source;
  MakePeriodicTile(source.View(), full.View(), PeriodicOptions{TileAxis::kBoth, 4, [&](std::int64_t done, std::int64_t total) {
                     EXPECT_GE(done, last_done);
                     last_done = done;
                     last_total = total;
                   }});
  EXPECT_EQ(last_done, last_total);
  for (const bool over : {false, true}) {
    Picture tile = over ? source : Picture(300, 257, 3, 8);
    if (!over) std::fill(tile.bytes.begin(), tile.bytes.end(), std::byte{0xA5});
    const std::vector<std::byte> before = tile.bytes;
    const PeriodicOptions options{TileAxis::kBoth, 4, [&](std::int64_t done, std::int64_t total) {
                                    const bool stop = GetParam() == StopAt::kFirst  ? true
                                                      : GetParam() == StopAt::kHalf ? 2 * done >= total
                                                                                    : done == total;
                                    if (stop) throw Stop{};
                                  }};
    EXPECT_THROW(MakePeriodicTile(source.View(), tile.View(), options), Stop);
    EXPECT_TRUE(tile.bytes == before) << (over ? "over the source" : "in its own buffer");
  }
}

INSTANTIATE_TEST_SUITE_P(At, Cancel, ::testing::Values(StopAt::kFirst, StopAt::kHalf, StopAt::kLast),
                         [](const auto& info) {
                           return info.param == StopAt::kFirst ? std::string("First")
                                  : info.param == StopAt::kHalf ? std::string("Half")
                                                                : std::string("Last");
                         });

struct LayoutCase {
  const char* name;
  int width, height, channels, depth;
  int tile_width, tile_depth;
  std::size_t short_by;  // bytes missing from the source
};

std::ostream& operator<<(std::ostream& os, const LayoutCase& c) { return os << c.name; }

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, AreRefused) {
  const LayoutCase& c = GetParam();
  std::vector<std::byte> source(static_cast<std::size_t>(std::max(c.width * c.height * std::max(c.channels, 1) * 2, 16)));
  source.resize(source.size() - c.short_by);
  std::vector<std::byte> tile(1 << 16);
  EXPECT_THROW(MakePeriodicTile(ConstSampleView{c.width, c.height, c.channels, c.depth, source},
                                SampleView{c.tile_width, c.height, c.channels, c.tile_depth, tile}, PeriodicOptions{}),
               std::invalid_argument);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Bad, Layouts, ::testing::Values(
    LayoutCase{"ZeroWidth",       0, 4, 3, 8,  0, 8,  0},
    LayoutCase{"FiveChannels",    4, 4, 5, 8,  4, 8,  0},
    LayoutCase{"NoChannel",       4, 4, 0, 8,  4, 8,  0},
    LayoutCase{"Depth12",         4, 4, 3, 12, 4, 12, 0},
    LayoutCase{"TileDepth32",     4, 4, 3, 8,  4, 32, 0},
    LayoutCase{"OtherSize",       4, 4, 3, 8,  5, 8,  0},
    LayoutCase{"SourceTooShort",  4, 4, 3, 16, 4, 16, 65}),
    test::CaseName());
// clang-format on

TEST(Layouts, OverlapOnlyAsTheSameBuffer) {
  std::vector<std::byte> bytes(2 * 4 * 4 * 3);
  const ConstSampleView source{4, 4, 3, 8, std::span<const std::byte>(bytes).first(48)};
  const SampleView shifted{4, 4, 3, 8, std::span<std::byte>(bytes).subspan(3, 48)};
  EXPECT_THROW(MakePeriodicTile(source, shifted, PeriodicOptions{}), std::invalid_argument);
  const SampleView wider{4, 4, 3, 16, std::span<std::byte>(bytes)};
  EXPECT_THROW(MakePeriodicTile(source, wider, PeriodicOptions{}), std::invalid_argument);
  EXPECT_NO_THROW(MakePeriodicTile(source, SampleView{4, 4, 3, 8, std::span<std::byte>(bytes).first(48)}, PeriodicOptions{}));
}

}  // namespace
}  // namespace tessmo
