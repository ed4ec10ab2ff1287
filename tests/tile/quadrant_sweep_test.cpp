/*
 * Runs the literal sweep and the fast one through the same cases and holds both to expected values
 * written out by hand: pixel levels, the order of reads, writes and hook calls, progress values,
 * and the fault that ends a run. Nearly all tests go through the local RecordSweep, which returns
 * the result surface, the event log and any fault together. Each suite is combined with kBothPaths
 * or takes the path as its parameter, so a change to one sweep that the other lacks fails under
 * that path's name. The tests share no mutable state and can run in any order.
 */
#include "tile/quadrant_sweep.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/sweep_recorder.h"
#include "tests/support/test_pictures.h"

namespace tessmo {
namespace {

using namespace test;

// kLiteral stands for QuadrantSweepLiteral and kFast for QuadrantSweep, as
// WorkedPixelOfAn8x8Picture calls them directly.
enum class SweepPath { kLiteral, kFast };

// Lets a failing parameter be printed as a word instead of a bare enum value.
std::ostream& operator<<(std::ostream& os, SweepPath path) { return os << (path == SweepPath::kFast ? "Fast" : "Literal"); }

// One path on one thread, every read, write and hook call recorded.
SweepRun RecordSweep(SweepPath path, const MemorySurface& source, std::int32_t coefficient,
                     const BlendVariant& variant = {}) {
  // Qualified with test:: so that the call names the recorder's function and not this overload of
  // the same name. Setup::kLoggedReads puts the source reads into the log, which the step by step
  // and fault tests compare.
  return test::RecordSweep(source, coefficient,
                           {.setup = Setup::kLoggedReads, .literal = path == SweepPath::kLiteral, .variant = variant});
}

// Shared by the suites so that one table of expected values serves both paths; no expectation is
// worked out from the other path's output.
const auto kBothPaths = ::testing::Values(SweepPath::kLiteral, SweepPath::kFast);

// Keeps the progress values in call order and drops reads, writes and repaints, so a sequence can
// be compared without regard to the picture's height.
std::vector<std::int32_t> ProgressValues(const std::vector<SweepEvent>& log) {
  std::vector<std::int32_t> values;
  for (const SweepEvent& e : log) {
    if (e.kind == SweepEvent::kProgress) values.push_back(static_cast<std::int32_t>(e.value));
  }
  return values;
}

// --- A uniform grey 4 x 4 picture, row by row

struct GreyCase {
  const char* name;
  std::int32_t coefficient;
  // Indexed [y][x], so each inner list reads as one row of the picture from left to right.
  std::array<std::array<int, 4>, 4> rows;
};

// GoogleTest finds PrintTo by argument type; without it a failure would show the case as raw
// bytes.
void PrintTo(const GreyCase& c, std::ostream* os) { *os << c.name; }

using GreyPictureTest = ::testing::TestWithParam<std::tuple<SweepPath, GreyCase>>;

// A uniform grey does not come out flat: level 128 becomes 128 or 129 at coefficient 10, and 127
// or 128 at 20. The tables therefore pin the rounding as well as the blend, and a reordering of
// the arithmetic that moves a single level shows up here.
TEST_P(GreyPictureTest, GivesTheseLevels) {
  const auto& [path, c] = GetParam();
  const SweepRun run = RecordSweep(path, MemorySurface(4, 4, Grey(128)), c.coefficient);
  ASSERT_EQ(run.fault, std::nullopt);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(run.result.Pixel(x, y), Grey(c.rows[y][x])) << "at (" << x << ", " << y << ")";
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Grey4x4, GreyPictureTest, ::testing::Combine(kBothPaths, ::testing::Values(
    GreyCase{"Coefficient10", 10, {{{128, 128, 128, 128}, {128, 128, 129, 128}, {128, 129, 129, 129}, {128, 128, 129, 128}}}},
    GreyCase{"Coefficient20", 20, {{{127, 127, 128, 127}, {127, 128, 128, 128}, {128, 128, 128, 128}, {127, 128, 128, 128}}}})),
    CaseName());
// clang-format on

// --- The worked pixel inside an 8 x 8 picture, its partners placed by hand

using SweepPathTest = ::testing::TestWithParam<SweepPath>;

// Half of 8 is 4, so pixel (1, 2) blends with (1 + 4, 2) and (1, 2 + 4). Those three are set by
// hand and the rest is random, so a sweep that picks a wrong partner is very likely to miss the
// expected colour.
TEST_P(SweepPathTest, WorkedPixelOfAn8x8Picture) {
  MemorySurface source = RandomPicture(8, 8, 8);
  source.SetPixel(1, 2, MakeColor(32, 64, 128));
  source.SetPixel(5, 2, MakeColor(192, 160, 128));
  source.SetPixel(1, 6, MakeColor(255, 0, 0));
  MemorySurface result(8, 8);
  // No hooks: they are optional.
  if (GetParam() == SweepPath::kFast) {
    QuadrantSweep(source, result, 20);
  } else {
    QuadrantSweepLiteral(source, result, 20);
  }
  EXPECT_EQ(result.Pixel(1, 2), 0x00A5716Cu);
}

// 2 x 2: pass 1 holds every pixel; pass 3 has two columns without rows, which
// still count, report progress and repaint. The partners of the centre
// column (1) and row (1) lie at column and row 2, outside, which blend-wrap
// reads from column and row 0.
struct TwoByTwoCase {
  const char* name;
  bool wrap;
};

void PrintTo(const TwoByTwoCase& c, std::ostream* os) { *os << c.name; }

using TwoByTwoTest = ::testing::TestWithParam<std::tuple<SweepPath, TwoByTwoCase>>;

// Pins the exact order within a column: progress, then for each row the pixel, its partner across,
// its partner below and the write, then the repaint.
TEST_P(TwoByTwoTest, StepByStep) {
  const auto& [path, c] = GetParam();
  const bool wrap = c.wrap;
  MemorySurface source(2, 2);
  source.SetPixel(0, 0, 0x010203);
  source.SetPixel(1, 0, 0x040506);
  source.SetPixel(0, 1, 0x070809);
  source.SetPixel(1, 1, 0x0A0B0C);
  const SweepRun run = RecordSweep(path, source, 20, {.wrap = wrap});
  ASSERT_EQ(run.fault, std::nullopt);

  std::vector<SweepEvent> expected;
  auto read = [&](int x, int y) {
    // Column or row 2 becomes 0 under wrap. Without wrap the coordinates stay outside, and the
    // lookup in the next statement supplies the outside colour.
    if (wrap) x %= 2, y %= 2;
    expected.push_back(SweepEvent::Read(x, y, source.Pixel(x, y)));
  };
  // The value comes from the run's own result, so this test checks where and when writes happen,
  // not which levels they carry. The grey and worked pixel tests cover the levels.
  auto write = [&](int x, int y) { expected.push_back(SweepEvent::Write(x, y, run.result.Pixel(x, y))); };
  expected.push_back(SweepEvent::Progress(25));
  read(0, 0), read(1, 0), read(0, 1), write(0, 0);
  read(0, 1), read(1, 1), read(0, 2), write(0, 1);
  expected.push_back(SweepEvent::Repaint());
  expected.push_back(SweepEvent::Progress(50));
  read(1, 0), read(2, 0), read(1, 1), write(1, 0);
  read(1, 1), read(2, 1), read(1, 2), write(1, 1);
  expected.push_back(SweepEvent::Repaint());
  // The two columns of pass 3: no reads or writes may stand between their progress and repaint.
  for (std::int32_t v : {75, 100}) {
    expected.push_back(SweepEvent::Progress(v));
    expected.push_back(SweepEvent::Repaint());
  }
  EXPECT_EQ(LogText(run.log), LogText(expected));
}

INSTANTIATE_TEST_SUITE_P(Paths, TwoByTwoTest,
                         ::testing::Combine(kBothPaths, ::testing::Values(TwoByTwoCase{"Blend", false},
                                                                          TwoByTwoCase{"BlendWrap", true})),
                         CaseName());

// Even sizes read white outside for the centre column and row; on black it
// shows through by an amount set by the coefficient.
TEST_P(SweepPathTest, CentreColumnOfEvenWidthBlendsInWhite) {
  struct Band {
    std::int32_t coefficient, low, high;
  };
  // clang-format off
  const Band bands[] = {
      {1,  49, 53},
      {10, 1,  2},
      {20, 0,  0},
  };
  // clang-format on
  for (const Band& band : bands) {
    // Names the coefficient in any failure below, since the three bands share the same assertions.
    SCOPED_TRACE(band.coefficient);
    const SweepRun run = RecordSweep(GetParam(), MemorySurface(10, 10, 0), band.coefficient);
    ASSERT_EQ(run.fault, std::nullopt);
    for (int y = 0; y < 10; ++y) {
      if (y == 5) continue;  // the centre row gets white from below as well
      const TColor c = run.result.Pixel(5, y);
      // Equal only when the three channels agree, which lets the band checks below look at red
      // alone.
      EXPECT_EQ(c, Grey(RedOf(c))) << "row " << y;
      EXPECT_GE(RedOf(c), band.low) << "row " << y;
      EXPECT_LE(RedOf(c), band.high) << "row " << y;
      // Column 4 pairs with column 9, which is black, so nothing but black enters the blend and
      // the level must be exactly 0.
      EXPECT_EQ(run.result.Pixel(4, y), 0u) << "column 4 has its partners inside, row " << y;
    }
  }
  // Pixel (5, 5) has both partners outside, at (10, 5) and (5, 10). With white from two sides it
  // reaches 98, about twice the 49 to 53 that one side gives at coefficient 1.
  EXPECT_EQ(RecordSweep(GetParam(), MemorySurface(10, 10, 0), 1).result.Pixel(5, 5), Grey(98));
}

INSTANTIATE_TEST_SUITE_P(Paths, SweepPathTest, kBothPaths, CaseName());

// --- Progress values and the repaint after every column

struct ProgressCase {
  const char* name;
  std::int16_t width;
  std::vector<std::int32_t> tail;  // the last values; the whole sequence where it is this long
};

void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

using ProgressTest = ::testing::TestWithParam<std::tuple<SweepPath, ProgressCase>>;

// The step is 25 / HalfW and the fraction is cut off for each value. At width 5 HalfW is 2 and the
// step 12.5, giving 12, 25, 37, 50. At width 103 HalfW is 51, and the last of 206 values is 206 *
// 25 / 51 = 100.98, handed on as 100.
TEST_P(ProgressTest, HandsTheseValuesOnePerColumnEachFollowedByARepaint) {
  const auto& [path, c] = GetParam();
  const SweepRun run = RecordSweep(path, RandomPicture(c.width, 3, 1), 10);
  ASSERT_EQ(run.fault, std::nullopt);
  const std::vector<std::int32_t> values = ProgressValues(run.log);
  // Every column is visited twice, once for each half of the height. This has to be an ASSERT: the
  // next check steps back from the end by the tail's length, which must not exceed the number of
  // values.
  ASSERT_EQ(values.size(), 2u * static_cast<std::size_t>(c.width));
  EXPECT_EQ(std::vector<std::int32_t>(values.end() - static_cast<std::ptrdiff_t>(c.tail.size()), values.end()),
            c.tail);

  // progress, the column's pixels, repaint; again for every column.
  bool in_column = false;
  for (const SweepEvent& e : run.log) {
    if (e.kind == SweepEvent::kProgress) {
      ASSERT_FALSE(in_column) << "progress before the previous column's repaint";
      in_column = true;
    } else {
      // Catches a read, write or second repaint that falls between one column's repaint and the
      // next progress call.
      ASSERT_TRUE(in_column) << e << " outside a column";
      if (e.kind == SweepEvent::kRepaint) in_column = false;
    }
  }
  // The loop cannot notice a missing repaint after the last column, as no further progress call
  // follows it.
  EXPECT_FALSE(in_column);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Widths, ProgressTest, ::testing::Combine(kBothPaths, ::testing::Values(
    ProgressCase{"Width2",  2,  {25, 50, 75, 100}},
    ProgressCase{"Width5",  5,  {12, 25, 37, 50, 62, 75, 87, 100, 112, 125}},
    ProgressCase{"Width6",  6,  {8, 16, 25, 33, 41, 50, 58, 66, 75, 83, 91, 100}},
    ProgressCase{"Width21", 21, {2, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 30, 32, 35, 37, 40, 42, 45, 47, 50,
                                 52, 55, 57, 60, 62, 65, 67, 70, 72, 75, 77, 80, 82, 85, 87, 90, 92, 95, 97, 100,
                                 102, 104}})),
    CaseName());

// Past 100 only while 25 / HalfW reaches a whole level.
INSTANTIATE_TEST_SUITE_P(OddWidthEnds, ProgressTest, ::testing::Combine(kBothPaths, ::testing::Values(
    ProgressCase{"Width51",  51,  {100, 101, 102}},
    ProgressCase{"Width53",  53,  {100, 100, 101}},
    ProgressCase{"Width103", 103, {100, 100, 100}})),
    CaseName());
// clang-format on

// --- Pictures too narrow or too low to have a centre to divide by

struct DegenerateCase {
  const char* name;
  std::int16_t width, height;
  MathFault fault;
  // Compared with the whole log, so an extra read or a write before the fault fails the test too.
  std::vector<SweepEvent> before;  // everything observable before the fault
};

void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

using DegenerateTest = ::testing::TestWithParam<std::tuple<SweepPath, DegenerateCase>>;

// With a width of 0 or 1 HalfW is 0 and the fault comes before the first progress call, leaving
// the log empty. With enough width but a height of 0 or 1, it comes only after the first pixel's
// three reads.
TEST_P(DegenerateTest, FaultsAfterExactlyThese) {
  const auto& [path, c] = GetParam();
  const SweepRun run = RecordSweep(path, MemorySurface(c.width, c.height, 0x123456), 20);
  EXPECT_EQ(run.fault, c.fault);
  EXPECT_EQ(LogText(run.log), LogText(c.before));
}

// Must equal the fill colour used in FaultsAfterExactlyThese, because the expected reads below
// carry the colour as well as the position.
constexpr TColor kFill = 0x123456;
using E = SweepEvent;

// clang-format off
INSTANTIATE_TEST_SUITE_P(OneWide, DegenerateTest, ::testing::Combine(kBothPaths, ::testing::Values(
    DegenerateCase{"OneByOne",  1, 1, MathFault::kZeroDivide, {}},
    DegenerateCase{"OneByFour", 1, 4, MathFault::kZeroDivide, {}},
    DegenerateCase{"Empty",     0, 0, MathFault::kZeroDivide, {}})),
    CaseName());

// At 5 x 1 HalfW is 2 and the half height 0, so the reads are (0, 0), (0 + 2, 0) and (0, 0 + 0),
// the pixel being its own partner below. At 3 x 0 row 0 is still visited, and as it lies outside
// the picture all three reads give kOutsideColor.
INSTANTIATE_TEST_SUITE_P(OneHigh, DegenerateTest, ::testing::Combine(kBothPaths, ::testing::Values(
    DegenerateCase{"TwoByOne",   2, 1, MathFault::kInvalidOp, {E::Progress(25), E::Read(0, 0, kFill), E::Read(1, 0, kFill), E::Read(0, 0, kFill)}},
    DegenerateCase{"FiveByOne",  5, 1, MathFault::kInvalidOp, {E::Progress(12), E::Read(0, 0, kFill), E::Read(2, 0, kFill), E::Read(0, 0, kFill)}},
    DegenerateCase{"ThreeByNone", 3, 0, MathFault::kInvalidOp, {E::Progress(25), E::Read(0, 0, kOutsideColor), E::Read(1, 0, kOutsideColor), E::Read(0, 0, kOutsideColor)}})),
    CaseName());
// clang-format on

// --- The coefficient limits, met on the first pixel

struct CoefficientCase {
  const char* name;
  std::int32_t coefficient;
  // Empty when the sweep must run to its end.
  std::optional<MathFault> fault;
};

void PrintTo(const CoefficientCase& c, std::ostream* os) { *os << c.name << " -> " << c.fault; }

using CoefficientLimitTest = ::testing::TestWithParam<std::tuple<SweepPath, CoefficientCase>>;

// Uses a 3 x 3 picture, which has a centre both ways, so a fault can come only from the
// coefficient and not from a zero half size.
TEST_P(CoefficientLimitTest, FirstPixelFaultsOrTheSweepCompletes) {
  const auto& [path, c] = GetParam();
  const SweepRun run = RecordSweep(path, RandomPicture(3, 3, 3), c.coefficient);
  EXPECT_EQ(run.fault, c.fault);
  if (c.fault) {
    // The column's progress and the first pixel's three reads, nothing written.
    ASSERT_EQ(run.log.size(), 4u) << LogText(run.log);
    EXPECT_EQ(run.log[0].kind, SweepEvent::kProgress);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(run.log[i].kind, SweepEvent::kRead);
  } else {
    // As many writes as the picture has pixels: passes that overlapped would give more than 9, and
    // a skipped row or column fewer.
    EXPECT_EQ(std::count_if(run.log.begin(), run.log.end(),
                            [](const SweepEvent& e) { return e.kind == SweepEvent::kWrite; }),
              9);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(NoFault, CoefficientLimitTest, ::testing::Combine(kBothPaths, ::testing::Values(
    CoefficientCase{"Minus191", -191, std::nullopt},
    CoefficientCase{"Zero",     0,    std::nullopt},
    CoefficientCase{"One",      1,    std::nullopt},
    CoefficientCase{"NinetyNine", 99, std::nullopt},
    CoefficientCase{"Plus189",  189,  std::nullopt})),
    CaseName());

// Together with Plus189 and Minus191 above, 190 and -192 fix the exact edges of the usable range.
// Int32Min is written as a subtraction because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(Overflow, CoefficientLimitTest, ::testing::Combine(kBothPaths, ::testing::Values(
    CoefficientCase{"Plus190",  190,  MathFault::kOverflow},
    CoefficientCase{"Plus192",  192,  MathFault::kOverflow},
    CoefficientCase{"Minus192", -192, MathFault::kOverflow},
    CoefficientCase{"Minus1000", -1000, MathFault::kOverflow},
    CoefficientCase{"Int32Min", -2147483647 - 1, MathFault::kOverflow})),
    CaseName());

// 192 still overflows while 193 divides by zero, so the kind of fault changes between neighbouring
// coefficients, and both paths have to switch at the same one.
INSTANTIATE_TEST_SUITE_P(ZeroDivide, CoefficientLimitTest, ::testing::Combine(kBothPaths, ::testing::Values(
    CoefficientCase{"Plus193",  193,  MathFault::kZeroDivide},
    CoefficientCase{"Plus1000", 1000, MathFault::kZeroDivide},
    CoefficientCase{"Int32Max", 2147483647, MathFault::kZeroDivide})),
    CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
