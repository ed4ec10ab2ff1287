/*
 * Checks the pixel blend by itself, with no picture or sweep around it. Tables of named rows give
 * colours, distances and a coefficient, which small helpers unpack into channels and Real6 values
 * before calling the kernel; the returned colour is compared as text. PowerReal is checked first,
 * byte for byte, then the blend of both axes and the blend along one axis share the same row type
 * and test body. The last tests hold the edges: channels out of range, distances beyond the
 * limits, and white swept over a grid of distances.
 */
#include "tile/blend_pixel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/fault_of.h"

namespace tessmo {
namespace {

// Inputs and expected values both pass through this conversion, so a decimal such as 0.01 is
// compared as Real6 stores it, not as long double does.
Real6 R(long double v) { return ExtendedToReal6(v); }

// Comparing these texts still compares the whole 32-bit value, since the hex part holds all of it;
// the channels are there so a failure shows which one is off.
std::string ColorText(TColor c) {
  char text[40];
  std::snprintf(text, sizeof text, "0x%08X (b%d g%d r%d)", c, BlueOf(c), GreenOf(c), RedOf(c));
  return text;
}

TColor Blend(TColor p0, TColor px, TColor py, long double dist_x, long double dist_y, std::int32_t coefficient) {
  // No expected colour in the tables equals this, so a kernel that returns without storing its
  // result fails the comparison.
  TColor result = 0xDEADBEEF;
  BlendPixel(BlueOf(p0), GreenOf(p0), RedOf(p0), BlueOf(px), GreenOf(px), RedOf(px), BlueOf(py), GreenOf(py),
             RedOf(py), result, R(dist_x), R(dist_y), coefficient);
  return result;
}

// --- PowerReal

struct PowerCase {
  const char* name;
  long double x, y;
  long double expected;  // exact
};

void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.name; }

using PowerRealTest = ::testing::TestWithParam<PowerCase>;

// Equality is of the stored bytes, with no tolerance: 0.75 to the power 2 must give exactly the
// bytes of 0.5625.
TEST_P(PowerRealTest, StoresThePower) {
  const PowerCase& c = GetParam();
  EXPECT_EQ(PowerReal(R(c.x), R(c.y)).ToBytes(), R(c.expected).ToBytes());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(WorkedPowers, PowerRealTest, ::testing::Values(
    PowerCase{"ThreeQuartersSquared", 0.75L, 2.0L, 0.5625L},
    PowerCase{"QuarterSquared",       0.25L, 2.0L, 0.0625L},
    PowerCase{"HalfSquared",          0.5L,  2.0L, 0.25L},
    PowerCase{"HundredthToTheFirst",  0.01L, 1.0L, 0.01L},
    PowerCase{"NinetyNineToTheFirst", 0.99L, 1.0L, 0.99L},
    PowerCase{"AnythingToTheZeroth",  0.37L, 0.0L, 1.0L}),
    test::CaseName());
// clang-format on

TEST(PowerRealFault, OfZeroDividesByZero) {
  // The exponent is positive, so plain arithmetic would give 0; PowerReal faults on a zero base
  // all the same.
  EXPECT_EQ(FaultOf([] { PowerReal(Real6(), R(2.0L)); }), MathFault::kZeroDivide);
}

// --- BlendPixel on the worked inputs and on uniform colours

struct KernelCase {
  // With one_axis set, px is the single partner whichever axis it stands for, and py and dist_y
  // are ignored; those rows pass 0 for both.
  const char* name;
  TColor p0, px, py;
  long double dist_x, dist_y;
  std::int32_t coefficient;
  TColor expected;
  bool one_axis = false;  // BlendPixelOnOneAxis of p0 and px at dist_x
};

void PrintTo(const KernelCase& c, std::ostream* os) {
  *os << c.name << ": coefficient " << c.coefficient << " -> " << ColorText(c.expected);
}

using BlendPixelTest = ::testing::TestWithParam<KernelCase>;

TColor BlendOnOneAxis(TColor p0, TColor partner, long double dist, std::int32_t coefficient) {
  TColor result = 0xDEADBEEF;
  BlendPixelOnOneAxis(BlueOf(p0), GreenOf(p0), RedOf(p0), BlueOf(partner), GreenOf(partner), RedOf(partner), result,
                      R(dist), coefficient);
  return result;
}

TEST_P(BlendPixelTest, GivesTheColour) {
  const KernelCase& c = GetParam();
  const TColor got = c.one_axis ? BlendOnOneAxis(c.p0, c.px, c.dist_x, c.coefficient)
                                : Blend(c.p0, c.px, c.py, c.dist_x, c.dist_y, c.coefficient);
  EXPECT_EQ(ColorText(got), ColorText(c.expected));
}

// MakeColor takes blue, green, red. At coefficient 0 all four weights are 1/4, and P0 counts
// twice, once for each axis: blue (32 + 192 + 32 + 255) / 4 = 127.75, green 288 / 4 = 72, red 384
// / 4 = 96, cut to (127, 72, 96). P0 and PX share red 128, so along x the red channel shows
// directly whether the weights sum below 1.
constexpr TColor kP0 = MakeColor(32, 64, 128);
constexpr TColor kPX = MakeColor(192, 160, 128);
constexpr TColor kPY = MakeColor(255, 0, 0);
constexpr TColor kGrey = MakeColor(128, 128, 128);

// clang-format off
INSTANTIATE_TEST_SUITE_P(WorkedExample, BlendPixelTest, ::testing::Values(
    KernelCase{"Coefficient20", kP0, kPX, kPY, 0.75L, 0.5L, 20, 0x00A5716C},
    KernelCase{"Coefficient10", kP0, kPX, kPY, 0.75L, 0.5L, 10, MakeColor(148, 91, 100)},
    KernelCase{"Coefficient0",  kP0, kPX, kPY, 0.75L, 0.5L, 0,  MakeColor(127, 72, 96)}),
    test::CaseName());

// Weights summing just below 1 lose a level; at 10 and 99 they do not.
INSTANTIATE_TEST_SUITE_P(UniformCorner, BlendPixelTest, ::testing::Values(
    KernelCase{"GreyAt20", kGrey, kGrey, kGrey, 1.0L, 1.0L, 20, MakeColor(127, 127, 127)},
    KernelCase{"GreyAt1",  kGrey, kGrey, kGrey, 1.0L, 1.0L, 1,  MakeColor(127, 127, 127)},
    KernelCase{"GreyAt10", kGrey, kGrey, kGrey, 1.0L, 1.0L, 10, MakeColor(128, 128, 128)},
    KernelCase{"GreyAt99", kGrey, kGrey, kGrey, 1.0L, 1.0L, 99, MakeColor(128, 128, 128)},
    KernelCase{"BlackAt1", 0, 0, 0,             1.0L, 1.0L, 1,  0},
    KernelCase{"BlackAt20", 0, 0, 0,            0.3L, 0.0L, 20, 0}),
    test::CaseName());

// clang-format on

// --- BlendPixelOnOneAxis: P0 and one partner, S = T1 + T2

// The worked inputs with one axis's terms. At 0.75 and K = 2, T1 = 16/9 and
// T2 = 16 give w1 = 0.1 + 2.3e-14 and w2 = 0.9 - 3.6e-13 as stored, so the
// sums 176, 150.4 and 128 land just below: 175, 150, 127. At K = 1 the
// weights 1/4 and 3/4 and at K = 0 the halves are exact; at 0.5 every K
// gives halves.
// clang-format off
INSTANTIATE_TEST_SUITE_P(OneAxisWorkedExample, BlendPixelTest, ::testing::Values(
    KernelCase{"PartnerXCoefficient20", kP0, kPX, 0, 0.75L, 0, 20, MakeColor(175, 150, 127), true},
    KernelCase{"PartnerXCoefficient10", kP0, kPX, 0, 0.75L, 0, 10, MakeColor(152, 136, 128), true},
    KernelCase{"PartnerXCoefficient0",  kP0, kPX, 0, 0.75L, 0, 0,  MakeColor(112, 112, 128), true},
    KernelCase{"PartnerYHalfway",       kP0, kPY, 0, 0.5L,  0, 20, MakeColor(143, 32, 64),   true}),
    test::CaseName());

// Weights summing just below 1 lose a level, as in the blend of both axes.
INSTANTIATE_TEST_SUITE_P(OneAxisUniformEnd, BlendPixelTest, ::testing::Values(
    KernelCase{"GreyAt1",  kGrey, kGrey, 0, 1.0L, 0, 1,  MakeColor(127, 127, 127), true},
    KernelCase{"GreyAt10", kGrey, kGrey, 0, 1.0L, 0, 10, MakeColor(128, 128, 128), true},
    KernelCase{"GreyAt20", kGrey, kGrey, 0, 1.0L, 0, 20, MakeColor(127, 127, 127), true},
    KernelCase{"GreyAt99", kGrey, kGrey, 0, 1.0L, 0, 99, MakeColor(128, 128, 128), true}),
    test::CaseName());
// clang-format on

TEST(BlendPixelChannels, OutOfRangeInputsAreHeldTo0And255) {
  // All three colours are alike and both distances are 0.5, so the weights are 1/4 each and add no
  // rounding of their own. Blue 1000 and red 300 must end at 255 and green -1000 at 0; keeping
  // just the low byte would turn 300 into 44.
  TColor result = 0;
  BlendPixel(1000, -1000, 300, 1000, -1000, 300, 1000, -1000, 300, result, R(0.5L), R(0.5L), 10);
  EXPECT_EQ(ColorText(result), ColorText(MakeColor(255, 0, 255)));
}

// --- Distances beyond the limits act as the limits

struct LimitCase {
  // The comparison along one axis uses only the x pair, so the rows that put y alone outside bear
  // on the blend of both axes.
  const char* name;
  long double outside_x, outside_y;  // what is passed
  long double limit_x, limit_y;      // what it must act as
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

using DistanceLimitTest = ::testing::TestWithParam<LimitCase>;

TEST_P(DistanceLimitTest, ActsAsTheLimit) {
  const LimitCase& c = GetParam();
  // Coefficient 0 would show nothing here: every term is then 1, whatever the distance.
  for (std::int32_t coefficient : {1, 10, 20, 37, 99}) {
    SCOPED_TRACE(coefficient);
    EXPECT_EQ(ColorText(Blend(kP0, kPX, kPY, c.outside_x, c.outside_y, coefficient)),
              ColorText(Blend(kP0, kPX, kPY, c.limit_x, c.limit_y, coefficient)));
    EXPECT_EQ(ColorText(BlendOnOneAxis(kP0, kPX, c.outside_x, coefficient)),
              ColorText(BlendOnOneAxis(kP0, kPX, c.limit_x, coefficient)))
        << "along one axis";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Limits, DistanceLimitTest, ::testing::Values(
    LimitCase{"ZeroX",       0.0L,  0.4L,  0.01L, 0.4L},
    LimitCase{"ZeroY",       0.4L,  0.0L,  0.4L,  0.01L},
    LimitCase{"OneX",        1.0L,  0.4L,  0.99L, 0.4L},
    LimitCase{"OneY",        0.4L,  1.0L,  0.4L,  0.99L},
    LimitCase{"ZeroAndOne",  0.0L,  1.0L,  0.01L, 0.99L},
    LimitCase{"Negative",   -3.0L,  7.0L,  0.01L, 0.99L}),
    test::CaseName());
// clang-format on

TEST(BlendPixelWhite, NeverAbove255) {
  // On white each channel is 255 times the sum of the weights, cut to a whole number: 254 where
  // the stored weights sum just below 1, otherwise 255.
  const TColor white = MakeColor(255, 255, 255);
  for (std::int32_t coefficient : {1, 5, 10, 20, 37, 99}) {
    // Steps of 0.05 from 0 to 1 take in both ends, which lie beyond the limits 0.01 and 0.99.
    for (int i = 0; i <= 20; ++i) {
      for (int j = 0; j <= 20; ++j) {
        const TColor c = Blend(white, white, white, i / 20.0L, j / 20.0L, coefficient);
        for (std::int32_t channel : {BlueOf(c), GreenOf(c), RedOf(c)}) {
          // ASSERT leaves the test at the first bad channel, so one message names the failing
          // point instead of thousands repeating it.
          ASSERT_TRUE(channel == 255 || channel == 254)
              << ColorText(c) << " at coefficient " << coefficient << ", " << i << "/20, " << j << "/20";
        }
      }
      // Only the x distance matters along one axis, so this runs once for each i, outside the loop
      // over j.
      const TColor c = BlendOnOneAxis(white, white, i / 20.0L, coefficient);
      for (std::int32_t channel : {BlueOf(c), GreenOf(c), RedOf(c)}) {
        ASSERT_TRUE(channel == 255 || channel == 254)
            << ColorText(c) << " along one axis at coefficient " << coefficient << ", " << i << "/20";
      }
    }
  }
}

}  // namespace
}  // namespace tessmo
