/*
 * Measures how visible the joins of a repeating picture are, by summing colour differences between
 * neighbouring pixels and across the left-right and top-bottom wraps. MeasureSeams sets the wrap
 * steps against the ordinary ones, while the edge figures count only the part of a step above a
 * threshold drawn from the source. For these, MeasureSourceEdges has to run first: EdgesAgainst
 * takes the threshold, the size and the divisor from its result and needs no source pixels. Sums
 * stay integers until a ratio's Value divides them.
 */
#include "tile/seam_measure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <vector>

namespace tessmo {

namespace {

constexpr int kChannelValues = 256;

// Every step of `picture` between neighbours, channel by channel (red, green,
// blue): `inner` gets those along rows and down columns, `wrap` those across
// the left-right and top-bottom wraps.
template <class Inner, class Wrap>
void ForEachStep(const PixelSurface& picture, const Inner& inner, const Wrap& wrap) {
  const int width = picture.Width();
  const int height = picture.Height();
  if (width <= 0 || height <= 0) return;
  const auto channels = [](TColor a, TColor b, const auto& visit) {
    visit(std::abs(RedOf(a) - RedOf(b)));
    visit(std::abs(GreenOf(a) - GreenOf(b)));
    visit(std::abs(BlueOf(a) - BlueOf(b)));
  };
  const auto size = static_cast<std::size_t>(width);
  // Three row buffers serve a picture of any height: the current row, the one above it, and the
  // first, kept for the top-bottom wrap after the loop.
  std::vector<TColor> first(size), above(size), row(size);
  for (int y = 0; y < height; ++y) {
    picture.ReadRow(0, y, width, row.data());
    for (std::size_t x = 1; x < size; ++x) channels(row[x], row[x - 1], inner);
    channels(row[0], row[size - 1], wrap);
    if (y == 0) {
      first = row;
    } else {
      for (std::size_t x = 0; x < size; ++x) channels(row[x], above[x], inner);
    }
    // Makes the row just read the upper neighbour of the next. After the loop `above` holds the
    // bottom row, which the last loop pairs with `first`; in a picture one row high both are the
    // same row and the wrap steps are 0.
    above.swap(row);
  }
  for (std::size_t x = 0; x < size; ++x) channels(first[x], above[x], wrap);
}

struct Excess {
  std::uint64_t inner = 0;
  std::uint64_t wraps = 0;
};

Excess ExcessOver(const PixelSurface& picture, std::int32_t threshold) {
  Excess excess;
  // With a threshold of 10, a step of 40 adds 30 and a step of 10 adds nothing.
  const auto over = [threshold](std::int32_t step) { return static_cast<std::uint64_t>(std::max(0, step - threshold)); };
  ForEachStep(
      picture, [&](std::int32_t step) { excess.inner += over(step); }, [&](std::int32_t step) { excess.wraps += over(step); });
  return excess;
}

// The source's steps take 256 values: their histogram sorts them.
std::int32_t EdgeThreshold(const PixelSurface& source) {
  std::vector<std::uint64_t> count(kChannelValues);
  ForEachStep(
      source, [&](std::int32_t step) { ++count[static_cast<std::size_t>(step)]; }, [](std::int32_t) {});
  std::uint64_t steps = 0;
  std::int32_t largest = 0;
  for (int value = 0; value < kChannelValues; ++value) {
    steps += count[static_cast<std::size_t>(value)];
    if (count[static_cast<std::size_t>(value)] != 0) largest = value;
  }
  // With 200 steps the index is 198: if 198 of them are 0, one is 10 and one is 40, the running
  // count first exceeds 198 at value 10.
  const std::uint64_t index = steps * 99 / 100;
  std::int32_t threshold = 0;
  for (std::uint64_t below = 0; threshold < kChannelValues; ++threshold) {
    below += count[static_cast<std::size_t>(threshold)];
    if (below > index) break;
  }
  // If 5 of 100 steps are 40 and the rest 0, index 99 finds 40, the largest, so the result is 39
  // and each of the five counts 1. Without any inner steps the search runs to 256 and the result
  // is 0.
  return threshold < largest ? threshold : std::max(0, largest - 1);
}

std::uint64_t ChannelDistance(TColor a, TColor b) {
  return static_cast<std::uint64_t>(std::abs(RedOf(a) - RedOf(b)) + std::abs(GreenOf(a) - GreenOf(b)) +
                                    std::abs(BlueOf(a) - BlueOf(b)));
}

std::string TwoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

double SeamRatio::Value() const {
  if (inner == 0) return wrap == 0 ? 0.0 : std::numeric_limits<double>::infinity();
  // Both products stay below 2^53 (at most 32767^2 * 765), so exact in double.
  return static_cast<double>(wrap * steps) / static_cast<double>(inner);
}

std::string SeamRatio::Text() const { return Infinite() ? "inf" : TwoDecimals(Value()); }

// Sums of at most 2 * 16384^2 * 3 steps of at most 255: below 2^53, exact in double.
double FigureRatio::Value() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }

std::string FigureRatio::Text() const { return Absent() ? "-" : TwoDecimals(Value()); }

FigureRatio DetailOf(const SeamMeasure& source, const SeamMeasure& tile) {
  return {tile.x.inner + tile.y.inner, source.x.inner + source.y.inner};
}

SourceEdges MeasureSourceEdges(const PixelSurface& source) {
  SourceEdges edges{source.Width(), source.Height(), EdgeThreshold(source)};
  const Excess excess = ExcessOver(source, edges.threshold);
  edges.inner = excess.inner;
  edges.wraps = excess.wraps;
  return edges;
}

FigureRatio EdgesAgainst(const SourceEdges& source, const PixelSurface& tile) {
  if (tile.Width() != source.width || tile.Height() != source.height)
    throw std::invalid_argument("edge figures: the tile is not of the source's size");
  const Excess excess = ExcessOver(tile, source.threshold);
  // The divisor is 0 only if all the source's inner steps are 0, because otherwise the threshold
  // lies below the largest of them; the figure is then absent.
  return {excess.inner + excess.wraps, source.inner};
}

EdgeFigures MeasureEdges(const PixelSurface& source, const PixelSurface& tile) {
  const SourceEdges edges = MeasureSourceEdges(source);
  return {edges.threshold, edges.Before(), EdgesAgainst(edges, tile)};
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
    // One row with reds 0, 10, 20, 30 and equal greens and blues gives wrap 30, inner 30 and steps
    // 3, so a ratio of 90 / 30 = 3.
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
