#pragma once

#include <cstdint>

#include "tile/pixel_surface.h"
#include "tile/sweep_hooks.h"
#include "tile/sweep_options.h"

namespace tessmo {

struct SweepTables;

// One plane of a picture, its colours or its alpha (as red), and where its
// tile goes: a `tile` that is `picture` itself is written over it, as
// QuadrantSweepOver writes it; any other surface of the picture's size
// receives it, as QuadrantSweep makes it. No `picture`: the plane is absent.
struct TilePlane {
  const PixelSurface* picture = nullptr;
  PixelSurface* tile = nullptr;
};

// The tile of a picture with its alpha: the colours swept, then the alpha,
// each blended as colours are, with `coefficient` and `tables` made for the
// picture's size and that coefficient (a sweep over the picture reads them;
// one into another surface makes its own).
//
// hooks.progress gets the share done of both sweeps in order, 0 to 100; with
// an alpha the colours take the first half. A hook that raises stops the
// run there, and the exception leaves here (after the colours, the alpha is
// not swept). hooks.rows_done gets the colours' tile rows, for a writer that
// stores them during the sweep; hooks.repaint is not called.
void TilePicture(const TilePlane& colors, const TilePlane& alpha, std::int32_t coefficient, const SweepTables& tables,
                 const SweepHooks& hooks = {}, const SweepOptions& options = {});

}  // namespace tessmo
