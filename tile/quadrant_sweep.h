#pragma once

#include <cstdint>

#include "tile/blend_variant.h"
#include "tile/pixel_surface.h"
#include "tile/sweep_hooks.h"
#include "tile/sweep_options.h"
#include "tile/sweep_tables.h"

namespace tessmo {

// The tile of `source` into `result` (of the same size), four quadrant passes
// column by column. Powers are evaluated once per column and row and the
// coefficient once per sweep; pixels, hook calls and faults are those of
// QuadrantSweepLiteral, bit for bit and in the same order. The source is read
// ahead in row pieces, on worker threads where more than one is asked for
// (see PixelSurface), while the hooks and every write stay on the calling
// thread (but see PixelSurface::AcceptsUnorderedColumnWrites); with
// `reads_in_sweep_order`, and for a sweep of a surface into itself, it is
// read pixel by pixel as the literal sweep reads it. Which way it takes is
// chosen in one place from the pictures, the hooks and the options
// (docs/engine.md). The blend is `options.variant`'s, the window's by default;
// every way serves every variant.
void QuadrantSweep(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                   const SweepHooks& hooks = {}, const SweepOptions& options = {});

// Whether the sweep of `source` into `result` (QuadrantSweep, or
// QuadrantSweepOver where they are the same surface) with a rows_done hook
// and no repaint hands on rows as it finishes them, before its end: only
// where no pixel of it can fault, so a writer may start on the file.
bool SweepFinishesRowsEarly(const PixelSurface& source, const PixelSurface& result, std::int32_t coefficient,
                            const SweepOptions& options = {});
// The same with the tables made for source's size, for a caller that sweeps next.
bool SweepFinishesRowsEarly(const PixelSurface& source, const PixelSurface& result, const SweepTables& tables,
                            const SweepOptions& options = {});

// The tile of `picture` written over it: the pixels QuadrantSweep of a copy
// of it into it gives, and its hook calls, without a second picture's memory
// where SweepFinishesRowsEarly holds for the picture into another (the
// row-wise sweep, whose units read only the pixels they write); elsewhere a
// copy is swept. Its reads must not fail.
void QuadrantSweepOver(PixelSurface& picture, std::int32_t coefficient, const SweepHooks& hooks = {},
                       const SweepOptions& options = {});
// The same with tables made for the picture's size.
void QuadrantSweepOver(PixelSurface& picture, const SweepTables& tables, const SweepHooks& hooks = {},
                       const SweepOptions& options = {});

// The reference: BlendPixel per pixel, exactly as the rule is written; for
// a variant, BlendPixelOnOneAxis along one axis, and with `wrap` each partner
// read one side past the picture taken from the opposite side.
void QuadrantSweepLiteral(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                          const SweepHooks& hooks = {}, const BlendVariant& variant = {});

}  // namespace tessmo
