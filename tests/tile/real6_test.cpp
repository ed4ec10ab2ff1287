/*
 * Pins down, byte for byte, how an extended value is stored in the six-byte real and what it reads
 * back as, then which faults the extended operations raise and how truncation to a 32-bit integer
 * behaves. Nearly all of it is table driven: each suite is a list of named rows fed to one
 * parameterised test body, and a printer per row type labels failures. Stores and arithmetic run
 * inside FaultOf where a fault is the expected outcome. The rows sit on boundaries one bit apart,
 * so they depend on long double keeping more precision than double.
 */
#include "tile/real6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include "tests/support/case_name.h"
#include "tests/support/fault_of.h"
#include "tile/extended_ops.h"

namespace tessmo {
namespace {

using Bytes = Real6::Bytes;

// The buffer is exact for six bytes: six digit pairs, five spaces and the terminating null make 18
// characters, which is 3 * 6. Bytes are printed in storage order, so the exponent comes first and
// the sign is the top bit of the last pair.
std::string Hex(const Bytes& b) {
  char text[3 * Real6::kSize];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", b[0], b[1], b[2], b[3], b[4], b[5]);
  return text;
}

// Changes only the exponent, so the result is an exact power of two, even for exponents such as
// -16000 that double cannot reach. Sums such as 1 + Pow2(-63) need a significand of at least 64
// bits; with fewer, that row would collapse into plain 1.
long double Pow2(int n) { return std::ldexp(1.0L, n); }

// --- The store rule, byte for byte, and what each stored value reads back as.

struct StoreCase {
  const char* name;
  long double value;
  std::optional<Bytes> bytes;  // none: the store overflows
  // Overflow rows put 0 here as a filler; the test returns before looking at it.
  long double read_back;       // exact where the value is exact, else the decimal to 19 digits
};

// GoogleTest finds this by argument-dependent lookup. The value is narrowed to double for
// printing, so rows that differ only in their last extended bits look alike and the case name has
// to tell them apart.
void PrintTo(const StoreCase& c, std::ostream* os) {
  *os << c.name << ": " << static_cast<double>(c.value) << " -> "
      << (c.bytes ? Hex(*c.bytes) : std::string("overflow"));
}

using StoreRuleTest = ::testing::TestWithParam<StoreCase>;

TEST_P(StoreRuleTest, WritesTheseBytesAndReadsBack) {
  const StoreCase& c = GetParam();
  // A row without bytes must fault, so there is no stored value to examine and the remaining
  // checks are skipped.
  if (!c.bytes) {
    EXPECT_EQ(FaultOf([&] { ExtendedToReal6(c.value); }), MathFault::kOverflow);
    return;
  }
  const Real6 stored = ExtendedToReal6(c.value);
  // Compared as text so that a failure shows both byte strings in hex.
  EXPECT_EQ(Hex(stored.ToBytes()), Hex(*c.bytes));
  // The tolerance below is relative: rounding a decimal to 19 digits can be off by up to 5e-19 of
  // its value, which 1e-18 covers. For an expected 0 the tolerance is 0 as well, so those rows
  // must read back as exactly zero.
  const long double back = Real6ToExtended(stored);
  // The decimals carry 19 digits: a wrong fraction bit is off by 1e-12.
  EXPECT_LE(std::fabs(back - c.read_back), std::fabs(c.read_back) * 1e-18L)
      << static_cast<double>(back) << " read back";
  // Needed on top of the comparison above, because -0.0 and 0.0 compare equal and a stray sign
  // would pass it.
  EXPECT_FALSE(c.read_back == 0 && std::signbit(back)) << "no negative zero";
  // A stored value stores again to itself.
  EXPECT_EQ(Hex(ExtendedToReal6(back).ToBytes()), Hex(stored.ToBytes()));
}

constexpr long double kInf = std::numeric_limits<long double>::infinity();

// clang-format off
INSTANTIATE_TEST_SUITE_P(Exact, StoreRuleTest, ::testing::Values(
    StoreCase{"One",       1.0L,   Bytes{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}, 1.0L},
    StoreCase{"MinusOne", -1.0L,   Bytes{0x81, 0x00, 0x00, 0x00, 0x00, 0x80}, -1.0L},
    StoreCase{"Half",      0.5L,   Bytes{0x80, 0x00, 0x00, 0x00, 0x00, 0x00}, 0.5L},
    StoreCase{"Two",       2.0L,   Bytes{0x82, 0x00, 0x00, 0x00, 0x00, 0x00}, 2.0L},
    StoreCase{"Ten",       10.0L,  Bytes{0x84, 0x00, 0x00, 0x00, 0x00, 0x20}, 10.0L},
    StoreCase{"TwentyFive", 25.0L, Bytes{0x85, 0x00, 0x00, 0x00, 0x00, 0x48}, 25.0L},
    StoreCase{"Max255",    255.0L, Bytes{0x88, 0x00, 0x00, 0x00, 0x00, 0x7F}, 255.0L}),
    test::CaseName());

// Values with no finite binary fraction. 0.1 is 1.6 * 2^-4: the exponent byte is 129 - 4 = 125 =
// 0x7D, and the fraction 0.6 gives 0x4C, then a run of CC. The first dropped bit is 1, so the
// lowest byte goes up from CC to CD and the read-back lies above 0.1. For 9.9 the first dropped
// bit is 0, so it reads back slightly low.
INSTANTIATE_TEST_SUITE_P(Rounded, StoreRuleTest, ::testing::Values(
    StoreCase{"OneTenth",       1.0L / 10.0L,  Bytes{0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}, 0.1000000000000227374L},
    StoreCase{"OneThird",       1.0L / 3.0L,   Bytes{0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}, 0.3333333333334849158L},
    StoreCase{"TwoThirds",      2.0L / 3.0L,   Bytes{0x80, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}, 0.6666666666669698316L},
    StoreCase{"NinetyNineTenths", 99.0L / 10.0L, Bytes{0x84, 0x66, 0x66, 0x66, 0x66, 0x1E}, 9.899999999994179234L},
    StoreCase{"LiteralHundredth", 0.01L,     Bytes{0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23}, 0.01000000000000511591L},
    StoreCase{"MinusHundredth", -0.01L,      Bytes{0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0xA3}, -0.01000000000000511591L},
    StoreCase{"LiteralNinetyNineHundredths", 0.99L, Bytes{0x80, 0x0A, 0xD7, 0xA3, 0x70, 0x7D}, 0.9899999999997817213L}),
    test::CaseName());

// The dropped bit decides alone, away from zero; a carry out of the 40 bits
// moves into the exponent.
INSTANTIATE_TEST_SUITE_P(Ties, StoreRuleTest, ::testing::Values(
    StoreCase{"TieAwayFromZero",      1.0L + Pow2(-40),    Bytes{0x81, 0x01, 0x00, 0x00, 0x00, 0x00}, 1.0L + Pow2(-39)},
    StoreCase{"NegativeTieAway",    -(1.0L + Pow2(-40)),   Bytes{0x81, 0x01, 0x00, 0x00, 0x00, 0x80}, -(1.0L + Pow2(-39))},
    StoreCase{"JustBelowTieKept",     1.0L + Pow2(-40) - Pow2(-63), Bytes{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}, 1.0L},
    StoreCase{"LowBitsIgnored",       1.0L + Pow2(-41) + Pow2(-63), Bytes{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}, 1.0L},
    StoreCase{"CarryIntoExponent",    2.0L - Pow2(-40),    Bytes{0x82, 0x00, 0x00, 0x00, 0x00, 0x00}, 2.0L},
    StoreCase{"LastExtendedBelowTwo", 2.0L - Pow2(-62),    Bytes{0x82, 0x00, 0x00, 0x00, 0x00, 0x00}, 2.0L},
    StoreCase{"FirstExtendedAboveOne", 1.0L + Pow2(-63),   Bytes{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}, 1.0L}),
    test::CaseName());

// The exponent byte runs from 1 (2^-128) to 255 (2^126), since 0 is kept for zero. At the bottom,
// the range is decided before rounding: (2 - 2^-40) * 2^-129 would round up to 2^-128, yet it must
// store as zero. Underflow raises no fault, and negative zero and tiny negative values lose their
// sign.
INSTANTIATE_TEST_SUITE_P(Limits, StoreRuleTest, ::testing::Values(
    StoreCase{"Smallest",             Pow2(-128),                   Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, Pow2(-128)},
    StoreCase{"JustBelowSmallest",    (2.0L - Pow2(-40)) * Pow2(-129), Bytes{0, 0, 0, 0, 0, 0}, 0.0L},
    StoreCase{"LastExtendedBelowSmallest", (2.0L - Pow2(-62)) * Pow2(-129), Bytes{0, 0, 0, 0, 0, 0}, 0.0L},
    StoreCase{"FirstExtendedAboveSmallest", (1.0L + Pow2(-63)) * Pow2(-128), Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, Pow2(-128)},
    StoreCase{"Zero",                 0.0L,                         Bytes{0, 0, 0, 0, 0, 0}, 0.0L},
    StoreCase{"NegativeZero",        -0.0L,                         Bytes{0, 0, 0, 0, 0, 0}, 0.0L},
    StoreCase{"TenToMinus39",         1e-39L,                       Bytes{0, 0, 0, 0, 0, 0}, 0.0L},
    StoreCase{"MinusTenToMinus39",   -1e-39L,                       Bytes{0, 0, 0, 0, 0, 0}, 0.0L},
    StoreCase{"ExtendedDenormal",     std::numeric_limits<long double>::denorm_min(), Bytes{0, 0, 0, 0, 0, 0}, 0.0L},
    StoreCase{"Largest",              (2.0L - Pow2(-39)) * Pow2(126), Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, (2.0L - Pow2(-39)) * Pow2(126)},
    StoreCase{"MinusLargest",        -(2.0L - Pow2(-39)) * Pow2(126), Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -(2.0L - Pow2(-39)) * Pow2(126)}),
    test::CaseName());

// At the top a rounding carry does count: (2 - 2^-40) * 2^126 rounds away to 2^127, which would
// need exponent byte 256. Infinities and NaN have no stored form and report the same overflow
// fault.
INSTANTIATE_TEST_SUITE_P(Overflow, StoreRuleTest, ::testing::Values(
    StoreCase{"CarryPastLargest",     (2.0L - Pow2(-40)) * Pow2(126), std::nullopt, 0},
    StoreCase{"LastExtendedBelowOverflow", (2.0L - Pow2(-62)) * Pow2(126), std::nullopt, 0},
    StoreCase{"TwoTo127",             Pow2(127),                    std::nullopt, 0},
    StoreCase{"MinusTwoTo127",       -Pow2(127),                    std::nullopt, 0},
    StoreCase{"Infinity",             kInf,                         std::nullopt, 0},
    StoreCase{"MinusInfinity",       -kInf,                         std::nullopt, 0},
    StoreCase{"NaN",                  std::numeric_limits<long double>::quiet_NaN(), std::nullopt, 0}),
    test::CaseName());
// clang-format on

// --- Opaque: no arithmetic and no conversion but the two routines.

template <typename T>
concept HasArithmetic = requires(T a, T b) { a + b; a * b; a < b; };
static_assert(!HasArithmetic<Real6>);
static_assert(!std::is_convertible_v<Real6, long double>);
static_assert(!std::is_convertible_v<long double, Real6>);
// This trait tests implicit conversion only. Building a Real6 from bytes explicitly is still
// allowed, and the zero tests below do so.
static_assert(!std::is_convertible_v<Real6::Bytes, Real6>);

// --- Widening: byte 0 alone says zero.

struct ZeroBytesCase {
  const char* name;
  // Byte 0 is zero while the other five may hold anything. In SignOnly the last byte is 0x80,
  // which would mean a negative number under a nonzero exponent byte.
  Bytes bytes;
};

void PrintTo(const ZeroBytesCase& c, std::ostream* os) { *os << c.name << ": " << Hex(c.bytes); }

using ZeroExponentTest = ::testing::TestWithParam<ZeroBytesCase>;

TEST_P(ZeroExponentTest, ReadsAsPositiveZero) {
  const long double value = Real6ToExtended(Real6(GetParam().bytes));
  EXPECT_EQ(value, 0.0L);
  // The equality above also accepts -0.0, so the sign needs its own check.
  EXPECT_FALSE(std::signbit(value));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ByteZeroIsZero, ZeroExponentTest, ::testing::Values(
    ZeroBytesCase{"AllOnesFraction", Bytes{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    ZeroBytesCase{"SignOnly",        Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x80}},
    ZeroBytesCase{"DefaultValue",    Real6().ToBytes()}),
    test::CaseName());
// clang-format on

// --- The literals compare as extended values, not as their stored Real6.

TEST(Real6Literals, StoredHundredthIsNotBelowTheLiteralNorNinetyNineAboveIt) {
  // Storing 0.01 rounds up, to about 0.0100000000000051, so a comparison with the literal must not
  // find it below.
  EXPECT_TRUE(Compare(Real6ToExtended(ExtendedToReal6(0.01L)), 0.01L) >= 0);
  // Storing 0.99 rounds the other way, down to about 0.9899999999997817.
  EXPECT_TRUE(Compare(Real6ToExtended(ExtendedToReal6(0.99L)), 0.99L) <= 0);
  // The extended literal itself sits on the other side of the decimal.
  EXPECT_TRUE(Compare(Real6ToExtended(ExtendedToReal6(0.01L)), 0.01L) > 0);
  // The strict forms rule out equality: the gap here is about 2.2e-13, far wider than one extended
  // step, so it vanishes only if the literal is rounded to the stored precision too.
  EXPECT_TRUE(Compare(Real6ToExtended(ExtendedToReal6(0.99L)), 0.99L) < 0);
}

// --- Faults at the operation.

struct OperationCase {
  const char* name;
  // Held as a callable so the operation runs inside FaultOf and not while the table is being
  // built.
  std::function<long double()> run;
  // Empty means the operation must finish without a fault.
  std::optional<MathFault> fault;
};

void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name << " -> " << c.fault; }

using OperationFaultTest = ::testing::TestWithParam<OperationCase>;

TEST_P(OperationFaultTest, FaultsAsTheKindSays) {
  const OperationCase& c = GetParam();
  // The result of the operation is discarded; only the fault is judged here.
  EXPECT_EQ(FaultOf([&] { c.run(); }), c.fault);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ZeroDivide, OperationFaultTest, ::testing::Values(
    OperationCase{"OneByZero",      [] { return Divide(1.0L, 0.0L); },  MathFault::kZeroDivide},
    OperationCase{"MinusOneByZero", [] { return Divide(-1.0L, 0.0L); }, MathFault::kZeroDivide},
    OperationCase{"OneByMinusZero", [] { return Divide(1.0L, -0.0L); }, MathFault::kZeroDivide},
    OperationCase{"TinyByZero",     [] { return Divide(Pow2(-16000), 0.0L); }, MathFault::kZeroDivide},
    OperationCase{"LnOfZero",       [] { return Ln(0.0L); },            MathFault::kZeroDivide}),
    test::CaseName());

// A zero divisor alone does not settle the kind: 1 / 0 is a zero divide, but 0 / 0 is invalid.
// Likewise Ln faults as a zero divide at 0 and as invalid below it. 2^31 is one more than the
// largest 32-bit integer, 2147483647.
INSTANTIATE_TEST_SUITE_P(InvalidOp, OperationFaultTest, ::testing::Values(
    OperationCase{"ZeroByZero",        [] { return Divide(0.0L, 0.0L); },   MathFault::kInvalidOp},
    OperationCase{"MinusZeroByZero",   [] { return Divide(-0.0L, 0.0L); },  MathFault::kInvalidOp},
    OperationCase{"InfByInf",          [] { return Divide(kInf, kInf); },   MathFault::kInvalidOp},
    OperationCase{"InfMinusInf",       [] { return Subtract(kInf, kInf); }, MathFault::kInvalidOp},
    OperationCase{"InfPlusMinusInf",   [] { return Add(kInf, -kInf); },     MathFault::kInvalidOp},
    OperationCase{"ZeroTimesInf",      [] { return Multiply(0.0L, kInf); }, MathFault::kInvalidOp},
    OperationCase{"LnOfNegative",      [] { return Ln(-1.0L); },            MathFault::kInvalidOp},
    OperationCase{"TruncOfTwoTo31",    [] { return static_cast<long double>(TruncToInt32(Pow2(31))); }, MathFault::kInvalidOp}),
    test::CaseName());

// The extended range itself overflows and underflows silently.
INSTANTIATE_TEST_SUITE_P(Unreported, OperationFaultTest, ::testing::Values(
    OperationCase{"ExpOverflowsToInfinity", [] { return Exp(20000.0L); },           std::nullopt},
    OperationCase{"ExpUnderflowsToZero",    [] { return Exp(-20000.0L); },          std::nullopt},
    OperationCase{"ProductOverflows",       [] { return Multiply(Pow2(16000), Pow2(16000)); }, std::nullopt},
    OperationCase{"ZeroByOne",              [] { return Divide(0.0L, 1.0L); },      std::nullopt},
    OperationCase{"OneByInfinity",          [] { return Divide(1.0L, kInf); },      std::nullopt}),
    test::CaseName());
// clang-format on

TEST(Real6Exp, OverflowFaultsWhenStoredAndUnderflowIsAZeroToDivideBy) {
  // e^20000 is about 2^28854, far past the extended range, so the result is infinity and the fault
  // appears only when it is stored.
  EXPECT_EQ(Exp(20000.0L), kInf);
  EXPECT_EQ(FaultOf([] { ExtendedToReal6(Exp(20000.0L)); }), MathFault::kOverflow);
  const Real6 tiny = ExtendedToReal6(Exp(-20000.0L));
  EXPECT_EQ(Hex(tiny.ToBytes()), Hex(Bytes{}));
  // The underflow passed silently through both the exponential and the store; it surfaces only
  // here, once the stored zero is widened and used as a divisor.
  EXPECT_EQ(FaultOf([&] { Divide(1.0L, Real6ToExtended(tiny)); }), MathFault::kZeroDivide);
  EXPECT_EQ(Exp(0.0L), 1.0L);
}

// --- Truncation toward zero, including values a double cannot hold.

struct TruncCase {
  const char* name;
  long double value;
  // The smallest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int
  // before the minus is applied.
  std::int32_t expected;
};

void PrintTo(const TruncCase& c, std::ostream* os) { *os << c.name << " -> " << c.expected; }

using TruncTest = ::testing::TestWithParam<TruncCase>;

// Truncation drops the fraction, so -2.5 gives -2 where a floor would give -3. The argument must
// stay extended all the way: 128 - 2^-56 passed through a double would become 128 and truncate to
// 128 instead of 127.
TEST_P(TruncTest, TruncatesTowardZero) { EXPECT_EQ(TruncToInt32(GetParam().value), GetParam().expected); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(TowardZero, TruncTest, ::testing::Values(
    TruncCase{"Exact255",               255.0L,                255},
    TruncCase{"JustBelow128",           127.999999999975L,     127},
    TruncCase{"AlmostOne",              0.9999L,               0},
    TruncCase{"NegativeFraction",      -0.75L,                 0},
    TruncCase{"NegativeAndAHalf",      -2.5L,                 -2},
    TruncCase{"Largest",                2147483647.0L,         2147483647},
    TruncCase{"Smallest",              -2147483648.0L,         -2147483647 - 1}),
    test::CaseName());

// Within 2^-53 of a whole number the nearest double is that number.
INSTANTIATE_TEST_SUITE_P(BeyondDouble, TruncTest, ::testing::Values(
    TruncCase{"ExtendedUlpBelow128",    128.0L - Pow2(-56),    127},
    TruncCase{"ExtendedUlpAboveMinus128", -(128.0L - Pow2(-56)), -127},
    TruncCase{"ExtendedUlpBelowOne",    1.0L - Pow2(-64),      0},
    TruncCase{"JustBelowTwoTo31",       Pow2(31) - Pow2(-32),  2147483647}),
    test::CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
