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

}  // namespace tessmo
