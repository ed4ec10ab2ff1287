#pragma once

#include "tile/detail/sweep_plan.h"
#include "tile/detail/sweep_terms.h"
#include "tile/pixel_surface.h"
#include "tile/sweep_hooks.h"
#include "tile/sweep_options.h"

namespace tessmo {

// The sweep row by row over blocks of columns, a column's mirror across the
// centre column (and a row's across the centre row) blended from the same
// weights where the terms give both the same. Up to `options.threads`
// threads, the calling thread among them, write the result; the hooks come on
// the calling thread. kMirrorRuns finishes a run of columns at a time, so that
// each column's repaint comes once its pixels are written; kMirrorBands a band
// of rows at a time, each band's rows handed on to rows_done once written and
// the progress values given as the share of finished rows grows. A read that
// fails sends the sweep on in the literal order (see ChooseSweepPlan), so
// that the failure is met where the literal sweep meets it. Only where no
// pixel can fault, into a result that takes unordered writes.
//
// With kPictureItself, `result` is the same surface as `source` and the tile
// is written over the picture as a sweep into another surface would make it:
// a unit reads only the pixels it writes, all before writing them. A read that
// fails then raises what it raised, the picture partly tiled.
void MirrorSweep(const SweepPlan& plan, const PixelSurface& source, PixelSurface& result, const SweepTerms& terms,
                 const SweepHooks& hooks, const SweepOptions& options);

}  // namespace tessmo
