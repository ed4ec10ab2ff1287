#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

#include "tile/pixel_surface.h"

namespace tessmo::test {

// Every surface keeps the contract of PixelSurface: reads outside give
// kOutsideColor and writes outside change nothing; a row read gives what
// Pixel() gives and a column write does what SetPixel() does, the parts of
// the span outside the picture included. A library's tests instantiate
// SurfaceContract and OutsideAccess with its surfaces:
//   INSTANTIATE_TEST_SUITE_P(Tile, SurfaceContract, ::testing::Combine(
//       ::testing::Values(kinds...), ContractSpans()), CaseName());

// The contract's pictures are this size: wider than two strips of the strip
// layout, and not square, so swapped axes show.
inline constexpr std::int16_t kContractWidth = 37;
inline constexpr std::int16_t kContractHeight = 35;

// Every pixel different, set one by one.
void Number(PixelSurface& picture);
// Row after row, through Pixel().
std::vector<TColor> AllPixels(const PixelSurface& picture);

struct SurfaceKind {
  const char* name;
  // A white picture of the contract's size; the pointer may own more than the surface.
  std::function<std::shared_ptr<PixelSurface>()> make;
};

inline void PrintTo(const SurfaceKind& k, std::ostream* os) { *os << k.name; }

struct SpanCase {
  const char* name;
  int start, line, count;  // a row read: x0, y; a column write: y0, x
};

inline void PrintTo(const SpanCase& c, std::ostream* os) {
  *os << c.name << " (" << c.start << ", " << c.line << ", " << c.count << ")";
}

::testing::internal::ParamGenerator<SpanCase> ContractSpans();

struct OutsidePoint {
  const char* name;
  int x, y;
};

inline void PrintTo(const OutsidePoint& c, std::ostream* os) { *os << c.name << " (" << c.x << ", " << c.y << ")"; }

::testing::internal::ParamGenerator<OutsidePoint> ContractOutsidePoints();

using SurfaceContract = ::testing::TestWithParam<std::tuple<SurfaceKind, SpanCase>>;
using OutsideAccess = ::testing::TestWithParam<std::tuple<SurfaceKind, OutsidePoint>>;

}  // namespace tessmo::test
