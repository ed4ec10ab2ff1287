#pragma once

#include "tile/pixel_surface.h"
#include "tile/sweep_hooks.h"
#include "tile/sweep_options.h"
#include "tile/table_blender.h"

namespace tessmo {

// The fast sweep from reads of whole row pieces of `source`, its pixels
// computed by up to `options.threads` threads, the calling thread among them
// (fewer where the picture is small). What the caller sees is the one-thread
// sweep's: the hooks on the calling thread in column order, every write made
// there too, column by column, and on a fault the pixels before it written,
// none after, and the same exception raised. A result that accepts unordered
// column writes is written by the computing threads instead, each column
// before its repaint, and may hold pixels past a fault; where no pixel can
// fault it is swept row-wise with mirrored pixels sharing weights (see
// MirrorSweep). `source` is read
// from several threads and must not be `result`; its width must be at least 2.
void ParallelSweep(const PixelSurface& source, PixelSurface& result, const SweepTables& tables,
                   const SweepHooks& hooks, const SweepOptions& options);

}  // namespace tessmo
