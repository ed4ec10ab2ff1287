/*
 * Chooses how a sweep makes its pixels and then carries that choice out. The surfaces, terms,
 * hooks and options are first boiled down to a set of conditions, and the choice is a pure
 * function of those, so it can be checked without any picture. Running a plan picks the surface to
 * read from, wraps it for the blend variant and hands it to the loop or sweep that the method
 * names. A plan holds only for the surfaces, terms and hooks it was made from.
 */
#include "tile/detail/sweep_plan.h"

#include "tile/detail/column_block_sweep.h"
#include "tile/detail/mirror_sweep.h"
#include "tile/detail/sweep_loop.h"
#include "tile/detail/sweep_terms.h"
#include "tile/detail/table_blender.h"
#include "tile/detail/wrapped_reads.h"
#include "tile/strip_surface.h"

namespace tessmo {

namespace {

// The colour is dropped and a failure becomes a plain false: the plan then falls back to the
// in-order sweep, which makes its own reads and lets a failure come up there, after the first
// progress.
bool FirstReadSucceeds(const PixelSurface& source) {
  try {
    source.Pixel(0, 0);
    return true;
  } catch (...) {
    return false;
  }
}

// Whether the source may be read ahead in row pieces, on workers too.
bool ReadsAhead(const SweepConditions& c) {
  return c.target != SweepTarget::kSamePicture && !c.reads_in_sweep_order && c.wide_enough && c.first_read_succeeds;
}

// The tests run from the strictest need to the loosest, each relying on those before it. With
// neither hook set the answer is kMirrorRuns; bands need rows_done without repaint.
SweepMethod MethodInto(const SweepConditions& c) {
  if (!ReadsAhead(c)) return SweepMethod::kColumnsInOrder;
  if (!c.unordered_writes) return SweepMethod::kBlocksCallerWrites;
  if (!c.cannot_fault) return SweepMethod::kBlocksWorkersWrite;
  return c.rows_done && !c.repaint ? SweepMethod::kMirrorBands : SweepMethod::kMirrorRuns;
}

}  // namespace

SweepPlan ChooseSweepPlan(const SweepConditions& conditions) {
  if (conditions.target != SweepTarget::kOverItself) return {MethodInto(conditions)};
  if (ReadsAhead(conditions) && conditions.unordered_writes && conditions.cannot_fault) {
    return {conditions.repaint ? SweepMethod::kMirrorRuns : SweepMethod::kMirrorBands, SweepInput::kPictureItself};
  }
  SweepConditions from_copy = conditions;
  from_copy.target = SweepTarget::kAnotherPicture;
  // The sweep will read the copy, so a failed first read of the picture no longer counts. A
  // picture one column wide still gets kColumnsInOrder here, from its copy.
  from_copy.first_read_succeeds = true;
  return {MethodInto(from_copy), SweepInput::kCopy};
}

SweepConditions ConditionsOf(SweepTarget target, const PixelSurface& source, const PixelSurface& result,
                             const SweepTerms& terms, const SweepHooks& hooks, const SweepOptions& options) {
  SweepConditions c;
  c.target = target;
  c.reads_in_sweep_order = options.reads_in_sweep_order;
  c.wide_enough = source.Width() >= 2;
  // ReadsAhead sees first_read_succeeds at its default of true, so this asks whether the other
  // conditions, which must be set above, allow reading ahead. Only then is the source touched;
  // otherwise no extra read is made.
  c.first_read_succeeds = !ReadsAhead(c) || FirstReadSucceeds(source);
  c.unordered_writes = result.AcceptsUnorderedColumnWrites();
  c.cannot_fault = NoPixelCanFault(terms, source.Width(), source.Height(), options.variant.axis);
  c.rows_done = static_cast<bool>(hooks.rows_done);
  c.repaint = static_cast<bool>(hooks.repaint);
  return c;
}

SweepPlan PlanSweep(const PixelSurface& source, const PixelSurface& result, const SweepTerms& terms,
                    const SweepHooks& hooks, const SweepOptions& options) {
  // Sameness is judged by the address of the surface objects, not by their pixels.
  const SweepTarget target = &source == &result ? SweepTarget::kSamePicture : SweepTarget::kAnotherPicture;
  return ChooseSweepPlan(ConditionsOf(target, source, result, terms, hooks, options));
}

SweepPlan PlanSweepOver(const PixelSurface& picture, const SweepTerms& terms, const SweepHooks& hooks,
                        const SweepOptions& options) {
  return ChooseSweepPlan(ConditionsOf(SweepTarget::kOverItself, picture, picture, terms, hooks, options));
}

namespace {

void RunMethod(const SweepPlan& plan, const PixelSurface& source, PixelSurface& result, const SweepTerms& terms,
               const SweepHooks& hooks, const SweepOptions& options) {
  switch (plan.method) {
    case SweepMethod::kColumnsInOrder: {
      TableBlender blender(terms, options.instructions, options.variant.axis);
      SweepColumns(source, result, hooks, blender);
      return;
    }
    case SweepMethod::kBlocksCallerWrites:
    case SweepMethod::kBlocksWorkersWrite:
      ColumnBlockSweep(plan, source, result, terms, hooks, options);
      return;
    case SweepMethod::kMirrorRuns:
    case SweepMethod::kMirrorBands:
      MirrorSweep(plan, source, result, terms, hooks, options);
      return;
  }
}

}  // namespace

void RunSweepPlan(const SweepPlan& plan, const PixelSurface& source, PixelSurface& result, const SweepTerms& terms,
                  const SweepHooks& hooks, const SweepOptions& options) {
  // Every method reads only through its source, so a wrapped view of it serves them all.
  const auto run = [&](const PixelSurface& reads) { RunMethod(plan, reads, result, terms, hooks, options); };
  if (plan.input == SweepInput::kCopy) {
    // The copy has to outlive the whole run, since every read of the sweep goes to it while the
    // picture is being overwritten.
    const StripSurface copy(source);
    WithReadsOf(copy, options.variant, run);
    return;
  }
  WithReadsOf(source, options.variant, run);
}

}  // namespace tessmo
