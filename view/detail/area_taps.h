#pragma once

#include <cstddef>
#include <vector>

namespace tessmo {

// What one axis of a resampling reads: output pixel i averages the source
// pixels index[first[i]] .. index[first[i + 1] - 1], each within one period
// of the source, with weights that sum to 1. A picture repeated without end
// is one periodic source, so its wrap is filtered with its real neighbours.
struct AxisTaps {
  std::vector<int> first{0};
  std::vector<int> index;
  std::vector<float> weight;

  int Count() const { return static_cast<int>(first.size()) - 1; }
  bool Single() const { return index.size() == first.size() - 1; }
};

// Output pixel i covers the source coordinates [start + i * step,
// start + (i + 1) * step) of a source that repeats every `period` pixels;
// each source pixel, a square, weighs by how much of it lies inside (a box
// filter). `step` > 0.
AxisTaps AreaTaps(double start, double step, int count, int period);

// Output pixel i takes the one source pixel under its centre,
// start + (i + 0.5) * step.
AxisTaps NearestTaps(double start, double step, int count, int period);

// One period of `from` source pixels onto `to` output pixels (0 < to <= from),
// each covering from / to source pixels, in exact arithmetic.
AxisTaps PeriodTaps(int from, int to);

}  // namespace tessmo
