#include "tile/seam_measure.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace tessmo {

namespace {

std::uint64_t ChannelDistance(TColor a, TColor b) {
  return static_cast<std::uint64_t>(std::abs(RedOf(a) - RedOf(b)) + std::abs(GreenOf(a) - GreenOf(b)) +
                                    std::abs(BlueOf(a) - BlueOf(b)));
}

}  // namespace

double SeamRatio::Value() const {
  if (inner == 0) return wrap == 0 ? 0.0 : std::numeric_limits<double>::infinity();
  // Both products stay below 2^53 (at most 32767^2 * 765), so exact in double.
  return static_cast<double>(wrap * steps) / static_cast<double>(inner);
}

std::string SeamRatio::Text() const {
  if (Infinite()) return "inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", Value());
  return text;
}

SeamMeasure MeasureSeams(const PixelSurface& picture) {
  const int width = picture.Width();
  const int height = picture.Height();
  SeamMeasure seams;
  if (width <= 0 || height <= 0) return seams;
  seams.x.steps = static_cast<std::uint64_t>(width - 1);
  seams.y.steps = static_cast<std::uint64_t>(height - 1);
  std::vector<TColor> first(static_cast<std::size_t>(width));
  std::vector<TColor> above(static_cast<std::size_t>(width));
  std::vector<TColor> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    picture.ReadRow(0, y, width, row.data());
    seams.x.wrap += ChannelDistance(row[0], row[static_cast<std::size_t>(width - 1)]);
    for (std::size_t x = 1; x < row.size(); ++x) seams.x.inner += ChannelDistance(row[x], row[x - 1]);
    if (y == 0) {
      first = row;
    } else {
      for (std::size_t x = 0; x < row.size(); ++x) seams.y.inner += ChannelDistance(row[x], above[x]);
    }
    above.swap(row);
  }
  for (std::size_t x = 0; x < first.size(); ++x) seams.y.wrap += ChannelDistance(first[x], above[x]);
  return seams;
}

}  // namespace tessmo
