// The row-wise sweep into results that take unordered writes, mirrored
// pixels from shared weights, against the literal sweep and the column path.
#include "tile/detail/mirror_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/failing_source.h"
#include "tests/support/sweep_recorder.h"
#include "tests/support/test_pictures.h"
#include "tile/detail/column_block_sweep.h"
#include "tile/quadrant_sweep.h"
#include "tile/packed_surface.h"
#include "tile/strip_surface.h"
#include "tile/detail/sweep_pass.h"

namespace tessmo {
namespace {

// Sweeps small pictures in several ways and compares pixels, progress values and hook timing with
// a reference that the literal sweep, or in one test the column path, has made first. Two
// observers, ColumnsShown and RowsReported, supply the hooks: while a sweep is still running they
// compare its result with the finished tile and count the pixels that differ. Results start out
// filled with kUnwritten, so a pixel that was skipped or announced too soon shows up as a
// difference. The last tests cover which inputs the row-wise sweep accepts and what a result holds
// after a hook throws. The predicate here joins the two conditions for it: a result that takes its
// writes unordered, and terms with which no pixel can fault.
bool MirrorSweepFits(const PixelSurface& source, const PixelSurface& result, const SweepTerms& terms) {
  return result.AcceptsUnorderedColumnWrites() && NoPixelCanFault(terms, source.Width(), source.Height());
}

using namespace test;

// One thread gives the sweep without sharing. Five is more than the 2x2 and 3x3 pictures have
// columns or rows, so there are also cases with more threads than lines to divide.
const auto kThreadCounts = ::testing::Values(1, 2, 5);

// The columns in sweep order with their pass's rows, so that a hook knows
// which column it is at.
struct SweepColumn {
  // Both row ends are inclusive, so loops over them run to last_y itself.
  int x, first_y, last_y;
};

// Walks the passes in kPasses order and, within a pass, its columns from left to right. The tests
// expect two entries for each column of the picture, one per vertical half: a width of 37 gives
// 74. The entry at index n belongs to progress call n + 1, which is how the hooks find their
// column.
std::vector<SweepColumn> SweepOrder(std::int16_t width, std::int16_t height) {
  // Halves round down, so 37 gives 18 and 20 gives 10. The pass bounds below depend on this same
  // rounding.
  const auto half_w = static_cast<std::int16_t>(width / 2);
  const auto half_h = static_cast<std::int16_t>(height / 2);
  std::vector<SweepColumn> columns;
  for (const Pass& pass : kPasses) {
    for (int x = FirstOf(pass.right, half_w); x <= LastOf(pass.right, width, half_w); ++x) {
      columns.push_back({x, FirstOf(pass.bottom, half_h), LastOf(pass.bottom, height, half_h)});
    }
  }
  return columns;
}

// --- Every size class: odd and even halves, one run and several, one band and several

using MirrorMatchesLiteralTest = ::testing::TestWithParam<std::tuple<PictureCase, std::int32_t, int>>;

TEST_P(MirrorMatchesLiteralTest, SamePixelsAndHooks) {
  const auto& [picture, coefficient, threads] = GetParam();
  const MemorySurface source = PictureOf(picture);
  // The source can stand in for the result because the predicate asks a result only whether it
  // takes unordered writes, and both are memory surfaces. Without this check a case could pass
  // while another path did the sweeping.
  ASSERT_TRUE(MirrorSweepFits(source, source, SweepTerms(source.Width(), source.Height(), coefficient)));
  const SweepRun literal = RecordSweep(source, coefficient, {.threads = kLiteralSweep});
  // Two runs that failed alike would also compare equal, so the reference has to be a complete
  // sweep.
  ASSERT_EQ(literal.fault, std::nullopt);
  ExpectSameRun(RecordSweep(source, coefficient, {.threads = threads}), literal);
}

// clang-format off
const PictureCase kSizeCases[] = {
    PictureCase{"Even2x2",      2,   2,   81},
    PictureCase{"Odd3x3",       3,   3,   82},
    PictureCase{"Wide9x2",      9,   2,   83},
    PictureCase{"Tall2x9",      2,   9,   84},
    PictureCase{"Odd5x7",       5,   7,   85},
    PictureCase{"Even6x4",      6,   4,   86},
    PictureCase{"Odd33x17",     33,  17,  87},
    PictureCase{"Even40x32",    40,  32,  88},
    PictureCase{"OddRuns517x71", 517, 71, 89},
    PictureCase{"EvenRuns600x130", 600, 130, 90},
    PictureCase{"Grey263x66",   263, 66,  0, Content::kGrey},
    PictureCase{"Levels258x67", 258, 67,  91, Content::kThreeLevels}};

// Twelve pictures, four coefficients and three thread counts make 144 cases.
INSTANTIATE_TEST_SUITE_P(Sizes, MirrorMatchesLiteralTest, ::testing::Combine(::testing::ValuesIn(kSizeCases),
    ::testing::Values(1, 10, 20, 99), kThreadCounts),
    CaseName("", "K", "T"));
// clang-format on

// --- The layout the tool sweeps, and each repaint after its column is written

class ColumnsShown {
 public:
  // Only references to the two surfaces are kept, so both must outlive this object. The tile must
  // already be finished, as repaints are judged against it.
  ColumnsShown(const PixelSurface& result, const MemorySurface& tile)
      : result_(result), tile_(tile), columns_(SweepOrder(tile.Width(), tile.Height())) {}

  // The hooks capture this object, so it has to stay alive and in place until the sweep returns. A
  // progress call must come before the first repaint: the counter is then 1 and selects entry 0,
  // while at 0 the index would wrap round to a huge number.
  SweepHooks Hooks() {
    SweepHooks hooks;
    hooks.progress = [this](std::int32_t) { ++counter_; };
    hooks.repaint = [this] {
      // The progress value itself is ignored and the calls are counted instead. After the third
      // call the counter is 3 and the repaint checks entry 2.
      const SweepColumn& c = columns_[static_cast<std::size_t>(counter_ - 1)];
      for (int y = c.first_y; y <= c.last_y; ++y) {
        // Differences are counted rather than asserted, so one run gives the total over all
        // repaints. Only the rows of the column's own pass are checked, since the other half may
        // still be unwritten.
        if (result_.Pixel(c.x, y) != tile_.Pixel(c.x, y)) ++unready_;
      }
      ++repaints_;
    };
    return hooks;
  }
  int Repaints() const { return repaints_; }
  int Unready() const { return unready_; }

 private:
  const PixelSurface& result_;
  const MemorySurface& tile_;
  std::vector<SweepColumn> columns_;
  // Progress calls so far, which is one more than the index of the column being shown.
  int counter_ = 0;
  int repaints_ = 0;
  int unready_ = 0;
};

using MirrorOnStripsTest = ::testing::TestWithParam<std::tuple<PictureCase, int>>;

TEST_P(MirrorOnStripsTest, EachColumnWrittenBeforeItsRepaint) {
  const auto& [picture, threads] = GetParam();
  const MemorySurface pixels = PictureOf(picture);
  MemorySurface tile(pixels.Width(), pixels.Height());
  QuadrantSweepLiteral(pixels, tile, 20);

  const StripSurface source(pixels);
  // The fill makes a pixel that is not yet written differ from the tile when its column is
  // repainted.
  StripSurface result(pixels.Width(), pixels.Height(), kUnwritten);
  ColumnsShown shown(result, tile);
  QuadrantSweep(source, result, 20, shown.Hooks(), SweepOptions{.threads = threads, .pixels_per_thread = 1});
  // A column is repainted once for its upper part and once for its lower, so a width of 161 gives
  // 322 repaints.
  EXPECT_EQ(shown.Repaints(), 2 * pixels.Width());
  EXPECT_EQ(shown.Unready(), 0) << "pixels of a column not yet written at its repaint";
  // The repaint check looks at a column only at one moment. This pass over the finished result
  // also catches a pixel that was overwritten with something else afterwards.
  for (int y = 0; y < tile.Height(); ++y) {
    for (int x = 0; x < tile.Width(); ++x) ASSERT_EQ(result.Pixel(x, y), tile.Pixel(x, y)) << x << ", " << y;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Layouts, MirrorOnStripsTest, ::testing::Combine(::testing::Values(
    PictureCase{"Odd161x37",  161, 37,  92},
    PictureCase{"Even290x66", 290, 66,  93},
    PictureCase{"Even18x4",   18,  4,   94}),
    kThreadCounts),
    CaseName("", "T"));
// clang-format on

// --- Rows handed on as they are finished, for a writer that stores them early

// Each row's reports, and whether the row held its tile when reported.
class RowsReported {
 public:
  // One report counter per row, starting at zero. As with the surfaces above, the result and the
  // tile are held by reference and must outlive the sweep.
  RowsReported(const MemorySurface& result, const MemorySurface& tile)
      : result_(result), tile_(tile), reports_(static_cast<std::size_t>(tile.Height())) {}

  // The counters and the progress list have no lock, so the hook calls must come one at a time
  // even when several threads sweep.
  SweepHooks Hooks() {
    SweepHooks hooks;
    hooks.progress = [this](std::int32_t v) { progress_.push_back(SweepEvent::Progress(v)); };
    hooks.rows_done = [this](int first, int count) {
      // These bounds protect the indexing below: with 7 rows, first 5 and count 2 is the last
      // range that fits. A failed ASSERT leaves only this hook, not the sweep or the test, so the
      // range then goes uncounted and the row totals come out wrong as well.
      ASSERT_GT(count, 0);
      ASSERT_GE(first, 0);
      ASSERT_LE(first + count, tile_.Height());
      for (int y = first; y < first + count; ++y) {
        ++reports_[static_cast<std::size_t>(y)];
        for (int x = 0; x < tile_.Width(); ++x) {
          // The row is read while the sweep may still be working on others, so it must already be
          // final when it is handed on.
          if (result_.Pixel(x, y) != tile_.Pixel(x, y)) ++unready_;
        }
      }
      ++calls_;
    };
    return hooks;
  }
  const std::vector<int>& Reports() const { return reports_; }
  int Unready() const { return unready_; }
  int Calls() const { return calls_; }
  const std::vector<SweepEvent>& Progress() const { return progress_; }

 private:
  const MemorySurface& result_;
  const MemorySurface& tile_;
  // Indexed by row. A 0 at the end means a row never handed on, and a 2 one handed on twice.
  std::vector<int> reports_;
  std::vector<SweepEvent> progress_;
  int unready_ = 0;
  int calls_ = 0;
};

// Keeps the order of the log and drops its other events, so that it can be compared with the list
// RowsReported collects, which holds progress only.
std::vector<SweepEvent> ProgressOf(const std::vector<SweepEvent>& log) {
  std::vector<SweepEvent> progress;
  for (const SweepEvent& e : log) {
    if (e.kind == SweepEvent::kProgress) progress.push_back(e);
  }
  return progress;
}

using MirrorByRowsTest = ::testing::TestWithParam<std::tuple<PictureCase, int>>;

TEST_P(MirrorByRowsTest, EveryRowOnceAndWhole) {
  const auto& [picture, threads] = GetParam();
  const MemorySurface source = PictureOf(picture);
  const SweepRun literal = RecordSweep(source, 20, {.threads = kLiteralSweep});
  MemorySurface result(source.Width(), source.Height(), kUnwritten);
  RowsReported rows(result, literal.result);
  QuadrantSweep(source, result, 20, rows.Hooks(), SweepOptions{.threads = threads, .pixels_per_thread = 1});
  EXPECT_EQ(rows.Unready(), 0) << "pixels of a row not yet written when it was handed on";
  // A vector of ones demands that rows are neither missed nor repeated, whatever the sizes of the
  // ranges they came in.
  EXPECT_EQ(rows.Reports(), std::vector<int>(static_cast<std::size_t>(source.Height()), 1));
  EXPECT_EQ(LogText(rows.Progress()), LogText(ProgressOf(literal.log)));
  EXPECT_EQ(result.Pixels(), literal.result.Pixels());
  // A picture of several bands hands on rows before the end.
  if (source.Height() / 2 / 2 + 1 > 16) {
    // The condition holds from a height of 64 up: 64 / 2 / 2 + 1 is 17. Heights 130, 132 and 135
    // reach this check, and a height of 9 gives 3 and does not.
    EXPECT_GT(rows.Calls(), 4);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, MirrorByRowsTest, ::testing::Combine(::testing::Values(
    PictureCase{"Even2x2",         2,   2,   101},
    PictureCase{"Odd3x3",          3,   3,   102},
    PictureCase{"Tall2x9",         2,   9,   103},
    PictureCase{"Odd5x7",          5,   7,   104},
    PictureCase{"OddBands33x135",  33,  135, 105},
    PictureCase{"EvenBands40x132", 40,  132, 106},
    PictureCase{"EvenRuns600x130", 600, 130, 107}),
    kThreadCounts),
    CaseName("", "T"));
// clang-format on

// A read that fails: the literal sweep's failure, every pixel it writes
// before it as it writes it, and the progress values in their order (some
// may have come before the failing column's).
TEST(MirrorByRowsReadFault, FailsAsTheLiteralSweep) {
  const MemorySurface pixels = RandomPicture(37, 140, 109);
  // The failing pixels lie at the first corner, in the last column, in the last row and inside the
  // picture, so the failure comes at different stages of the sweep.
  for (const auto& [bad_x, bad_y] : std::vector<std::array<int, 2>>{{0, 0}, {36, 3}, {5, 139}, {20, 70}, {30, 120}}) {
    for (int threads : {1, 3}) {
      const FailingSource literal_source(pixels, bad_x, bad_y);
      const SweepRun literal = RecordSweep(literal_source, 20, {.threads = kLiteralSweep, .writes = true});
      ASSERT_FALSE(literal.message.empty());
      // The same pixels without the failure give the tile that early rows are compared with and
      // the full list of progress values.
      const SweepRun whole = RecordSweep(pixels, 20, {.threads = kLiteralSweep});

      const FailingSource source(pixels, bad_x, bad_y);
      MemorySurface result(37, 140, kUnwritten);
      RowsReported rows(result, whole.result);
      std::string message;
      try {
        QuadrantSweep(source, result, 20, rows.Hooks(), SweepOptions{.threads = threads, .pixels_per_thread = 1});
      } catch (const Exception& e) {
        message = e.Message();
      }
      const std::string at = std::to_string(bad_x) + ", " + std::to_string(bad_y) + " on " + std::to_string(threads);
      EXPECT_EQ(message, literal.message) << at;
      // The failure may leave rows unreported, but a row that was handed on before it must be
      // whole.
      EXPECT_EQ(rows.Unready(), 0) << at;
      const std::vector<SweepEvent> all = ProgressOf(whole.log);
      const std::vector<SweepEvent> expected = ProgressOf(literal.log);
      // The progress values may run ahead of the literal sweep's, but may not fall short of them
      // or go beyond a complete run.
      ASSERT_GE(rows.Progress().size(), expected.size()) << at;
      ASSERT_LE(rows.Progress().size(), all.size()) << at;
      // The call is given no end for the second range, so it relies on the length check just
      // above. It makes the values seen a prefix of the complete sequence.
      EXPECT_TRUE(std::equal(rows.Progress().begin(), rows.Progress().end(), all.begin())) << at;
      // Pixels the literal sweep wrote before failing must be there with the same values. Others
      // are not checked, as threads may have written more of them.
      for (const SweepEvent& e : literal.log) {
        if (e.kind == SweepEvent::kWrite) {
          ASSERT_EQ(result.Pixel(e.x, e.y), static_cast<TColor>(e.value)) << at;
        }
      }
    }
  }
}

// --- Over the picture itself: a unit reads only the pixels it writes

using MirrorOverItselfTest = ::testing::TestWithParam<std::tuple<PictureCase, std::int32_t, int>>;

TEST_P(MirrorOverItselfTest, SameTileAsIntoAnotherPicture) {
  const auto& [picture, coefficient, threads] = GetParam();
  const MemorySurface pixels = PictureOf(picture);
  const SweepRun literal = RecordSweep(pixels, coefficient, {.threads = kLiteralSweep});
  const SweepOptions options{.threads = threads, .pixels_per_thread = 1};

  // A copy, because the sweep replaces its own source and the original pixels are needed again for
  // the packed surface.
  MemorySurface memory = pixels;
  std::vector<SweepEvent> progress;
  SweepHooks hooks;
  hooks.progress = [&](std::int32_t v) { progress.push_back(SweepEvent::Progress(v)); };
  QuadrantSweepOver(memory, coefficient, hooks, options);
  EXPECT_EQ(memory.Pixels(), literal.result.Pixels());
  EXPECT_EQ(LogText(progress), LogText(ProgressOf(literal.log)));

  // The tool's packed pixels, rows handed on as they are finished.
  PackedSurface packed(pixels);
  // The observer watches the memory surface, not the packed one: the hook below copies finished
  // rows across before the observer compares them.
  RowsReported rows(memory, literal.result);
  SweepHooks row_hooks = rows.Hooks();
  std::vector<TColor> row(static_cast<std::size_t>(pixels.Width()));
  // The capture takes a copy of the observer's hook before the assignment replaces it. Calling
  // row_hooks.rows_done from inside the body would call this lambda again without end.
  row_hooks.rows_done = [&, inner = row_hooks.rows_done](int first, int count) {
    // As a writer reads them while the sweep goes on: row by row, each pixel's bytes only.
    for (int y = first; y < first + count; ++y) {
      packed.ReadRow(0, y, pixels.Width(), row.data());
      memory.WriteRow(0, y, pixels.Width(), row.data());
    }
    // Must follow the copying, since the observer reads the rows from the memory surface.
    inner(first, count);
  };
  // The surface still holds the right tile from the first sweep, and with that the row checks
  // would pass whatever was copied. Assigning keeps the same object, so the observer's reference
  // stays valid.
  memory = MemorySurface(pixels.Width(), pixels.Height(), kUnwritten);
  QuadrantSweepOver(packed, coefficient, row_hooks, options);
  EXPECT_EQ(rows.Unready(), 0) << "a row handed on before its pixels were final";
  EXPECT_EQ(rows.Reports(), std::vector<int>(static_cast<std::size_t>(pixels.Height()), 1));
  for (int y = 0; y < pixels.Height(); ++y) {
    for (int x = 0; x < pixels.Width(); ++x) {
      // Rows were copied at the moment they were handed on, so this looks at the packed pixels
      // themselves once the sweep is over. The mask limits the expected value to its low 24 bits.
      ASSERT_EQ(packed.Pixel(x, y), literal.result.Pixel(x, y) & 0xFFFFFFu) << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MirrorOverItselfTest, ::testing::Combine(::testing::ValuesIn(kSizeCases),
    ::testing::Values(1, 20, 99), kThreadCounts),
    CaseName("", "K", "T"));

// Where the row-wise sweep cannot take it, a copy is swept: the same tile,
// the same fault.
TEST(MirrorOverItself, PicturesItCannotTakeAsACopySwept) {
  // All three are expected to fault: one picture is a single column, one a single row, and the
  // third has a coefficient too large for its size.
  for (const auto& [width, height] : std::vector<std::array<std::int16_t, 2>>{{1, 6}, {40, 1}, {36, 5}}) {
    const MemorySurface pixels = RandomPicture(width, height, 111);
    const std::int32_t coefficient = width == 36 ? 190 : 20;  // 190: the sum overflows
    const SweepRun into = RecordSweep(pixels, coefficient, {.threads = 3});
    MemorySurface over = pixels;
    std::string message;
    try {
      QuadrantSweepOver(over, coefficient, {}, SweepOptions{.threads = 3, .pixels_per_thread = 1});
    } catch (const Exception& e) {
      message = e.Message();
    }
    EXPECT_EQ(message, into.message) << width << "x" << height;
    // Without this, two sweeps that both succeeded would match with empty messages and the fault
    // would go untested.
    EXPECT_FALSE(message.empty()) << width << "x" << height;
  }
}

// --- Mirrors whose terms differ get weights of their own

// A result that takes its writes in sweep order only: the column path.
class OrderedResult final : public PixelSurface {
 public:
  // Leaves the base class's answer about unordered writes in place, which the fit cases below
  // expect to be a refusal. Reads and writes pass straight to the wrapped surface, so the caller
  // looks at that for the result and must keep it alive.
  explicit OrderedResult(MemorySurface& pixels) : pixels_(pixels) {}
  std::int16_t Width() const override { return pixels_.Width(); }
  std::int16_t Height() const override { return pixels_.Height(); }
  TColor Pixel(int x, int y) const override { return pixels_.Pixel(x, y); }
  void SetPixel(int x, int y, TColor color) override { pixels_.SetPixel(x, y, color); }

 private:
  MemorySurface& pixels_;
};

void Scale(AxisTerms& terms, long double near, long double far) {
  terms.near_term *= near;
  terms.far_term *= far;
  // The estimates are made again from the scaled terms. If they kept their old values, the double
  // shortcuts and the extended sums would work from different weights.
  terms.near_estimate = static_cast<double>(terms.near_term);
  terms.far_estimate = static_cast<double>(terms.far_term);
}

// Real tables give mirrors the same terms; these are altered on one side of
// a mirror column in a low run, one in its paired run, and a mirror row.
TEST(MirrorSweepUnshared, MirrorsOfAlteredTermsAsTheColumnPath) {
  const std::int16_t width = 601, height = 90, half_w = 300, half_h = 45;
  const MemorySurface source = RandomPicture(width, height, 95);
  SweepTerms tables(width, height, 20);
  // The mirror of column x is 2 * half_w - x, so this alters column 460 and leaves 140 as it was.
  // The two can then no longer share weights.
  Scale(tables.columns[2 * half_w - 140], 1.5L, 1.0L);   // column 140 is in the second low run
  // Alters column 350, the mirror of 250. The pair in the first run comes from 300 - 250 = 50.
  Scale(tables.columns[2 * half_w - 250], 1.0L, 0.75L);  // 250 pairs with 50, in the first
  Scale(tables.rows[2 * half_h - 10], 1.25L, 1.25L);
  // Row estimates are held a second time in arrays of their own, which decide_weights reads. Both
  // copies of row 80 have to change together.
  tables.row_near_estimates[2 * half_h - 10] = tables.rows[2 * half_h - 10].near_estimate;
  tables.row_far_estimates[2 * half_h - 10] = tables.rows[2 * half_h - 10].far_estimate;
  MemorySurface unaltered(width, height);
  QuadrantSweep(source, unaltered, 20, {}, SweepOptions{.threads = 1});

  for (int threads : {1, 3}) {
    const SweepOptions options{.threads = threads, .pixels_per_thread = 1};
    MemorySurface mirrored(width, height, kUnwritten);
    // MirrorSweep is called directly here, so its conditions are checked first instead of being
    // left to the choice QuadrantSweep makes.
    ASSERT_TRUE(MirrorSweepFits(source, mirrored, tables));
    MirrorSweep({SweepMethod::kMirrorRuns}, source, mirrored, tables, {}, options);
    MemorySurface columns(width, height, kUnwritten);
    OrderedResult ordered(columns);
    // Receives the same altered tables, so a mirror wrongly given its partner's weights shows as a
    // difference between the two results.
    ColumnBlockSweep({SweepMethod::kBlocksCallerWrites}, source, ordered, tables, {}, options);
    ASSERT_EQ(mirrored.Pixels(), columns.Pixels()) << threads << " threads";
    // Equal results prove little if the altered terms never reach a pixel, so one pixel in each
    // altered column must differ from the sweep with real tables.
    for (const int x : {2 * half_w - 140, 2 * half_w - 250}) {
      EXPECT_NE(mirrored.Pixel(x, 3), unaltered.Pixel(x, 3)) << "the alteration of column " << x << " shows";
    }
    EXPECT_NE(mirrored.Pixel(5, 2 * half_h - 10), unaltered.Pixel(5, 2 * half_h - 10)) << "the alteration shows";
  }
}

// --- Where it does not go: sweeps that can fault, results that want order

struct FitCase {
  const char* name;
  std::int16_t width, height;
  std::int32_t coefficient;
  // Wraps the result in OrderedResult, so that the terms are fine and only the kind of result
  // stands in the way.
  bool ordered_result;
  bool fits;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

using MirrorFitsTest = ::testing::TestWithParam<FitCase>;

TEST_P(MirrorFitsTest, OnlyWhereNoPixelCanFault) {
  const FitCase& c = GetParam();
  MemorySurface pixels(c.width, c.height);
  OrderedResult ordered(pixels);
  // The cast gives both branches a common type, and the reference then binds to the chosen surface
  // without copying it.
  const PixelSurface& result = c.ordered_result ? static_cast<const PixelSurface&>(ordered) : pixels;
  EXPECT_EQ(MirrorSweepFits(pixels, result, SweepTerms(c.width, c.height, c.coefficient)), c.fits);
  // Where it fits, and only there, a writer may be given rows before the end.
  const MemorySurface source(c.width, c.height);
  // Compared with the same expected value as the predicate, so the two answers must agree in both
  // directions.
  EXPECT_EQ(SweepFinishesRowsEarly(source, result, c.coefficient), c.fits);
}

TEST(SweepFinishesRowsEarly, NotWhereTheSweepReadsInTheLiteralOrder) {
  MemorySurface pixels = RandomPicture(36, 20, 110);
  const MemorySurface source = pixels;
  EXPECT_TRUE(SweepFinishesRowsEarly(source, pixels, 20));
  EXPECT_TRUE(SweepFinishesRowsEarly(pixels, pixels, 20)) << "over itself, as QuadrantSweepOver takes it";
  // The same surfaces and coefficient were accepted above, so the option alone turns the answer.
  EXPECT_FALSE(SweepFinishesRowsEarly(source, pixels, 20, SweepOptions{.reads_in_sweep_order = true}));
  EXPECT_FALSE(SweepFinishesRowsEarly(FailingSource(source, 0, 0), pixels, 20)) << "the first read fails";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, MirrorFitsTest, ::testing::Values(
    FitCase{"Coefficient1",       36, 5,  1,    false, true},
    FitCase{"Coefficient189",     36, 5,  189,  false, true},
    FitCase{"SumOverflowsAt190",  36, 5,  190,  false, false},
    FitCase{"PowerVanishesAt193", 6,  35, 193,  false, false},
    FitCase{"PowerOverflowsAtM192", 35, 6, -192, false, false},
    FitCase{"OneWide",            1,  6,  20,   false, false},
    FitCase{"OneHigh",            40, 1,  20,   false, false},
    FitCase{"OrderedResult",      36, 5,  20,   true,  false}),
    CaseName());
// clang-format on

// --- A hook that throws: the hooks before it as the literal sweep makes
// them, every column before it written, nothing but tile values past it

TEST(MirrorSweepHookFault, StopsAtTheColumnWhoseProgressThrows) {
  const MemorySurface source = RandomPicture(37, 20, 96);
  MemorySurface tile(37, 20);
  QuadrantSweepLiteral(source, tile, 20);
  const std::vector<SweepColumn> order = SweepOrder(37, 20);
  // Counted from one: 1 throws before any column is complete, and 74 at the last of the 2 * 37
  // columns.
  for (int fault_at : {1, 17, 20, 74}) {
    for (int threads : {1, 4}) {
      const SweepRun literal = RecordSweep(source, 20, {.threads = kLiteralSweep, .progress_fault_at = fault_at});
      const SweepRun run = RecordSweep(source, 20, {.threads = threads, .progress_fault_at = fault_at});
      // The text belongs to the hook's own exception, so a different failure inside the sweep does
      // not pass for it.
      ASSERT_EQ(run.message, "the gauge broke");
      ASSERT_EQ(LogText(run.log), LogText(literal.log)) << "fault at " << fault_at << ", " << threads << " threads";
      MemorySurface before(37, 20, kUnwritten);
      // Marks the columns that must be written by then. A fault at 17 covers entries 0 to 15,
      // which is sixteen columns, and a fault at 1 covers none.
      for (int c = 0; c + 1 < fault_at; ++c) {
        const SweepColumn& column = order[static_cast<std::size_t>(c)];
        for (int y = column.first_y; y <= column.last_y; ++y) before.SetPixel(column.x, y, tile.Pixel(column.x, y));
      }
      for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 37; ++x) {
          const TColor got = run.result.Pixel(x, y);
          if (before.Pixel(x, y) != kUnwritten) {
            ASSERT_EQ(got, tile.Pixel(x, y)) << x << ", " << y << " before the fault at " << fault_at;
          } else {
            // Threads may have worked past the failing column, so a pixel there may be untouched
            // or final, but nothing in between.
            ASSERT_TRUE(got == kUnwritten || got == tile.Pixel(x, y)) << x << ", " << y;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessmo
