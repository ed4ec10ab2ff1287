#pragma once

#include "tile/instruction_set.h"
#include "tile/pixel_surface.h"
#include "tile/sweep_hooks.h"
#include "tile/table_blender.h"

namespace tessmo {

// The fast sweep with its pixels computed ahead on `threads` worker threads
// (at least 1), from reads of whole row pieces of `source`. What the caller
// sees is the one-thread sweep's: the hooks on the calling thread in column
// order, every write made there too, column by column, and on a fault the
// pixels before it written, none after, and the same exception raised.
// `source` is read from the workers and must not be `result`; its width must
// be at least 2.
void ParallelSweep(const PixelSurface& source, PixelSurface& result, const SweepTables& tables,
                   const SweepHooks& hooks, int threads, InstructionSet instructions);

}  // namespace tessmo
