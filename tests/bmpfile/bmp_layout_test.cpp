#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "bmpfile/bmp_layout.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

// The stored row of every depth a BMP reader meets, at the widths where its
// padding turns over: the writer's tests see 24 bits only.
struct StrideCase {
  std::string name;
  std::uint64_t width;
  std::uint64_t bits;
  std::uint64_t row_bytes;
};

std::ostream& operator<<(std::ostream& os, const StrideCase& c) {
  return os << c.width << " pixels of " << c.bits << " bits: " << c.row_bytes << " bytes";
}

using BmpRowStride = testing::TestWithParam<StrideCase>;

TEST_P(BmpRowStride, PaddedToFourBytes) {
  const StrideCase& c = GetParam();
  EXPECT_EQ(BmpRowBytes(c.width, c.bits), c.row_bytes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Depths, BmpRowStride, testing::Values(
    StrideCase{"Width0",          0,    24,      0},
    StrideCase{"Bits1Width1",     1,     1,      4},
    StrideCase{"Bits1Width32",   32,     1,      4},
    StrideCase{"Bits1Width33",   33,     1,      8},
    StrideCase{"Bits4Width8",     8,     4,      4},
    StrideCase{"Bits4Width9",     9,     4,      8},
    StrideCase{"Bits8Width5",     5,     8,      8},
    StrideCase{"Bits16Width3",    3,    16,      8},
    StrideCase{"Bits24Width5",    5,    24,     16},
    StrideCase{"Bits32Width3",    3,    32,     12},
    StrideCase{"Bits32Width32767", 32767, 32, 131068}
), test::CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
