#include "view/detail/tile_memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>

#include "tests/support/case_name.h"

namespace tessmo {
namespace {

constexpr QSize kSize(640, 480);

TEST(TileMemory, TakenImageServesOneClaimOfItsSizeAndFormat) {
  TileMemory memory(kSize, QImage::Format_ARGB32);
  const std::atomic<bool> stop{false};
  memory.Take(stop);
  const QImage taken = memory.Claim(kSize, QImage::Format_ARGB32);
  ASSERT_FALSE(taken.isNull());
  EXPECT_EQ(taken.size(), kSize);
  EXPECT_EQ(taken.format(), QImage::Format_ARGB32);
  EXPECT_TRUE(memory.Claim(kSize, QImage::Format_ARGB32).isNull()) << "a second tile got the same memory";
}

struct Misfit {
  const char* name;
  QSize size;
  QImage::Format format;
};

std::ostream& operator<<(std::ostream& os, const Misfit& m) { return os << m.name; }

class TileMemoryMisfit : public ::testing::TestWithParam<Misfit> {};

// Another picture's tile must never land in memory of the wrong shape.
TEST_P(TileMemoryMisfit, ClaimGetsNothing) {
  TileMemory memory(kSize, QImage::Format_RGB32);
  const std::atomic<bool> stop{false};
  memory.Take(stop);
  EXPECT_TRUE(memory.Claim(GetParam().size, GetParam().format).isNull());
}

INSTANTIATE_TEST_SUITE_P(Shapes, TileMemoryMisfit,
                         ::testing::Values(Misfit{"Wider", QSize(641, 480), QImage::Format_RGB32},
                                           Misfit{"Lower", QSize(640, 479), QImage::Format_RGB32},
                                           Misfit{"WithAlpha", kSize, QImage::Format_ARGB32}),
                         test::CaseName());

// A claim waits for the taker; one that was stopped must still let it go
// on, with nothing (the picture it was for is gone).
TEST(TileMemory, StoppedTakerLeavesNothingAndNoWait) {
  TileMemory memory(kSize, QImage::Format_RGB32);
  const std::atomic<bool> stop{true};
  memory.Take(stop);
  EXPECT_TRUE(memory.Claim(kSize, QImage::Format_RGB32).isNull());
}

}  // namespace
}  // namespace tessmo
