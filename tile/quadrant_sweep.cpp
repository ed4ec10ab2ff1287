/*
 * Runs the sweep in two ways. The literal one works out each pixel from its coordinates as
 * SweepColumns asks for it; the others make the terms for the picture's size, or take them from
 * ready tables, then choose a plan and run it. A plan and its run are given the same surfaces,
 * terms, hooks and options. SweepFinishesRowsEarly makes a plan without running it, so its answer
 * holds only for a sweep with the same options and like hooks.
 */
#include "tile/quadrant_sweep.h"

#include "tile/detail/sweep_loop.h"
#include "tile/detail/sweep_pass.h"
#include "tile/detail/sweep_plan.h"
#include "tile/detail/sweep_terms.h"
#include "tile/detail/wrapped_reads.h"
#include "tile/sweep_tables.h"

namespace tessmo {

namespace {

// Every pixel as the rule is written.
class LiteralBlender {
 public:
  LiteralBlender(const PixelSurface& source, std::int32_t coefficient, BlendAxis axis)
      : coefficient_(coefficient),
        axis_(axis),
        half_w_(static_cast<std::int16_t>(source.Width() / 2)),
        half_h_(static_cast<std::int16_t>(source.Height() / 2)) {}

  BlendAxis Axis() const { return axis_; }

  // Nothing is prepared per column, as Blend takes all it needs from its arguments and the fixed
  // members.
  void BeginColumn(int, const Pass&, int, int) {}

  TColor Blend(int x, int y, const Pass& pass, TColor p0, TColor px, TColor py) const {
    return LiteralPixel(x, y, pass, half_w_, half_h_, p0, px, py, coefficient_, axis_);
  }

 private:
  std::int32_t coefficient_;
  BlendAxis axis_;
  std::int16_t half_w_;
  std::int16_t half_h_;
};

}  // namespace

void QuadrantSweepLiteral(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                          const SweepHooks& hooks, const BlendVariant& variant) {
  // The halves come from `source` itself, while the pixels come from the surface WithReadsOf hands
  // over.
  LiteralBlender blender(source, coefficient, variant.axis);
  WithReadsOf(source, variant, [&](const PixelSurface& reads) { SweepColumns(reads, result, hooks, blender); });
}

bool SweepFinishesRowsEarly(const PixelSurface& source, const PixelSurface& result, const SweepTables& tables,
                            const SweepOptions& options) {
  // The hooks of a writer that stores rows as they are finished.
  SweepHooks writer;
  // An empty body is enough: no sweep runs here, and the plan only has to see rows_done set and
  // repaint unset.
  writer.rows_done = [](int, int) {};
  const SweepTerms& terms = tables.Terms();
  const SweepPlan plan = &source == &result ? PlanSweepOver(result, terms, writer, options)
                                            : PlanSweep(source, result, terms, writer, options);
  return plan.method == SweepMethod::kMirrorBands;
}

bool SweepFinishesRowsEarly(const PixelSurface& source, const PixelSurface& result, std::int32_t coefficient,
                            const SweepOptions& options) {
  // The temporary tables live until the call returns, so the terms the plan is made from stay
  // valid throughout.
  return SweepFinishesRowsEarly(source, result, SweepTables(source.Width(), source.Height(), coefficient), options);
}

void QuadrantSweepOver(PixelSurface& picture, const SweepTables& tables, const SweepHooks& hooks,
                       const SweepOptions& options) {
  const SweepTerms& terms = tables.Terms();
  RunSweepPlan(PlanSweepOver(picture, terms, hooks, options), picture, picture, terms, hooks, options);
}

void QuadrantSweepOver(PixelSurface& picture, std::int32_t coefficient, const SweepHooks& hooks,
                       const SweepOptions& options) {
  QuadrantSweepOver(picture, SweepTables(picture.Width(), picture.Height(), coefficient), hooks, options);
}

void QuadrantSweep(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient,
                   const SweepHooks& hooks, const SweepOptions& options) {
  // These terms must outlive both calls below: the plan is chosen from them and then run with
  // them.
  const SweepTerms terms(source.Width(), source.Height(), coefficient);
  RunSweepPlan(PlanSweep(source, result, terms, hooks, options), source, result, terms, hooks, options);
}

}  // namespace tessmo
