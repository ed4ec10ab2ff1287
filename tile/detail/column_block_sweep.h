#pragma once

#include "tile/detail/sweep_plan.h"
#include "tile/detail/sweep_terms.h"
#include "tile/pixel_surface.h"
#include "tile/sweep_hooks.h"
#include "tile/sweep_options.h"

namespace tessmo {

// The sweep in blocks of adjacent columns, each read in row pieces of
// `source` and computed by up to `options.threads` threads, the calling
// thread among them (fewer where the picture is small). What the caller sees
// is the one-thread sweep's: the hooks on the calling thread in column order
// and on a fault the same exception raised. With kBlocksCallerWrites every
// write is made there too, column by column, and a fault leaves the pixels
// before it written, none after; with kBlocksWorkersWrite the computing
// threads write each column before its repaint, and may write pixels past a
// fault. A block whose row pieces cannot be read is read pixel by pixel in
// sweep order, to fail where the literal sweep fails. `source` is read from
// several threads and must not be `result`; its width must be at least 2.
void ColumnBlockSweep(const SweepPlan& plan, const PixelSurface& source, PixelSurface& result,
                      const SweepTerms& terms, const SweepHooks& hooks, const SweepOptions& options);

}  // namespace tessmo
