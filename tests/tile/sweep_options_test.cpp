#include "tile/sweep_options.h"

#include <sched.h>

#include <gtest/gtest.h>

namespace tessmo {
namespace {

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
