// The sweep on several threads against the literal sweep on one: the same
// writes, hook calls and faults, made on the calling thread and in order.
#include <sched.h>

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/failing_source.h"
#include "tests/support/sweep_recorder.h"
#include "tests/support/test_pictures.h"
#include "tile/quadrant_sweep.h"

namespace tessmo {
namespace {

using namespace test;

// What a caller of the sweep can see: writes and hook calls, in order. The
// source is read from worker threads, so reads are not part of it.
SweepRun Observe(const PixelSurface& source, std::int32_t coefficient, int threads, int progress_fault_at = 0) {
  return test::RecordSweep(source, coefficient, {.threads = threads, .writes = true, .progress_fault_at = progress_fault_at});
}

const auto kThreadCounts = ::testing::Values(1, 2, 3, 8, 16);

// --- Pictures of every shape, at the coefficients people use

using ParallelMatchesLiteralTest = ::testing::TestWithParam<std::tuple<PictureCase, std::int32_t, int>>;

TEST_P(ParallelMatchesLiteralTest, SameWritesHooksAndPixels) {
  const auto& [picture, coefficient, threads] = GetParam();
  const MemorySurface source = PictureOf(picture);
  const SweepRun literal = Observe(source, coefficient, kLiteralSweep);
  ASSERT_EQ(literal.fault, std::nullopt);
  ExpectSameRun(Observe(source, coefficient, threads), literal);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, ParallelMatchesLiteralTest, ::testing::Combine(::testing::Values(
    PictureCase{"Even2x2",    2,  2,  31},
    PictureCase{"Odd3x3",     3,  3,  32},
    PictureCase{"Wide5x3",    5,  3,  33},
    PictureCase{"Tall2x9",    2,  9,  34},
    PictureCase{"Odd33x17",   33, 17, 35},
    PictureCase{"Even40x32",  40, 32, 36},
    PictureCase{"Wide131x7",  131, 7, 37},
    PictureCase{"Grey29x30",  29, 30, 0, Content::kGrey}),
    ::testing::Values(1, 10, 20, 37, 99), kThreadCounts),
    CaseName("", "K", "T"));
// clang-format on

// --- Faults of the arithmetic, of a read and of a hook

struct FaultCase {
  const char* name;
  PictureCase picture;
  std::int32_t coefficient;
  int progress_fault_at = 0;  // the column whose progress call throws, from 1
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

using ParallelFaultsLikeLiteralTest = ::testing::TestWithParam<std::tuple<FaultCase, int>>;

TEST_P(ParallelFaultsLikeLiteralTest, SameFaultAfterTheSameWrites) {
  const auto& [c, threads] = GetParam();
  const MemorySurface source = PictureOf(c.picture);
  const SweepRun literal = Observe(source, c.coefficient, kLiteralSweep, c.progress_fault_at);
  ASSERT_FALSE(literal.message.empty()) << "the case must fault";
  ExpectSameRun(Observe(source, c.coefficient, threads, c.progress_fault_at), literal);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Arithmetic, ParallelFaultsLikeLiteralTest, ::testing::Combine(::testing::Values(
    FaultCase{"SumOverflowsAt190",    {"", 36, 5, 41},  190},
    FaultCase{"PowerVanishesAt193",   {"", 6, 35, 42},  193},
    FaultCase{"PowerOverflowsAtM192", {"", 35, 6, 43},  -192},
    FaultCase{"OneWide",              {"", 1, 6, 44},   20},
    FaultCase{"OneHigh",              {"", 40, 1, 45},  20},
    FaultCase{"OneHighAndBadCurve",   {"", 6, 1, 46},   193}),
    kThreadCounts),
    CaseName("", "T"));

// The columns before it written and shown, the workers stopped.
INSTANTIATE_TEST_SUITE_P(ProgressHook, ParallelFaultsLikeLiteralTest, ::testing::Combine(::testing::Values(
    FaultCase{"FirstColumn",           {"", 37, 20, 47}, 20, 1},
    FaultCase{"SecondBlockOfPassOne",  {"", 37, 20, 48}, 20, 17},
    FaultCase{"FirstOfPassTwo",        {"", 37, 20, 49}, 20, 20},
    FaultCase{"LastColumn",            {"", 37, 20, 50}, 20, 74}),
    kThreadCounts),
    CaseName("", "T"));
// clang-format on

struct ReadFaultCase {
  const char* name;
  int bad_x, bad_y;  // on a 37 x 21 picture
};

void PrintTo(const ReadFaultCase& c, std::ostream* os) { *os << c.name; }

using ReadFaultTest = ::testing::TestWithParam<std::tuple<ReadFaultCase, int>>;

TEST_P(ReadFaultTest, StopsAtTheFirstReadOfThatPixelInSweepOrder) {
  const auto& [c, threads] = GetParam();
  const FailingSource literal_source(RandomPicture(37, 21, 51), c.bad_x, c.bad_y);
  const FailingSource source(RandomPicture(37, 21, 51), c.bad_x, c.bad_y);
  const SweepRun literal = Observe(literal_source, 20, kLiteralSweep);
  ExpectSameRun(Observe(source, 20, threads), literal);
  EXPECT_GT(source.Reads(), 0);
}

// A result the workers write themselves: the literal sweep's hook calls, and
// every pixel it writes before the fault, as it writes it; any other pixel
// unwritten or already its tile value (mirrored pixels are written
// together, on one thread too).
TEST_P(ReadFaultTest, ResultWrittenByTheWorkersHoldsEveryPixelBeforeTheFault) {
  const auto& [c, threads] = GetParam();
  const FailingSource literal_source(RandomPicture(37, 21, 51), c.bad_x, c.bad_y);
  const SweepRun literal = Observe(literal_source, 20, kLiteralSweep);
  MemorySurface whole(37, 21);
  QuadrantSweepLiteral(RandomPicture(37, 21, 51), whole, 20);

  const FailingSource source(RandomPicture(37, 21, 51), c.bad_x, c.bad_y);
  MemorySurface result(37, 21, kUnwritten);
  ASSERT_TRUE(result.AcceptsUnorderedColumnWrites());
  std::vector<SweepEvent> hook_calls;
  SweepHooks hooks;
  hooks.progress = [&](std::int32_t v) { hook_calls.push_back(SweepEvent::Progress(v)); };
  hooks.repaint = [&] { hook_calls.push_back(SweepEvent::Repaint()); };
  std::string message;
  try {
    QuadrantSweep(source, result, 20, hooks, SweepOptions{.threads = threads, .pixels_per_thread = 1});
  } catch (const Exception& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, literal.message);
  std::vector<SweepEvent> literal_hook_calls;
  for (const SweepEvent& e : literal.log) {
    if (e.kind == SweepEvent::kProgress || e.kind == SweepEvent::kRepaint) literal_hook_calls.push_back(e);
  }
  EXPECT_EQ(LogText(hook_calls), LogText(literal_hook_calls));

  std::vector<bool> written(result.Pixels().size());
  for (const SweepEvent& e : literal.log) {
    if (e.kind != SweepEvent::kWrite) continue;
    written[static_cast<std::size_t>(e.y * 37 + e.x)] = true;
    ASSERT_EQ(result.Pixel(e.x, e.y), static_cast<TColor>(e.value)) << "(" << e.x << ", " << e.y << ")";
  }
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 37; ++x) {
      if (written[static_cast<std::size_t>(y * 37 + x)]) continue;
      const TColor got = result.Pixel(x, y);
      ASSERT_TRUE(got == kUnwritten || got == whole.Pixel(x, y)) << "(" << x << ", " << y << ")";
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reads, ReadFaultTest, ::testing::Combine(::testing::Values(
    ReadFaultCase{"Never",               -5, -5},
    ReadFaultCase{"FirstPixel",          0,  0},
    ReadFaultCase{"FirstAsPartnerX",     18, 0},
    ReadFaultCase{"InsidePassOne",       7,  4},
    ReadFaultCase{"InsidePassFour",      30, 17},
    ReadFaultCase{"LastPixel",           36, 20},
    // Read early by the row-wise sweep, in the first unit, far later in sweep order.
    ReadFaultCase{"MirrorOfFirstColumn", 36, 3},
    ReadFaultCase{"MirrorOfFirstRow",    5,  20}),
    kThreadCounts),
    CaseName("", "T"));
// clang-format on

// Sweeping a picture into itself reads pixels it has written: whatever the
// thread count asked for, it comes out as the literal sweep has it.
TEST(ParallelSweepInPlace, SameAsTheLiteralSweep) {
  MemorySurface literal = RandomPicture(45, 38, 61);
  MemorySurface parallel = literal;
  QuadrantSweepLiteral(literal, literal, 20);
  QuadrantSweep(parallel, parallel, 20, {}, SweepOptions{.threads = 8, .pixels_per_thread = 1});
  EXPECT_EQ(parallel.Pixels(), literal.Pixels());
}

// A process held to fewer cores (taskset) starts no more threads than it may run.
TEST(SweepOptions, DefaultsToTheCoresTheProcessMayRunOn) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(SweepOptions{}.threads, CPU_COUNT(&original));

  int first = 0;
  while (!CPU_ISSET(first, &original)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int narrowed = SweepOptions{}.threads;
  ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(narrowed, 1);
}

}  // namespace
}  // namespace tessmo
