#pragma once

#include <cstdint>

#include "tile/pixel_surface.h"
#include "tile/sweep_hooks.h"

namespace tessmo {

class ImageControl;

// The tile of `source` into the picture of `result`, as QuadrantSweep into
// the control's canvas gives it: the same pixels, hook calls in the same
// order, the same fault, and each column shown by the repaint after it. The
// sweep's workers write the control's bitmap themselves, ahead of the hooks;
// after a fault the result is made again in sweep order up to where the
// first run stopped, so that it holds the pixels before the fault and is
// white after it.
void SweepIntoControl(const PixelSurface& source, ImageControl& result, std::int32_t coefficient,
                      const SweepHooks& hooks);

}  // namespace tessmo
