#pragma once

#include <cstdint>
#include <functional>

#include "tile/pixel_surface.h"

namespace tessmo {

struct SweepHooks {
  std::function<void(std::int32_t)> progress;  // each column's progress value, before its rows
  std::function<void()> repaint;               // after each column, also when its row range is empty
};

// The tile of `source` into `result` (of the same size), four quadrant passes
// column by column. Powers are evaluated once per column and row and the
// coefficient once per sweep; pixels, hook calls and faults are those of
// QuadrantSweepLiteral, bit for bit and in the same order.
void QuadrantSweep(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                   const SweepHooks& hooks = {});

// The reference: BlendPixel per pixel, exactly as the rule is written.
void QuadrantSweepLiteral(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                          const SweepHooks& hooks = {});

}  // namespace tessmo
