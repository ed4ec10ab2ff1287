#include "tile/quadrant_sweep.h"

#include "tile/blend_pixel.h"
#include "tile/mirror_sweep.h"
#include "tile/parallel_sweep.h"
#include "tile/real6.h"
#include "tile/strip_surface.h"
#include "tile/sweep_loop.h"
#include "tile/sweep_pass.h"
#include "tile/table_blender.h"

namespace tessmo {

namespace {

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

// Whether the source may be read ahead in row pieces, on workers too. Below
// a width of 2 the first progress value faults before any pixel: no workers
// for that.
bool ReadsAhead(const PixelSurface& source, const SweepOptions& options) {
  return !options.reads_in_sweep_order && source.Width() >= 2 && FirstReadSucceeds(source);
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

// QuadrantSweep once its tables are made. A sweep in place reads what it has
// written, so its reads must follow its writes.
void SweepInto(const PixelSurface& source, PixelSurface& result, const SweepTables& tables, const SweepHooks& hooks,
               const SweepOptions& options) {
  if (&result != &source && ReadsAhead(source, options)) {
    ParallelSweep(source, result, tables, hooks, options);
    return;
  }
  TableBlender blender(tables, options.instructions);
  SweepColumns(source, result, hooks, blender);
}

}  // namespace

void QuadrantSweepLiteral(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                          const SweepHooks& hooks) {
  LiteralBlender blender(source, coefficient);
  SweepColumns(source, result, hooks, blender);
}

bool SweepFinishesRowsEarly(const PixelSurface& source, const PixelSurface& result, const SweepTables& tables,
                            const SweepOptions& options) {
  return ReadsAhead(source, options) && MirrorSweepFits(source, result, tables);
}

bool SweepFinishesRowsEarly(const PixelSurface& source, const PixelSurface& result, std::int32_t coefficient,
                            const SweepOptions& options) {
  return SweepFinishesRowsEarly(source, result, SweepTables(source.Width(), source.Height(), coefficient), options);
}

void QuadrantSweepOver(PixelSurface& picture, const SweepTables& tables, const SweepHooks& hooks,
                       const SweepOptions& options) {
  if (SweepFinishesRowsEarly(picture, picture, tables, options)) {
    MirrorSweep(picture, picture, tables, hooks, options);
    return;
  }
  const StripSurface copy(picture);
  SweepInto(copy, picture, tables, hooks, options);
}

void QuadrantSweepOver(PixelSurface& picture, std::int32_t coefficient, const SweepHooks& hooks,
                       const SweepOptions& options) {
  QuadrantSweepOver(picture, SweepTables(picture.Width(), picture.Height(), coefficient), hooks, options);
}

void QuadrantSweep(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                   const SweepHooks& hooks, const SweepOptions& options) {
  SweepInto(source, result, SweepTables(source.Width(), source.Height(), coefficient), hooks, options);
}

}  // namespace tessmo
