#pragma once

#include "periodic/sample_view.h"
#include "periodic/transform_passes.h"

namespace tessmo {

// Which wraps are made to meet: both, only left against right (x), or only
// top against bottom (y).
enum class TileAxis { kBoth, kX, kY };

struct PeriodicOptions {
  TileAxis axis = TileAxis::kBoth;
  // Threads that compute, the calling thread among them. The tile is the
  // same, byte for byte, whatever their number.
  int threads = 1;
  // Called on the calling thread between whole transforms; it may throw to
  // stop, and the tile is then left as it was.
  PeriodicProgress progress;
};

// The periodic component of the periodic-plus-smooth decomposition of
// `source`, channel by channel (alpha as one more), into `tile`: u - s, with
// s the smooth component, rounded to the nearest sample (halves away from
// zero) and clamped to the tile's range. `tile` has the source's width,
// height and channels; its depth may differ (8 to 16 bits multiplies by 257,
// 16 to 8 divides by 257, before the one rounding). It may be the source's
// own memory (same depth), and must not overlap it otherwise.
//
// A side of 1 is accepted: its wrap is a pixel against itself, so that axis
// has nothing to meet, and the other axis is still made periodic (a 1 x H
// column becomes its own 1-D periodic component; 1 x 1 comes back as it is).
//
// The tile is written only after the last transform: a stop, or a fault
// (std::bad_alloc), leaves it untouched. Layouts that do not fit raise
// std::invalid_argument.
void MakePeriodicTile(ConstSampleView source, SampleView tile, const PeriodicOptions& options);

}  // namespace tessmo
