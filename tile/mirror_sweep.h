#pragma once

#include "tile/pixel_surface.h"
#include "tile/sweep_hooks.h"
#include "tile/sweep_options.h"
#include "tile/table_blender.h"

namespace tessmo {

// Whether MirrorSweep can take a sweep of `source` into `result`: a result
// that takes unordered writes, a picture at least 2 wide and high, and terms
// with which no pixel can fault.
bool MirrorSweepFits(const PixelSurface& source, const PixelSurface& result, const SweepTables& tables);

// The sweep row by row over blocks of columns, a column's mirror across the
// centre column (and a row's across the centre row) blended from the same
// weights where the tables give both the same terms. Up to `options.threads`
// threads, the calling thread among them, write the result; the hooks come
// on the calling thread in column order, each column's repaint once its
// pixels are written. A read that fails sends the sweep on from the first
// column it could lie in, on the calling thread in the literal order, so
// that the failure is met where the literal sweep meets it. Only where
// MirrorSweepFits.
//
// With `result` the same surface as `source`, the tile is written over the
// picture as a sweep into another surface would make it: a unit reads only
// the pixels it writes, all before writing them. A read that fails then
// raises what it raised, the picture partly tiled.
void MirrorSweep(const PixelSurface& source, PixelSurface& result, const SweepTables& tables, const SweepHooks& hooks,
                 const SweepOptions& options);

}  // namespace tessmo
