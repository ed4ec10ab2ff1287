#include "tile/picture_tile.h"

#include "tile/quadrant_sweep.h"

namespace tessmo {

namespace {

constexpr std::int32_t kWhole = 100;

// The hooks of sweep `sweep` of `sweeps`: its progress scaled into the share
// that sweep takes.
SweepHooks ShareOf(const SweepHooks& hooks, int sweep, int sweeps) {
  SweepHooks share;
  if (hooks.progress) {
    share.progress = [&progress = hooks.progress, sweep, sweeps](std::int32_t value) {
      // An odd width hands over values past the end; they are no progress.
      if (value >= 0 && value <= kWhole) progress((sweep * kWhole + value) / sweeps);
    };
  }
  return share;
}

void SweepPlane(const TilePlane& plane, std::int32_t coefficient, const SweepTables& tables, const SweepHooks& hooks,
                const SweepOptions& options) {
  if (plane.tile == plane.picture) {
    QuadrantSweepOver(*plane.tile, tables, hooks, options);
  } else {
    QuadrantSweep(*plane.picture, *plane.tile, coefficient, hooks, options);
  }
}

}  // namespace

void TilePicture(const TilePlane& colors, const TilePlane& alpha, std::int32_t coefficient, const SweepTables& tables,
                 const SweepHooks& hooks, const SweepOptions& options) {
  const int sweeps = alpha.picture != nullptr ? 2 : 1;
  SweepHooks color_hooks = ShareOf(hooks, 0, sweeps);
  color_hooks.rows_done = hooks.rows_done;
  SweepPlane(colors, coefficient, tables, color_hooks, options);
  if (alpha.picture != nullptr) SweepPlane(alpha, coefficient, tables, ShareOf(hooks, 1, sweeps), options);
}

}  // namespace tessmo
