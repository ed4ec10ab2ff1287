#include "tile/math_error.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"
#include "tests/support/fault_of.h"

namespace tessmo {
namespace {

struct DoorCase {
  const char* name;
  MathFault fault;
  std::string message;
};

void PrintTo(const DoorCase& c, std::ostream* os) { *os << c.fault << " \"" << c.message << "\""; }

using FaultDoorTest = ::testing::TestWithParam<DoorCase>;

// Each kind leaves through the one door as its own class, with its own text,
// and is caught as an EMathError and as the shared Exception base.
TEST_P(FaultDoorTest, RaisesItsClassWithItsMessage) {
  const DoorCase& c = GetParam();
  EXPECT_EQ(FaultOf([&] { RaiseMathFault(c.fault); }), c.fault);
  try {
    RaiseMathFault(c.fault);
  } catch (const EMathError& e) {
    EXPECT_EQ(e.Message(), c.message);
    EXPECT_STREQ(e.what(), c.message.c_str());
    EXPECT_NE(dynamic_cast<const Exception*>(&e), nullptr);
    return;
  }
  FAIL() << "no EMathError";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, FaultDoorTest, ::testing::Values(
    DoorCase{"EInvalidOp",  MathFault::kInvalidOp,  "不正な浮動小数点数演算命令"},
    DoorCase{"EZeroDivide", MathFault::kZeroDivide, "0 による浮動小数点数除算"},
    DoorCase{"EOverflow",   MathFault::kOverflow,   "浮動小数点数のオーバーフロー"},
    DoorCase{"EUnderflow",  MathFault::kUnderflow,  "浮動小数点数のアンダーフロー"}),
    test::CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
