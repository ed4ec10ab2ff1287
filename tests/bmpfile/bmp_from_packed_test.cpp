// The writer of a packed picture copies out rows that already hold the file's
// bytes: its bytes must be the pixel-by-pixel writer's, whatever the size.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "bmpfile/bmp_writer.h"
#include "fileout/memory_sink.h"
#include "tests/bmpfile/bmp_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/case_name.h"
#include "tests/support/test_pictures.h"
#include "tile/memory_surface.h"
#include "tile/packed_surface.h"

namespace tessmo {
namespace {

using test::Bytes;
using test::Encode;

struct PackedCase {
  const char* name;
  std::int16_t width;
  std::int16_t height;
};

void PrintTo(const PackedCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

using BmpFromPacked = testing::TestWithParam<PackedCase>;

TEST_P(BmpFromPacked, SameBytesAsTheOneThreadWriter) {
  const PackedCase& c = GetParam();
  const MemorySurface pixels = test::RandomPicture(c.width, c.height, 5);
  MemorySink sink;
  WriteBmp24(sink, PackedSurface(pixels));
  const Bytes expected = Encode(c.width, c.height, pixels);
  const Bytes& bytes = sink.Bytes();
  ASSERT_EQ(bytes.size(), expected.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], expected[i]) << "byte " << i;
}

// Pads of 0 to 3 bytes, rows across strips of 64 columns, and pieces of about
// half a megabyte: many of them, and a last one cut short.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Packed, BmpFromPacked, testing::Values(
    PackedCase{"OnePixel",         1,     1},
    PackedCase{"PadTwo",           2,     3},
    PackedCase{"PadThreeOneStrip", 63,    5},
    PackedCase{"WholeStrip",       64,    4},
    PackedCase{"StripAndAPixel",   65,    7},
    PackedCase{"PadOneManyPieces", 1001,  3000},
    PackedCase{"WidestRows",       16383, 40},
    PackedCase{"OneColumn",        1,     5000},
    PackedCase{"ZeroWidth",        0,     50},
    PackedCase{"ZeroHeight",       50,    0}
), test::CaseName());
// clang-format on

TEST(BmpFromPackedFile, TheFileHoldsTheOneThreadWritersBytes) {
  const test::TempFolder folder;
  const MemorySurface source = test::RandomPicture(1500, 1100, 11);
  WriteBmp24((folder / "packed.bmp").string(), PackedSurface(source), ReplaceSync::kNone);
  EXPECT_EQ(test::ReadFileBytes(folder / "packed.bmp"), Encode(1500, 1100, source));
}

}  // namespace
}  // namespace tessmo
