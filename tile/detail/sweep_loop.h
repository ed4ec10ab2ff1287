#pragma once

#include <cstdint>

#include "tile/detail/sweep_pass.h"
#include "tile/pixel_surface.h"
#include "tile/sweep_hooks.h"

namespace tessmo {

// Where a one-thread sweep starts: at column `column` of the sweep (counted
// from 1 over all four passes), its progress already handed on or not.
struct SweepStart {
  int column = 1;
  bool progress_given = false;
};

// For a sweep that finishes its rows together, at its end.
inline void ReportAllRows(const SweepHooks& hooks, int height) {
  if (hooks.rows_done && height > 0) hooks.rows_done(0, height);
}

// The one-thread loop every path shares: passes, columns, the counter, the
// hooks, the three reads and the write. The blender turns one pixel's reads
// into its colour, and BeginColumn lets it prepare a column once its progress
// has been handed on; its Axis() says which blend it makes, on which the
// progress of a picture one column wide depends.
template <typename Blender>
void SweepColumns(const PixelSurface& source, PixelSurface& result, const SweepHooks& hooks, Blender& blender,
                  SweepStart start = {}) {
  const std::int16_t width = source.Width();
  const std::int16_t height = source.Height();
  const auto half_w = static_cast<std::int16_t>(width / 2);
  const auto half_h = static_cast<std::int16_t>(height / 2);
  std::int16_t counter = 0;

  for (const Pass& pass : kPasses) {
    const int last_x = LastOf(pass.right, width, half_w);
    const int first_y = FirstOf(pass.bottom, half_h);
    const int last_y = LastOf(pass.bottom, height, half_h);
    for (int x = FirstOf(pass.right, half_w); x <= last_x; ++x) {
      counter = static_cast<std::int16_t>(counter + 1);
      if (counter < start.column) continue;
      if (counter > start.column || !start.progress_given) {
        const std::int32_t progress = ProgressValue(counter, half_w, blender.Axis());
        if (hooks.progress) hooks.progress(progress);
      }
      blender.BeginColumn(x, pass, first_y, last_y);
      const int partner_x = PartnerOf(x, pass.right, half_w);
      for (int y = first_y; y <= last_y; ++y) {
        const TColor p0 = source.Pixel(x, y);
        const TColor px = source.Pixel(partner_x, y);
        const TColor py = source.Pixel(x, PartnerOf(y, pass.bottom, half_h));
        result.SetPixel(x, y, blender.Blend(x, y, pass, p0, px, py));
      }
      if (hooks.repaint) hooks.repaint();
    }
  }
  ReportAllRows(hooks, height);
}

}  // namespace tessmo
