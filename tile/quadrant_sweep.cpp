#include "tile/quadrant_sweep.h"

#include "tile/blend_pixel.h"
#include "tile/parallel_sweep.h"
#include "tile/real6.h"
#include "tile/sweep_pass.h"
#include "tile/table_blender.h"

namespace tessmo {

namespace {

// The one-thread loop both paths share: passes, columns, the counter, the
// hooks, the three reads and the write. The blender turns one pixel's reads
// into its colour, and BeginColumn lets it prepare a column once its progress
// has been handed on.
template <typename Blender>
void Sweep(const PixelSurface& source, PixelSurface& result, const SweepHooks& hooks, Blender& blender) {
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
      const std::int32_t progress = ProgressValue(counter, half_w);
      if (hooks.progress) hooks.progress(progress);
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
}

// A surface may set itself up at its first read (a control gives itself a
// bitmap): that happens here, on the calling thread, before any worker reads.
// One that fails there is swept on this thread, to fail where it always does.
bool FirstReadSucceeds(const PixelSurface& source) {
  try {
    source.Pixel(0, 0);
    return true;
  } catch (...) {
    return false;
  }
}

// Every pixel as the rule is written: distances, then BlendPixel.
class LiteralBlender {
 public:
  LiteralBlender(const PixelSurface& source, std::int32_t coefficient)
      : coefficient_(coefficient),
        half_w_(static_cast<std::int16_t>(source.Width() / 2)),
        half_h_(static_cast<std::int16_t>(source.Height() / 2)) {}

  void BeginColumn(int, const Pass&, int, int) {}

  TColor Blend(int x, int y, const Pass& pass, TColor p0, TColor px, TColor py) const {
    const Real6 dist_x = AxisDistance(x, pass.right, half_w_);
    const Real6 dist_y = AxisDistance(y, pass.bottom, half_h_);
    TColor color = 0;
    BlendPixel(BlueOf(p0), GreenOf(p0), RedOf(p0), BlueOf(px), GreenOf(px), RedOf(px), BlueOf(py), GreenOf(py),
               RedOf(py), color, dist_x, dist_y, coefficient_);
    return color;
  }

 private:
  std::int32_t coefficient_;
  std::int16_t half_w_;
  std::int16_t half_h_;
};

}  // namespace

void QuadrantSweepLiteral(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                          const SweepHooks& hooks) {
  LiteralBlender blender(source, coefficient);
  Sweep(source, result, hooks, blender);
}

void QuadrantSweep(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                   const SweepHooks& hooks, const SweepOptions& options) {
  const SweepTables tables(source.Width(), source.Height(), coefficient);
  // Below a width of 2 the first progress value faults before any pixel: no
  // workers for that. A sweep in place reads what it has written, so its reads
  // must follow its writes.
  const bool in_place = static_cast<const PixelSurface*>(&result) == &source;
  if (!options.reads_in_sweep_order && source.Width() >= 2 && !in_place && FirstReadSucceeds(source)) {
    ParallelSweep(source, result, tables, hooks, options);
    return;
  }
  TableBlender blender(tables, options.instructions);
  Sweep(source, result, hooks, blender);
}

}  // namespace tessmo
