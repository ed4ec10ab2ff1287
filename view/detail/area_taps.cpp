#include "view/detail/area_taps.h"

#include <algorithm>
#include <cmath>

namespace tessmo {

namespace {

int Wrapped(long long coordinate, int period) {
  const long long r = coordinate % period;
  return static_cast<int>(r < 0 ? r + period : r);
}

void Add(AxisTaps& taps, int index, double weight) {
  taps.index.push_back(index);
  taps.weight.push_back(static_cast<float>(weight));
}

void EndPixel(AxisTaps& taps) { taps.first.push_back(static_cast<int>(taps.index.size())); }

}  // namespace

AxisTaps AreaTaps(double start, double step, int count, int period) {
  AxisTaps taps;
  std::vector<double> whole;  // per source pixel, for a footprint of a period or more
  for (int i = 0; i < count; ++i) {
    const double a = start + i * step;
    double b = start + (i + 1) * step;
    const double length = b - a;
    // Whole periods give every source pixel the same share; only the rest is walked.
    const double periods = std::floor(length / period);
    if (periods > 0) {
      whole.assign(static_cast<std::size_t>(period), periods);
      b -= periods * period;
    }
    const auto first_pixel = static_cast<long long>(std::floor(a));
    for (long long p = first_pixel; p < b; ++p) {
      const double overlap = std::fmin(static_cast<double>(p + 1), b) - std::fmax(static_cast<double>(p), a);
      if (overlap <= 0) continue;
      if (periods > 0) {
        whole[static_cast<std::size_t>(Wrapped(p, period))] += overlap;
      } else {
        Add(taps, Wrapped(p, period), overlap / length);
      }
    }
    if (periods > 0) {
      for (int k = 0; k < period; ++k) Add(taps, k, whole[static_cast<std::size_t>(k)] / length);
    }
    EndPixel(taps);
  }
  return taps;
}

AxisTaps NearestTaps(double start, double step, int count, int period) {
  AxisTaps taps;
  for (int i = 0; i < count; ++i) {
    Add(taps, Wrapped(static_cast<long long>(std::floor(start + (i + 0.5) * step)), period), 1.0);
    EndPixel(taps);
  }
  return taps;
}

AxisTaps PeriodTaps(int from, int to) {
  AxisTaps taps;
  // In units of 1 / to of a source pixel: output k covers [k * from,
  // (k + 1) * from), source pixel p covers [p * to, (p + 1) * to).
  for (long long k = 0; k < to; ++k) {
    const long long a = k * from;
    const long long b = a + from;
    for (long long p = a / to; p * to < b; ++p) {
      const long long overlap = std::min(b, (p + 1) * to) - std::max(a, p * to);
      if (overlap > 0) Add(taps, static_cast<int>(p), static_cast<double>(overlap) / from);
    }
    EndPixel(taps);
  }
  return taps;
}

}  // namespace tessmo
