#include "tile/detail/mirror_sweep.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "tile/detail/blend_terms.h"
#include "tile/detail/store_decision.h"
#include "tile/detail/sweep_loop.h"
#include "tile/detail/sweep_pass.h"
#include "tile/detail/table_blender.h"
#include "workers/thread_group.h"

namespace tessmo {

namespace {

// A unit of work is a run of left-hand columns x with the run of their
// partners' mirrors, half_w - x, over a band of top rows y with half_h - y:
// with the mirrors of all of them, the pixels it reads are the pixels it
// writes, so each is read from memory once. Where mirrors share terms, one
// weight serves four pixels.
constexpr int kRunColumns = 128;
constexpr int kBandRows = 16;
// How far ahead a unit fetches the rows it reads.
constexpr int kPrefetchRows = 2;

// A side's coordinates: the near side 0 .. half, its mirror 2 * half - c on
// the far side where that lies inside.
struct Axis {
  int size;
  int half;
  int Mirror(int c) const { return 2 * half - c; }
  bool HasMirror(int c) const { return Mirror(c) > half && Mirror(c) < size; }
  // Near-side coordinates c and half - c, or c alone where they meet.
  int PairedRows(int c) const { return 2 * c < half ? 2 : 1; }
};

// The four rows of a unit, as UnitComputer holds them: y and half_h - y, and
// their mirrors across the centre row. A row's partner half the height away
// is PartnerRow's: half_h + y for y, 2 * half_h - y for half_h - y.
enum RowSlot : std::size_t { kRowY, kRowHalfMinusY, kMirrorOfRowY, kMirrorOfRowHalfMinusY, kRowSlots };
constexpr RowSlot MirrorRow(RowSlot top) { return static_cast<RowSlot>(top + 2); }
constexpr RowSlot PartnerRow(RowSlot row) { return static_cast<RowSlot>(kMirrorOfRowHalfMinusY - row); }

// The four column ranges of a unit, each as wide as its low run: the low run
// x, its pairs half_w - x, and the mirrors of those across the centre column,
// half_w + x and 2 * half_w - x.
enum ColumnRange : std::size_t { kLowRun, kPairRun, kPairMirrors, kLowMirrors, kColumnRanges };

// Where a run's columns lie, their partners half the width away, their
// mirrors and the mirrors' partners.
struct RunRanges {
  ColumnRange own, partners, mirrors, mirror_partners;
};
constexpr RunRanges kLowRanges{kLowRun, kPairMirrors, kLowMirrors, kPairRun};
constexpr RunRanges kPairRanges{kPairRun, kLowMirrors, kPairMirrors, kLowRun};

// Columns x0 .. x0 + count - 1 of the left half, and their mirrors on the
// right: the run's columns c_lo .. c_hi from x0, ascending from mirror_x.
struct ColumnRun {
  int x0 = 0;
  int count = 0;
  int c_lo = 0;
  int mirrors = 0;
  int mirror_x = 0;
  bool shared = false;  // every mirror has its column's terms
};

// A run of low columns and the run of their pairs (count 0 if none).
struct RunPair {
  ColumnRun low;
  ColumnRun pairs;
};

// What every unit reads: the columns' estimates in runs, and which mirrors
// share their terms.
struct MirrorUnits {
  MirrorUnits(const SweepTerms& terms, std::int16_t width, std::int16_t height, BlendAxis axis)
      : terms(terms),
        axis(axis),
        along(axis == BlendAxis::kBoth ? nullptr : &terms.AlongOneAxis(axis)),
        x{width, width / 2},
        y{height, height / 2} {
    for (int c = 0; c < width; ++c) {
      const AxisTerms& t = terms.columns[static_cast<std::size_t>(c)];
      t1_plus_t2.push_back(Add(t.near_term, t.far_term));
      t1_plus_t2_estimates.push_back(static_cast<double>(t1_plus_t2.back()));
      t1_estimates.push_back(t.near_estimate);
      t2_estimates.push_back(t.far_estimate);
    }
    // Low columns x <= half_w - x; the high ones are their pairs.
    const int low_end = x.half / 2 + 1;
    const int paired_end = (x.half + 1) / 2;  // low columns with a high pair
    for (int x0 = 0; x0 < low_end; x0 += kRunColumns) {
      const int count = std::min(kRunColumns, low_end - x0);
      const int pairs = std::min(x0 + count, paired_end) - x0;
      runs.push_back({Run(x0, count), pairs > 0 ? Run(x.half - (x0 + pairs - 1), pairs) : ColumnRun{}});
    }
    bands = (y.half / 2 + 1 + kBandRows - 1) / kBandRows;
    for (int r = 0; r <= y.half; ++r) {
      row_shared.push_back(y.HasMirror(r) && SameTerms(terms.rows[static_cast<std::size_t>(r)],
                                                       terms.rows[static_cast<std::size_t>(y.Mirror(r))]));
    }
  }

  // The unit-column index of column `column`, on either side.
  int RunOf(int column) const {
    const int left = column <= x.half ? column : x.Mirror(column);
    return std::min(left, x.half - left) / kRunColumns;
  }
  std::size_t Units() const { return runs.size() * static_cast<std::size_t>(bands); }
  // Past the last top row of a band.
  int BandEnd(int band) const { return std::min((band + 1) * kBandRows, y.half / 2 + 1); }

  // The result rows a band's units write, in ranges of consecutive rows.
  std::vector<std::array<int, 2>> BandRows(int band) const {
    std::vector<int> rows;
    for (int r = band * kBandRows; r < BandEnd(band); ++r) {
      // As Compute takes them.
      for (int top = 0; top < y.PairedRows(r); ++top) {
        const int row = top == 0 ? r : y.half - r;
        rows.push_back(row);
        if (y.HasMirror(row)) rows.push_back(y.Mirror(row));
      }
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::array<int, 2>> ranges;  // first row, count
    for (const int row : rows) {
      if (!ranges.empty() && ranges.back()[0] + ranges.back()[1] == row) {
        ++ranges.back()[1];
      } else {
        ranges.push_back({row, 1});
      }
    }
    return ranges;
  }

  const SweepTerms& terms;
  BlendAxis axis;
  const OneAxisWeights* along;  // along one axis
  Axis x;
  Axis y;
  std::vector<long double> t1_plus_t2;
  std::vector<double> t1_plus_t2_estimates;
  std::vector<double> t1_estimates;
  std::vector<double> t2_estimates;
  std::vector<RunPair> runs;
  int bands = 0;
  std::vector<bool> row_shared;  // row r's mirror has its terms

 private:
  ColumnRun Run(int x0, int count) const {
    ColumnRun run{x0, count};
    run.c_lo = std::max(x0, 2 * x.half - x.size + 1) - x0;
    const int c_hi = std::min(x0 + count - 1, x.half - 1) - x0;
    run.mirrors = std::max(0, c_hi - run.c_lo + 1);
    run.mirror_x = x.Mirror(x0 + c_hi);
    run.shared = true;
    for (int c = x0 + run.c_lo; c <= x0 + c_hi; ++c) {
      run.shared = run.shared && SameTerms(terms.columns[static_cast<std::size_t>(c)],
                                           terms.columns[static_cast<std::size_t>(x.Mirror(c))]);
    }
    return run;
  }
};

// One row's weights for a run of columns.
struct RowWeights {
  std::vector<double> w1, w2, w3, w4;
  WeightRuns From(int c) {
    const auto at = static_cast<std::size_t>(c);
    return {w1.data() + at, w2.data() + at, w3.data() + at, w4.data() + at};
  }
};

// One thread's buffers, and the unit's loops.
class UnitComputer {
 public:
  UnitComputer(const MirrorUnits& units, const PixelSurface& source, PixelSurface& result,
               InstructionSet instructions)
      : units_(units),
        source_(source),
        result_(result),
        kernels_(KernelsFor(instructions)),
        left_(Weights()),
        right_(Weights()),
        sums_(kRunColumns),
        undecided_(kRunColumns),
        pieces_(std::size_t{kRowSlots} * kColumnRanges * kRunColumns),
        out_(kRunColumns) {}

  void Compute(std::size_t run, int band) {
    const RunPair& pair = units_.runs[run];
    const int half_w = units_.x.half;
    const int half_h = units_.y.half;
    const int x0 = pair.low.x0;
    width_ = pair.low.count;
    starts_ = {x0, half_w - x0 - width_ + 1, half_w + x0, 2 * half_w - x0 - width_ + 1};
    for (int y = band * kBandRows; y < units_.BandEnd(band); ++y) {
      rows_ = {y, half_h - y, 2 * half_h - y, half_h + y};
      ReadPieces();
      for (int t = 0; t < units_.y.PairedRows(y); ++t) {
        const RowSlot top = t == 0 ? kRowY : kRowHalfMinusY;
        if (pair.low.count > 0) Rows(pair.low, kLowRanges, top);
        if (pair.pairs.count > 0) Rows(pair.pairs, kPairRanges, top);
      }
    }
  }

 private:
  // Partner rows and columns fall on the unit's rows and column ranges too,
  // so every read comes from one of these sixteen pieces.
  void ReadPieces() {
    for (std::size_t r = 0; r < kRowSlots; ++r) {
      // Rows y and half_h + y run down the picture, the other two up it.
      const bool downwards = r == kRowY || r == kMirrorOfRowHalfMinusY;
      const int ahead = rows_[r] + (downwards ? kPrefetchRows : -kPrefetchRows);
      for (std::size_t g = 0; g < kColumnRanges; ++g) {
        source_.PrefetchRow(starts_[g], ahead, width_);
        source_.ReadRow(starts_[g], rows_[r], width_, RowPiece(static_cast<RowSlot>(r), static_cast<ColumnRange>(g)));
      }
    }
  }

  TColor* RowPiece(RowSlot row, ColumnRange range) {
    return pieces_.data() + (std::size_t{row} * kColumnRanges + range) * kRunColumns;
  }

  // Columns x .. x + count - 1 of a row's piece.
  const TColor* PixelsAt(RowSlot row, ColumnRange range, int x, int count) {
    assert(x >= starts_[range] && x + count <= starts_[range] + width_);
    (void)count;
    return RowPiece(row, range) + (x - starts_[range]);
  }

  // A run's columns and their mirrors on a top row and on that row's mirror.
  void Rows(const ColumnRun& run, const RunRanges& ranges, RowSlot top) {
    const int top_row = rows_[top];
    const int rows = units_.y.HasMirror(top_row) ? 2 : 1;
    for (int i = 0; i < rows; ++i) {
      const RowSlot slot = i == 0 ? top : MirrorRow(top);
      // A mirror row whose terms are the top row's takes its weights.
      if (i == 0 || !units_.row_shared[static_cast<std::size_t>(top_row)]) {
        Decide(run.x0, run.count, rows_[slot], left_);
        if (run.mirrors > 0 && !run.shared) Decide(run.mirror_x, run.mirrors, rows_[slot], right_);
      }
      Mix(run.x0, run.count, slot, ranges.own, ranges.partners, false, left_.From(0), false);
      if (run.mirrors > 0) {
        Mix(run.mirror_x, run.mirrors, slot, ranges.mirrors, ranges.mirror_partners, true,
            run.shared ? left_.From(run.c_lo) : right_.From(0), run.shared);
      }
    }
  }

  static RowWeights Weights() {
    const auto n = static_cast<std::size_t>(kRunColumns);
    return {std::vector<double>(n), std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
  }

  // Row `row`'s weights for columns x0 .. x0 + count - 1; what the estimates
  // leave open, as TableBlender::BeginColumn does it. Along one axis the
  // other axis's weights stay 0, as they were made. Inlined: a call for each
  // row would cost the blend a thousandth more instructions.
  __attribute__((always_inline)) void Decide(int x0, int count, int row, RowWeights& into) {
    if (units_.along != nullptr) {
      DecideAlongOneAxis(x0, count, row, into);
      return;
    }
    const AxisTerms& r = units_.terms.rows[static_cast<std::size_t>(row)];
    const auto at = static_cast<std::size_t>(x0);
    const WeightRuns w = into.From(0);
    int left = kernels_.decide_across({r.near_estimate, r.far_estimate},
                                      {units_.t1_plus_t2_estimates.data() + at, units_.t1_estimates.data() + at,
                                       units_.t2_estimates.data() + at},
                                      count, w, sums_.data(), undecided_.data());
    for (int i = 0; left > 0 && i < count; ++i) {
      const std::uint8_t open = undecided_[static_cast<std::size_t>(i)];
      if (open == 0) continue;
      --left;
      const auto column = at + static_cast<std::size_t>(i);
      SettleOpenWeights(open, units_.terms.columns[column], r, units_.t1_plus_t2[column],
                        sums_[static_cast<std::size_t>(i)], w, static_cast<std::size_t>(i));
    }
  }

  // The columns' own weights along x, the row's along y; out of line, off
  // the blend's path.
  __attribute__((noinline)) void DecideAlongOneAxis(int x0, int count, int row, RowWeights& into) const {
    if (units_.axis == BlendAxis::kX) {
      for (int i = 0; i < count; ++i) {
        const PairWeights& column = units_.along->weights[static_cast<std::size_t>(x0 + i)];
        into.w1[static_cast<std::size_t>(i)] = column.near_weight;
        into.w2[static_cast<std::size_t>(i)] = column.far_weight;
      }
      return;
    }
    const PairWeights& own = units_.along->weights[static_cast<std::size_t>(row)];
    std::fill_n(into.w3.begin(), count, own.near_weight);
    std::fill_n(into.w4.begin(), count, own.far_weight);
  }

  // Columns x0 .. x0 + count - 1 of a row, in range `own`, on the far side
  // or not, their partners in range `partners`.
  void Mix(int x0, int count, RowSlot row, ColumnRange own, ColumnRange partners, bool far_side, const WeightRuns& w,
           bool reversed) {
    const TColor* p0 = PixelsAt(row, own, x0, count);
    const TColor* px =
        PixelsAt(row, partners, PartnerOf(x0, far_side, static_cast<std::int16_t>(units_.x.half)), count);
    const TColor* py = PixelsAt(PartnerRow(row), own, x0, count);
    (reversed ? kernels_.mix_reversed : kernels_.mix_colors)(w, count, p0, px, py, out_.data());
    result_.WriteRow(x0, rows_[row], count, out_.data());
  }

  const MirrorUnits& units_;
  const PixelSurface& source_;
  PixelSurface& result_;
  const SweepKernels& kernels_;
  RowWeights left_;
  RowWeights right_;
  std::vector<double> sums_;
  std::vector<std::uint8_t> undecided_;
  std::vector<TColor> pieces_;
  std::vector<TColor> out_;
  std::array<int, kRowSlots> rows_{};
  std::array<int, kColumnRanges> starts_{};  // each range's first column
  int width_ = 0;
};

// Which units finish together: a run of columns over all bands, for a sweep
// that hands on columns, or a band of rows over all runs.
enum class UnitOrder { kByRuns, kByBands };

// Units taken in order by the workers and by the calling thread while it
// waits for a group, a run or a band; a group is done when all its units are.
class MirrorWork {
 public:
  MirrorWork(const MirrorUnits& units, const PixelSurface& source, PixelSurface& result, const SweepOptions& options,
             UnitOrder order)
      : units_(units),
        source_(source),
        result_(result),
        instructions_(options.instructions),
        by_bands_(order == UnitOrder::kByBands),
        group_size_(by_bands_ ? units.runs.size() : static_cast<std::size_t>(units.bands)),
        own_(units, source, result, options.instructions),
        done_(by_bands_ ? static_cast<std::size_t>(units.bands) : units.runs.size()),
        failed_(done_.size()) {
    // Fewer workers where the system gives fewer threads: the others take their units.
    workers_.Start(UsefulThreads(options, units.Units(), source.Width(), source.Height()) - 1, [this] { Work(); });
  }

  ~MirrorWork() {
    stop_.store(true);
    workers_.JoinAll();
  }

  MirrorWork(const MirrorWork&) = delete;
  MirrorWork& operator=(const MirrorWork&) = delete;

  // The first failure any unit has met so far, if any.
  std::exception_ptr FirstFailure() {
    const std::lock_guard lock(mutex_);
    return first_failure_;
  }

  // Whether every pixel of group `group` is written, once it is known.
  bool AwaitGroup(int group) {
    const auto at = static_cast<std::size_t>(group);
    for (;;) {
      {
        const std::lock_guard lock(mutex_);
        if (done_[at] == group_size_) return !failed_[at];
      }
      if (!ComputeNext(own_)) break;
    }
    std::unique_lock lock(mutex_);
    group_done_.wait(lock, [&] { return done_[at] == group_size_; });
    return !failed_[at];
  }

 private:
  bool ComputeNext(UnitComputer& computer) {
    const std::size_t unit = next_.fetch_add(1);
    if (unit >= units_.Units()) return false;
    const std::size_t group = unit / group_size_;
    const std::size_t member = unit % group_size_;
    std::exception_ptr failure;
    try {
      if (by_bands_) {
        computer.Compute(member, static_cast<int>(group));
      } else {
        computer.Compute(group, static_cast<int>(member));
      }
    } catch (...) {
      failure = std::current_exception();  // the calling thread meets it again in sweep order
    }
    {
      const std::lock_guard lock(mutex_);
      ++done_[group];
      if (failure) failed_[group] = true;
      if (failure && !first_failure_) first_failure_ = failure;
    }
    group_done_.notify_one();  // only the calling thread waits
    return true;
  }

  void Work() {
    try {
      UnitComputer computer(units_, source_, result_, instructions_);
      while (!stop_.load(std::memory_order_relaxed) && ComputeNext(computer)) {
      }
    } catch (...) {
      // No memory for this worker's buffers: the others take its units.
    }
  }

  const MirrorUnits& units_;
  const PixelSurface& source_;
  PixelSurface& result_;
  InstructionSet instructions_;
  bool by_bands_;
  std::size_t group_size_;
  UnitComputer own_;  // the calling thread's
  ThreadGroup workers_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable group_done_;
  std::vector<std::size_t> done_;
  std::vector<bool> failed_;
  std::exception_ptr first_failure_;
};

// The progress values of the whole sweep, in order, a share at a time.
class ProgressCounter {
 public:
  ProgressCounter(const SweepHooks& hooks, std::int16_t width, BlendAxis axis)
      : hooks_(hooks), half_w_(static_cast<std::int16_t>(width / 2)), axis_(axis) {
    for (const Pass& pass : kPasses) columns_ += LastOf(pass.right, width, half_w_) - FirstOf(pass.right, half_w_) + 1;
  }

  // Hands on the values up to the share done / of of all columns.
  void GiveUpTo(long long done, long long of) {
    for (const long long due = columns_ * done / of; given_ < due; ++given_) {
      counter_ = static_cast<std::int16_t>(counter_ + 1);
      const std::int32_t progress = ProgressValue(counter_, half_w_, axis_);
      if (hooks_.progress) hooks_.progress(progress);
    }
  }
  long long Given() const { return given_; }

 private:
  const SweepHooks& hooks_;
  std::int16_t half_w_;
  BlendAxis axis_;
  long long columns_ = 0;
  long long given_ = 0;
  std::int16_t counter_ = 0;
};

// Band after band, each band's rows handed on once it is done.
void SweepByBands(const MirrorUnits& units, const PixelSurface& source, PixelSurface& result, bool over_itself,
                  const SweepHooks& hooks, const SweepOptions& options) {
  ProgressCounter progress(hooks, source.Width(), units.axis);
  std::exception_ptr failure;
  {
    MirrorWork work(units, source, result, options, UnitOrder::kByBands);
    for (int band = 0; band < units.bands && !failure; ++band) {
      if (!work.AwaitGroup(band)) {
        failure = work.FirstFailure();
        continue;
      }
      if (hooks.rows_done) {
        for (const auto& [first, count] : units.BandRows(band)) hooks.rows_done(first, count);
      }
      progress.GiveUpTo(band + 1, units.bands);
    }
  }
  if (!failure) return;
  // Over the picture itself there is nothing left to sweep again from.
  if (over_itself) std::rethrow_exception(failure);
  // The sweep in its literal order meets the failure where it always does;
  // rows already handed on get the same pixels again, and values already
  // given are not given twice.
  SweepHooks rest = hooks;
  rest.progress = [&hooks, skip = progress.Given()](std::int32_t value) mutable {
    if (skip > 0) {
      --skip;
    } else if (hooks.progress) {
      hooks.progress(value);
    }
  };
  TableBlender blender(units.terms, options.instructions, units.axis);
  SweepColumns(source, result, rest, blender);
}

// Run after run, each column's repaint once its run is done.
void SweepByRuns(const MirrorUnits& units, const PixelSurface& source, PixelSurface& result, bool over_itself,
                 const SweepHooks& hooks, const SweepOptions& options) {
  const auto half_w = static_cast<std::int16_t>(units.x.half);
  std::optional<SweepStart> rest;  // where a failed read sends the sweep on
  std::exception_ptr failure;
  {
    MirrorWork work(units, source, result, options, UnitOrder::kByRuns);
    std::int16_t counter = 0;
    for (const Pass& pass : kPasses) {
      const int last_x = LastOf(pass.right, source.Width(), half_w);
      for (int x = FirstOf(pass.right, half_w); x <= last_x && !rest; ++x) {
        counter = static_cast<std::int16_t>(counter + 1);
        const std::int32_t progress = ProgressValue(counter, half_w, units.axis);
        if (hooks.progress) hooks.progress(progress);
        if (!work.AwaitGroup(units.RunOf(x))) {
          rest = SweepStart{counter, true};
          failure = work.FirstFailure();
          break;
        }
        if (hooks.repaint) hooks.repaint();
      }
    }
  }
  if (rest) {
    if (over_itself) std::rethrow_exception(failure);
    TableBlender blender(units.terms, options.instructions, units.axis);
    SweepColumns(source, result, hooks, blender, *rest);
    return;
  }
  ReportAllRows(hooks, source.Height());
}

}  // namespace

void MirrorSweep(const SweepPlan& plan, const PixelSurface& source, PixelSurface& result, const SweepTerms& terms,
                 const SweepHooks& hooks, const SweepOptions& options) {
  const MirrorUnits units(terms, source.Width(), source.Height(), options.variant.axis);
  const bool over_itself = plan.input == SweepInput::kPictureItself;
  if (plan.method == SweepMethod::kMirrorBands) {
    SweepByBands(units, source, result, over_itself, hooks, options);
  } else {
    SweepByRuns(units, source, result, over_itself, hooks, options);
  }
}

}  // namespace tessmo
