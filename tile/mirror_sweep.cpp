#include "tile/mirror_sweep.h"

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

#include "tile/blend_terms.h"
#include "tile/store_decision.h"
#include "tile/sweep_loop.h"
#include "tile/sweep_pass.h"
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
// Terms summing to this or less cannot make S overflow when stored: three
// extended roundings and the store's own stay far below 2^127.
constexpr long double kSafeSum = 0x1.ep126L;

// A side's coordinates: the near side 0 .. half, its mirror 2 * half - c on
// the far side where that lies inside.
struct Axis {
  int size;
  int half;
  int Mirror(int c) const { return 2 * half - c; }
  bool HasMirror(int c) const { return Mirror(c) > half && Mirror(c) < size; }
};

bool SameTerms(const AxisTerms& a, const AxisTerms& b) {
  // Terms are positive and finite, so equal values have equal bits.
  return !a.faulty && !b.faulty && a.near_term == b.near_term && a.far_term == b.far_term;
}

bool Sound(const std::vector<AxisTerms>& table, int size, long double& largest) {
  largest = 0.0L;
  for (int c = 0; c < size; ++c) {
    const AxisTerms& t = table[static_cast<std::size_t>(c)];
    if (t.faulty) return false;
    largest = std::max(largest, t.near_term + t.far_term);
  }
  return true;
}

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

// What every unit reads: the columns' estimates in runs, and which mirrors
// share their terms.
struct MirrorPlan {
  MirrorPlan(const SweepTables& tables, std::int16_t width, std::int16_t height)
      : tables(tables), x{width, width / 2}, y{height, height / 2} {
    for (int c = 0; c < width; ++c) {
      const AxisTerms& t = tables.columns[static_cast<std::size_t>(c)];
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
      row_shared.push_back(y.HasMirror(r) && SameTerms(tables.rows[static_cast<std::size_t>(r)],
                                                       tables.rows[static_cast<std::size_t>(y.Mirror(r))]));
    }
  }

  // The unit-column index of column `column`, on either side.
  int RunOf(int column) const {
    const int left = column <= x.half ? column : x.Mirror(column);
    return std::min(left, x.half - left) / kRunColumns;
  }
  std::size_t Units() const { return runs.size() * static_cast<std::size_t>(bands); }

  // The result rows a band's units write, in ranges of consecutive rows.
  std::vector<std::array<int, 2>> BandRows(int band) const {
    std::vector<int> rows;
    const int y_end = std::min((band + 1) * kBandRows, y.half / 2 + 1);
    for (int r = band * kBandRows; r < y_end; ++r) {
      // As Compute takes them: row r, and half_h - r unless that is r itself.
      for (int top = 0; top < (2 * r < y.half ? 2 : 1); ++top) {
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

  const SweepTables& tables;
  Axis x;
  Axis y;
  std::vector<long double> t1_plus_t2;
  std::vector<double> t1_plus_t2_estimates;
  std::vector<double> t1_estimates;
  std::vector<double> t2_estimates;
  std::vector<std::array<ColumnRun, 2>> runs;  // a low run and its pairs (count 0 if none)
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
      run.shared = run.shared && SameTerms(tables.columns[static_cast<std::size_t>(c)],
                                           tables.columns[static_cast<std::size_t>(x.Mirror(c))]);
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
  UnitComputer(const MirrorPlan& plan, const PixelSurface& source, PixelSurface& result, InstructionSet instructions)
      : plan_(plan),
        source_(source),
        result_(result),
        kernels_(KernelsFor(instructions)),
        left_(Weights()),
        right_(Weights()),
        sums_(kRunColumns),
        undecided_(kRunColumns),
        pieces_(16 * static_cast<std::size_t>(kRunColumns)),
        out_(kRunColumns) {}

  void Compute(std::size_t run, int band) {
    const auto& runs = plan_.runs[run];
    const int half_w = plan_.x.half;
    const int half_h = plan_.y.half;
    const ColumnRun& low = runs[0];
    width_ = low.count;
    starts_ = {low.x0, half_w - low.x0 - width_ + 1, half_w + low.x0, 2 * half_w - low.x0 - width_ + 1};
    const int y_end = std::min((band + 1) * kBandRows, half_h / 2 + 1);
    for (int y = band * kBandRows; y < y_end; ++y) {
      rows_ = {y, half_h - y, 2 * half_h - y, half_h + y};
      ReadPieces();
      for (int top = 0; top < (2 * y < half_h ? 2 : 1); ++top) {
        for (int which = 0; which < 2; ++which) {
          if (runs[static_cast<std::size_t>(which)].count > 0) Rows(runs[static_cast<std::size_t>(which)], which, top);
        }
      }
    }
  }

 private:
  // The unit's pixels lie in four rows, y and half_h - y with their mirrors
  // half_h + y and 2 * half_h - y, and four column ranges: the low run, its
  // pairs' range half_w - x, and the two mirrors of those, each width_ wide.
  // Partner rows and columns fall on these too, so every read comes from
  // one of these sixteen pieces.
  void ReadPieces() {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      // Rows y and half_h + y run down the picture, the other two up it.
      const int ahead = rows_[r] + (r == 0 || r == 3 ? kPrefetchRows : -kPrefetchRows);
      for (std::size_t g = 0; g < starts_.size(); ++g) {
        source_.PrefetchRow(starts_[g], ahead, width_);
        source_.ReadRow(starts_[g], rows_[r], width_, Piece(r, g));
      }
    }
  }

  TColor* Piece(std::size_t r, std::size_t g) {
    return pieces_.data() + (r * starts_.size() + g) * static_cast<std::size_t>(kRunColumns);
  }

  // Columns x .. x + count - 1 of piece (r, g).
  const TColor* At(std::size_t r, std::size_t g, int x, int count) {
    assert(x >= starts_[g] && x + count <= starts_[g] + width_);
    (void)count;
    return Piece(r, g) + (x - starts_[g]);
  }

  // Run `which` (0: the low run in range 0, 1: its pairs in range 1) on top
  // row `top` (0 or 1 of rows_) and on that row's mirror (2 + top), with
  // the run's mirrors in range 3 - which.
  void Rows(const ColumnRun& run, int which, int top) {
    const int top_row = rows_[static_cast<std::size_t>(top)];
    const bool mirror_row = plan_.y.HasMirror(top_row);
    for (int half = 0; half < (mirror_row ? 2 : 1); ++half) {
      const int r = half == 0 ? top : 2 + top;
      const int row = rows_[static_cast<std::size_t>(r)];
      if (half == 0 || !plan_.row_shared[static_cast<std::size_t>(top_row)]) {
        Decide(run.x0, run.count, row, left_);
        if (run.mirrors > 0 && !run.shared) Decide(run.mirror_x, run.mirrors, row, right_);
      }
      Mix(run.x0, run.count, r, which, which + 2, false, left_.From(0), false);
      if (run.mirrors > 0) {
        Mix(run.mirror_x, run.mirrors, r, 3 - which, 1 - which, true,
            run.shared ? left_.From(run.c_lo) : right_.From(0), run.shared);
      }
    }
  }

  static RowWeights Weights() {
    const auto n = static_cast<std::size_t>(kRunColumns);
    return {std::vector<double>(n), std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
  }

  // Row `row`'s weights for columns x0 .. x0 + count - 1; what the estimates
  // leave open, as TableBlender::BeginColumn does it.
  void Decide(int x0, int count, int row, RowWeights& into) {
    const AxisTerms& r = plan_.tables.rows[static_cast<std::size_t>(row)];
    const auto at = static_cast<std::size_t>(x0);
    const WeightRuns w = into.From(0);
    int left = kernels_.decide_across({r.near_estimate, r.far_estimate},
                                      {plan_.t1_plus_t2_estimates.data() + at, plan_.t1_estimates.data() + at,
                                       plan_.t2_estimates.data() + at},
                                      count, w, sums_.data(), undecided_.data());
    for (int i = 0; left > 0 && i < count; ++i) {
      const std::uint8_t open = undecided_[static_cast<std::size_t>(i)];
      if (open == 0) continue;
      --left;
      const auto column = at + static_cast<std::size_t>(i);
      SettleOpenWeights(open, plan_.tables.columns[column], r, plan_.t1_plus_t2[column],
                        sums_[static_cast<std::size_t>(i)], w, static_cast<std::size_t>(i));
    }
  }

  // Columns x0 .. x0 + count - 1 of row r, in range `own`, their partners in
  // range `partners`; the partner row is 3 - r.
  void Mix(int x0, int count, int r, int own, int partners, bool right, const WeightRuns& w, bool reversed) {
    const auto at = static_cast<std::size_t>(r);
    const auto g = static_cast<std::size_t>(own);
    const TColor* p0 = At(at, g, x0, count);
    const TColor* px =
        At(at, static_cast<std::size_t>(partners), PartnerOf(x0, right, static_cast<std::int16_t>(plan_.x.half)), count);
    const TColor* py = At(3 - at, g, x0, count);
    (reversed ? kernels_.mix_reversed : kernels_.mix_colors)(w, count, p0, px, py, out_.data());
    result_.WriteRow(x0, rows_[at], count, out_.data());
  }

  const MirrorPlan& plan_;
  const PixelSurface& source_;
  PixelSurface& result_;
  const SweepKernels& kernels_;
  RowWeights left_;
  RowWeights right_;
  std::vector<double> sums_;
  std::vector<std::uint8_t> undecided_;
  std::vector<TColor> pieces_;
  std::vector<TColor> out_;
  std::array<int, 4> rows_{};
  std::array<int, 4> starts_{};
  int width_ = 0;
};

// Which units finish together: a run of columns over all bands, for a sweep
// that hands on columns, or a band of rows over all runs.
enum class UnitOrder { kByRuns, kByBands };

// Units taken in order by the workers and by the calling thread while it
// waits for a group, a run or a band; a group is done when all its units are.
class MirrorWork {
 public:
  MirrorWork(const MirrorPlan& plan, const PixelSurface& source, PixelSurface& result, const SweepOptions& options,
             UnitOrder order)
      : plan_(plan),
        source_(source),
        result_(result),
        instructions_(options.instructions),
        by_bands_(order == UnitOrder::kByBands),
        group_size_(by_bands_ ? plan.runs.size() : static_cast<std::size_t>(plan.bands)),
        own_(plan, source, result, options.instructions),
        done_(by_bands_ ? static_cast<std::size_t>(plan.bands) : plan.runs.size()),
        failed_(done_.size()) {
    // Fewer workers where the system gives fewer threads: the others take their units.
    workers_.Start(UsefulThreads(options, plan.Units(), source.Width(), source.Height()) - 1, [this] { Work(); });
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
    if (unit >= plan_.Units()) return false;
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
      UnitComputer computer(plan_, source_, result_, instructions_);
      while (!stop_.load(std::memory_order_relaxed) && ComputeNext(computer)) {
      }
    } catch (...) {
      // No memory for this worker's buffers: the others take its units.
    }
  }

  const MirrorPlan& plan_;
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

}  // namespace

bool MirrorSweepFits(const PixelSurface& source, const PixelSurface& result, const SweepTables& tables) {
  long double column_sum = 0.0L;
  long double row_sum = 0.0L;
  return result.AcceptsUnorderedColumnWrites() && source.Width() >= 2 && source.Height() >= 2 &&
         Sound(tables.columns, source.Width(), column_sum) && Sound(tables.rows, source.Height(), row_sum) &&
         column_sum + row_sum <= kSafeSum;
}

namespace {

// The progress values of the whole sweep, in order, a share at a time.
class ProgressCounter {
 public:
  ProgressCounter(const SweepHooks& hooks, std::int16_t width)
      : hooks_(hooks), half_w_(static_cast<std::int16_t>(width / 2)) {
    for (const Pass& pass : kPasses) columns_ += LastOf(pass.right, width, half_w_) - FirstOf(pass.right, half_w_) + 1;
  }

  // Hands on the values up to the share done / of of all columns.
  void GiveUpTo(long long done, long long of) {
    for (const long long due = columns_ * done / of; given_ < due; ++given_) {
      counter_ = static_cast<std::int16_t>(counter_ + 1);
      const std::int32_t progress = ProgressValue(counter_, half_w_);
      if (hooks_.progress) hooks_.progress(progress);
    }
  }
  long long Given() const { return given_; }

 private:
  const SweepHooks& hooks_;
  std::int16_t half_w_;
  long long columns_ = 0;
  long long given_ = 0;
  std::int16_t counter_ = 0;
};

// Band after band, each band's rows handed on once it is done.
void SweepByBands(const MirrorPlan& plan, const PixelSurface& source, PixelSurface& result, const SweepHooks& hooks,
                  const SweepOptions& options) {
  ProgressCounter progress(hooks, source.Width());
  std::exception_ptr failure;
  {
    MirrorWork work(plan, source, result, options, UnitOrder::kByBands);
    for (int band = 0; band < plan.bands && !failure; ++band) {
      if (!work.AwaitGroup(band)) {
        failure = work.FirstFailure();
        continue;
      }
      if (hooks.rows_done) {
        for (const auto& [first, count] : plan.BandRows(band)) hooks.rows_done(first, count);
      }
      progress.GiveUpTo(band + 1, plan.bands);
    }
  }
  if (!failure) return;
  // Over the picture itself there is nothing left to sweep again from.
  if (&source == &result) std::rethrow_exception(failure);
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
  TableBlender blender(plan.tables, options.instructions);
  SweepColumns(source, result, rest, blender);
}

}  // namespace

void MirrorSweep(const PixelSurface& source, PixelSurface& result, const SweepTables& tables, const SweepHooks& hooks,
                 const SweepOptions& options) {
  const MirrorPlan plan(tables, source.Width(), source.Height());
  // A sweep over its own picture reads each pixel only in the unit that
  // writes it; column order would add nothing to it.
  if ((hooks.rows_done || &source == &result) && !hooks.repaint) {
    return SweepByBands(plan, source, result, hooks, options);
  }
  const auto half_w = static_cast<std::int16_t>(plan.x.half);
  std::optional<SweepStart> rest;  // where a failed read sends the sweep on
  std::exception_ptr failure;
  {
    MirrorWork work(plan, source, result, options, UnitOrder::kByRuns);
    std::int16_t counter = 0;
    for (const Pass& pass : kPasses) {
      const int last_x = LastOf(pass.right, source.Width(), half_w);
      for (int x = FirstOf(pass.right, half_w); x <= last_x && !rest; ++x) {
        counter = static_cast<std::int16_t>(counter + 1);
        const std::int32_t progress = ProgressValue(counter, half_w);
        if (hooks.progress) hooks.progress(progress);
        if (!work.AwaitGroup(plan.RunOf(x))) {
          rest = SweepStart{counter, true};
          failure = work.FirstFailure();
          break;
        }
        if (hooks.repaint) hooks.repaint();
      }
    }
  }
  if (rest) {
    if (&source == &result) std::rethrow_exception(failure);
    TableBlender blender(tables, options.instructions);
    SweepColumns(source, result, hooks, blender, *rest);
    return;
  }
  ReportAllRows(hooks, source.Height());
}

}  // namespace tessmo
