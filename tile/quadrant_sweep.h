#pragma once

#include <cstdint>

#include "tile/pixel_surface.h"
#include "tile/sweep_hooks.h"
#include "tile/sweep_options.h"

namespace tessmo {

// The tile of `source` into `result` (of the same size), four quadrant passes
// column by column. Powers are evaluated once per column and row and the
// coefficient once per sweep; pixels, hook calls and faults are those of
// QuadrantSweepLiteral, bit for bit and in the same order. With one thread
// the source is read pixel by pixel as the literal sweep reads it; with more,
// worker threads read it ahead (see PixelSurface) while the hooks and every
// write stay on the calling thread. A sweep of a surface into itself always
// runs on one thread.
void QuadrantSweep(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                   const SweepHooks& hooks = {}, const SweepOptions& options = {});

// The reference: BlendPixel per pixel, exactly as the rule is written.
void QuadrantSweepLiteral(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                          const SweepHooks& hooks = {});

}  // namespace tessmo
