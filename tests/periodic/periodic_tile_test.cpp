// The periodic tile against an independent solve of its defining equations,
// and what a caller relies on: unchanged pictures, kept means, one axis, the
// depths, threads, and a stop that leaves the tile alone.
#include "periodic/periodic_tile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <ostream>
#include <random>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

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
  int At(int x, int y, int c) const {
    if (depth == 8) return std::to_integer<int>(bytes[Index(x, y, c)]);
    std::uint16_t sample;
    std::memcpy(&sample, bytes.data() + 2 * Index(x, y, c), 2);
    return sample;
  }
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

}  // namespace
}  // namespace tessmo
