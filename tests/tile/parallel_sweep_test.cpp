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

#include "tests/tile/sweep_recorder.h"
#include "tile/quadrant_sweep.h"

namespace tessmo {
namespace {

// What a caller of the sweep can see: writes and hook calls, in order. The
// source is read from worker threads, so reads are not part of it.
struct Observed {
  std::vector<SweepEvent> log;
  std::optional<MathFault> fault;
  std::string message;  // of any tessmo::Exception that ended the sweep
  std::vector<TColor> pixels;
  int off_thread = 0;   // writes and hook calls made on another thread than the caller's
};

std::string LogText(const std::vector<SweepEvent>& log) {
  std::ostringstream os;
  for (const SweepEvent& e : log) os << e << "\n";
  return os.str();
}

// A result picture that logs its writes and the thread they come from.
class WatchedResult final : public PixelSurface {
 public:
  WatchedResult(MemorySurface& pixels, Observed& seen) : pixels_(pixels), seen_(seen) {}

  std::int16_t Width() const override { return pixels_.Width(); }
  std::int16_t Height() const override { return pixels_.Height(); }
  TColor Pixel(int x, int y) const override { return pixels_.Pixel(x, y); }
  void SetPixel(int x, int y, TColor color) override {
    if (std::this_thread::get_id() != caller_) ++seen_.off_thread;
    seen_.log.push_back(SweepEvent::Write(x, y, color));
    pixels_.SetPixel(x, y, color);
  }

 private:
  MemorySurface& pixels_;
  Observed& seen_;
  std::thread::id caller_ = std::this_thread::get_id();
};

// `progress_fault_at`: the column (counted from 1) whose progress call throws.
Observed Observe(const PixelSurface& source, std::int32_t coefficient, int threads, int progress_fault_at = 0) {
  Observed seen;
  MemorySurface pixels(source.Width(), source.Height(), 0x5A5A5A);
  WatchedResult result(pixels, seen);
  const std::thread::id caller = std::this_thread::get_id();
  int columns = 0;
  SweepHooks hooks;
  hooks.progress = [&](std::int32_t v) {
    if (std::this_thread::get_id() != caller) ++seen.off_thread;
    seen.log.push_back(SweepEvent::Progress(v));
    if (++columns == progress_fault_at) throw Exception("the gauge broke");
  };
  hooks.repaint = [&] {
    if (std::this_thread::get_id() != caller) ++seen.off_thread;
    seen.log.push_back(SweepEvent::Repaint());
  };
  seen.fault = FaultOf([&] {
    try {
      if (threads == 0) {
        QuadrantSweepLiteral(source, result, coefficient, hooks);
      } else {
        QuadrantSweep(source, result, coefficient, hooks, SweepOptions{threads});
      }
    } catch (const Exception& e) {
      seen.message = e.Message();
      if (dynamic_cast<const EMathError*>(&e) != nullptr) throw;
    }
  });
  seen.pixels = pixels.Pixels();
  return seen;
}

constexpr int kLiteral = 0;

void ExpectSame(const Observed& parallel, const Observed& literal) {
  EXPECT_EQ(parallel.off_thread, 0);
  EXPECT_EQ(parallel.fault, literal.fault);
  EXPECT_EQ(parallel.message, literal.message);
  EXPECT_EQ(LogText(parallel.log), LogText(literal.log));
  EXPECT_EQ(parallel.pixels, literal.pixels);
}

const auto kThreadCounts = ::testing::Values(1, 2, 3, 8, 16);

// --- Pictures of every shape, at the coefficients people use

struct PictureCase {
  const char* name;
  std::int16_t width, height;
  std::uint32_t seed;
  bool grey = false;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

MemorySurface PictureOf(const PictureCase& c) {
  return c.grey ? MemorySurface(c.width, c.height, Grey(128)) : RandomPicture(c.width, c.height, c.seed);
}

using ParallelMatchesLiteralTest = ::testing::TestWithParam<std::tuple<PictureCase, std::int32_t, int>>;

TEST_P(ParallelMatchesLiteralTest, SameWritesHooksAndPixels) {
  const auto& [picture, coefficient, threads] = GetParam();
  const MemorySurface source = PictureOf(picture);
  const Observed literal = Observe(source, coefficient, kLiteral);
  ASSERT_EQ(literal.fault, std::nullopt);
  ExpectSame(Observe(source, coefficient, threads), literal);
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
    PictureCase{"Grey29x30",  29, 30, 0, true}),
    ::testing::Values(1, 10, 20, 37, 99), kThreadCounts),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_K" + std::to_string(std::get<1>(info.param)) + "_T" +
             std::to_string(std::get<2>(info.param));
    });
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
  const Observed literal = Observe(source, c.coefficient, kLiteral, c.progress_fault_at);
  ASSERT_FALSE(literal.message.empty()) << "the case must fault";
  ExpectSame(Observe(source, c.coefficient, threads, c.progress_fault_at), literal);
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
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_T" + std::to_string(std::get<1>(info.param)); });

// The columns before it written and shown, the workers stopped.
INSTANTIATE_TEST_SUITE_P(ProgressHook, ParallelFaultsLikeLiteralTest, ::testing::Combine(::testing::Values(
    FaultCase{"FirstColumn",           {"", 37, 20, 47}, 20, 1},
    FaultCase{"SecondBlockOfPassOne",  {"", 37, 20, 48}, 20, 17},
    FaultCase{"FirstOfPassTwo",        {"", 37, 20, 49}, 20, 20},
    FaultCase{"LastColumn",            {"", 37, 20, 50}, 20, 74}),
    kThreadCounts),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_T" + std::to_string(std::get<1>(info.param)); });
// clang-format on

// A picture whose reads fail at one pixel, or never; its row reads are the
// default ones, one Pixel() per pixel, from several threads at once.
class FailingSource final : public PixelSurface {
 public:
  FailingSource(MemorySurface pixels, int bad_x, int bad_y) : pixels_(std::move(pixels)), bad_x_(bad_x), bad_y_(bad_y) {}

  std::int16_t Width() const override { return pixels_.Width(); }
  std::int16_t Height() const override { return pixels_.Height(); }
  TColor Pixel(int x, int y) const override {
    reads_.fetch_add(1, std::memory_order_relaxed);
    if (x == bad_x_ && y == bad_y_) throw Exception("cannot read (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    return pixels_.Pixel(x, y);
  }
  void SetPixel(int, int, TColor) override {}

  long Reads() const { return reads_.load(); }

 private:
  MemorySurface pixels_;
  int bad_x_;
  int bad_y_;
  mutable std::atomic<long> reads_{0};
};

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
  const Observed literal = Observe(literal_source, 20, kLiteral);
  ExpectSame(Observe(source, 20, threads), literal);
  EXPECT_GT(source.Reads(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reads, ReadFaultTest, ::testing::Combine(::testing::Values(
    ReadFaultCase{"Never",               -5, -5},
    ReadFaultCase{"FirstPixel",          0,  0},
    ReadFaultCase{"FirstAsPartnerX",     18, 0},
    ReadFaultCase{"InsidePassOne",       7,  4},
    ReadFaultCase{"InsidePassFour",      30, 17},
    ReadFaultCase{"LastPixel",           36, 20}),
    kThreadCounts),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_T" + std::to_string(std::get<1>(info.param)); });
// clang-format on

// Sweeping a picture into itself reads pixels it has written: whatever the
// thread count asked for, it comes out as the literal sweep has it.
TEST(ParallelSweepInPlace, SameAsTheLiteralSweep) {
  MemorySurface literal = RandomPicture(45, 38, 61);
  MemorySurface parallel = literal;
  QuadrantSweepLiteral(literal, literal, 20);
  QuadrantSweep(parallel, parallel, 20, {}, SweepOptions{8});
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
