#pragma once

#include <cstdint>
#include <string>

#include "tile/pixel_surface.h"

namespace tessmo {

// How a picture's wrap-around step compares with its ordinary steps along one
// axis, over red, green and blue: `wrap` sums |P(0) - P(last)| across the
// wrap, `inner` sums |P(i + 1) - P(i)| between neighbours, and the ratio is
// wrap * steps / inner with steps = side - 1, the mean wrap step over the mean
// inner step. 1 means the wrap looks like any other step.
struct SeamRatio {
  std::uint64_t wrap = 0;
  std::uint64_t inner = 0;
  std::uint64_t steps = 0;

  bool Infinite() const { return inner == 0 && wrap != 0; }
  // 0 when both sums are 0; one division, in double, of exact integers.
  double Value() const;
  // Two decimals ("%.2f"), or "inf".
  std::string Text() const;
};

struct SeamMeasure {
  SeamRatio x;  // left edge against right edge
  SeamRatio y;  // top edge against bottom edge
};

// Both ratios of `picture`; a side shorter than 2 gives 0 on its axis.
SeamMeasure MeasureSeams(const PixelSurface& picture);

// A figure of a tile against its source: one division of two exact integer
// sums, absent where the divisor is 0.
struct FigureRatio {
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 0;

  bool Absent() const { return denominator == 0; }
  double Value() const;
  // Two decimals ("%.2f"), or "-" when absent.
  std::string Text() const;
};

// How much fine detail the tile keeps: the inner steps of the tile over
// those of the source, (inner x + inner y), as the seam ratios sum them.
// 1 keeps it all; below, the tile is washed out or ghosted.
FigureRatio DetailOf(const SeamMeasure& source, const SeamMeasure& tile);

// Steps stronger than the source's own. T is the value at index
// floor(0.99 n) of the source's n inner steps (x and y, red, green and blue)
// sorted, or one below the largest where it is not below it (so that the
// largest steps count); E(steps) sums max(0, |step| - T).
struct EdgeFigures {
  std::int32_t threshold = 0;  // T
  FigureRatio before;          // E(the source's steps on the torus) / E(its inner steps)
  FigureRatio after;           // E(the tile's steps on the torus) / E(the source's inner steps)
};

// What the edge figures need of the source, so that a tile made over the
// source's own memory can be measured against it afterwards.
struct SourceEdges {
  std::int16_t width = 0;
  std::int16_t height = 0;
  std::int32_t threshold = 0;  // T
  std::uint64_t inner = 0;     // E(its inner steps)
  std::uint64_t wraps = 0;     // E(its wrap steps): inner + wraps is E on the torus

  // E(the source on the torus) / E(its inner steps).
  FigureRatio Before() const { return {inner + wraps, inner}; }
};

SourceEdges MeasureSourceEdges(const PixelSurface& source);

// E(the tile's steps on the torus) / E(the source's inner steps); `tile` has
// the source's size.
FigureRatio EdgesAgainst(const SourceEdges& source, const PixelSurface& tile);

// `tile` has the source's size. On the torus the wrap steps count too.
EdgeFigures MeasureEdges(const PixelSurface& source, const PixelSurface& tile);

}  // namespace tessmo
