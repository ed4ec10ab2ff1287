#pragma once

#include <cstdint>

#include "tile/pixel_surface.h"
#include "tile/sweep_hooks.h"
#include "tile/sweep_options.h"

namespace tessmo {

struct SweepTerms;

// How the pixels are made. Every method gives the literal sweep's pixels and
// hook calls (see QuadrantSweep); they differ in who computes and writes
// which pixels when, and so in what a fault leaves behind.
enum class SweepMethod {
  // The literal loop with the tables, on the calling thread: the source read
  // pixel by pixel in the literal order, each pixel written as it is made.
  kColumnsInOrder,
  // Blocks of columns computed from row pieces on the workers, written out
  // column by column by the calling thread, in sweep order.
  kBlocksCallerWrites,
  // The same blocks written by the workers, each column before its repaint.
  kBlocksWorkersWrite,
  // Units of mirrored columns and rows sharing weights; a run of columns is
  // finished over all rows at a time, for column-by-column hooks.
  kMirrorRuns,
  // The same units finished a band of rows over all columns at a time, each
  // band's rows handed on as it is finished.
  kMirrorBands,
};

// What the sweep reads its pixels from.
enum class SweepInput {
  // The source it is given; in place, the result, after it is written.
  kSource,
  // A copy of the picture, which is then swept into the picture.
  kCopy,
  // The picture itself: each unit reads the pixels it writes before writing them.
  kPictureItself,
};

struct SweepPlan {
  SweepMethod method;
  SweepInput input = SweepInput::kSource;

  bool operator==(const SweepPlan&) const = default;
};

// Where the tile goes.
enum class SweepTarget {
  kAnotherPicture,  // QuadrantSweep into a result other than its source
  kSamePicture,     // QuadrantSweep with the source as its result
  kOverItself,      // QuadrantSweepOver
};

// Everything a plan depends on.
struct SweepConditions {
  SweepTarget target = SweepTarget::kAnotherPicture;
  bool reads_in_sweep_order = false;  // asked for in the options
  // 2 columns or more, else the first progress value faults (along y a
  // column one wide is swept in order all the same).
  bool wide_enough = true;
  // The source's first read, on the calling thread (a control sets itself up
  // there); read only where the plan depends on it, true elsewhere.
  bool first_read_succeeds = true;
  bool unordered_writes = true;  // PixelSurface::AcceptsUnorderedColumnWrites of the result
  bool cannot_fault = true;      // NoPixelCanFault
  bool rows_done = false;        // the hooks a caller set
  bool repaint = false;
};

// The one choice of plan:
//
//   target   | in order | wide | 1st read | unordered | no fault | hooks             | plan
//   same     |    -     |  -   |    -     |     -     |    -     |  -                | kColumnsInOrder
//   another  |   yes    |  -   |    -     |     -     |    -     |  -                | kColumnsInOrder
//   another  |   no     |  no  |    -     |     -     |    -     |  -                | kColumnsInOrder
//   another  |   no     | yes  |   fails  |     -     |    -     |  -                | kColumnsInOrder
//   another  |   no     | yes  |    ok    |    no     |    -     |  -                | kBlocksCallerWrites
//   another  |   no     | yes  |    ok    |    yes    |    no    |  -                | kBlocksWorkersWrite
//   another  |   no     | yes  |    ok    |    yes    |   yes    | rows_done, no rep.| kMirrorBands
//   another  |   no     | yes  |    ok    |    yes    |   yes    | other             | kMirrorRuns
//   over     |   no     | yes  |    ok    |    yes    |   yes    | no repaint        | kMirrorBands, itself
//   over     |   no     | yes  |    ok    |    yes    |   yes    | repaint           | kMirrorRuns, itself
//   over     | any other                                                       | kCopy: the plan of
//            |                                                                 | "another", 1st read ok
//
// (tests/tile/sweep_plan_test.cpp holds the same table and checks that it
// covers every set of conditions once.)
//
// What a fault leaves, by method: kColumnsInOrder and kBlocksCallerWrites
// every pixel before it written and none after; kBlocks* meet a failed
// row-piece read again pixel by pixel in sweep order within the block;
// kBlocksWorkersWrite and kMirror* may have written pixels past it (their
// tile values). A failed read in kMirrorRuns sends the sweep on in the literal
// order from the first column it could lie in, in kMirrorBands it makes the
// whole sweep again in the literal order (rows handed on get the same pixels
// again); over the picture itself it is raised as it is.
SweepPlan ChooseSweepPlan(const SweepConditions& conditions);

// The conditions of a sweep of `source` into `result` (the same surface for
// kSamePicture and kOverItself), with terms made for source's size.
SweepConditions ConditionsOf(SweepTarget target, const PixelSurface& source, const PixelSurface& result,
                             const SweepTerms& terms, const SweepHooks& hooks, const SweepOptions& options);

// The plan QuadrantSweep follows, and QuadrantSweepOver.
SweepPlan PlanSweep(const PixelSurface& source, const PixelSurface& result, const SweepTerms& terms,
                    const SweepHooks& hooks, const SweepOptions& options);
SweepPlan PlanSweepOver(const PixelSurface& picture, const SweepTerms& terms, const SweepHooks& hooks,
                        const SweepOptions& options);

// Sweeps as `plan` says (picture and result the same surface for kCopy and
// kPictureItself).
void RunSweepPlan(const SweepPlan& plan, const PixelSurface& source, PixelSurface& result, const SweepTerms& terms,
                  const SweepHooks& hooks, const SweepOptions& options);

}  // namespace tessmo
