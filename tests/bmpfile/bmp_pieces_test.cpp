// The batch tool's writers encode pieces of rows on several threads, or copy
// out rows that already hold the file's bytes: their bytes must be the
// one-thread writer's, whatever the size and thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>

#include "bmpfile/bmp_writer.h"
#include "bmpfile/bmp_layout.h"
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

Bytes EncodeInPieces(std::int16_t w, std::int16_t h, const PixelSurface& source, int threads) {
  MemorySink sink;
  WriteBmp24InPieces(sink, w, h, source, threads);
  return sink.Bytes();
}

struct PiecesCase {
  const char* name;
  std::int16_t width;
  std::int16_t height;
  int threads;
  std::int16_t source_width;  // the source may be smaller: white beyond it
  std::int16_t source_height;
};

void PrintTo(const PiecesCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height << " on " << c.threads << " threads, source " << c.source_width << "x"
      << c.source_height;
}

using BmpPieces = testing::TestWithParam<PiecesCase>;

TEST_P(BmpPieces, SameBytesAsTheOneThreadWriter) {
  const PiecesCase& c = GetParam();
  const MemorySurface source = test::RandomPicture(c.source_width, c.source_height, 7);
  const Bytes expected = Encode(c.width, c.height, source);
  const Bytes bytes = EncodeInPieces(c.width, c.height, source, c.threads);
  ASSERT_EQ(bytes.size(), expected.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], expected[i]) << "byte " << i;
}

// One piece holds about a megabyte of rows: the large rows give many pieces,
// more than the ring of pieces in flight holds.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Pieces, BmpPieces, testing::Values(
    PiecesCase{"OnePixel",           1,     1,    4, 1,     1},
    PiecesCase{"PaddedRowsOnePiece", 7,     5,    2, 7,     5},
    PiecesCase{"PadOneManyPieces",   1001,  3000, 3, 1001,  3000},
    PiecesCase{"PadThreeManyPieces", 4095,  700,  8, 4095,  700},
    PiecesCase{"WidestRows",         16383, 200,  2, 16383, 200},
    PiecesCase{"ManyThreadsFewRows", 640,   3,    16, 640,  3},
    PiecesCase{"SmallerSource",      3000,  900,  4, 2999,  450},
    PiecesCase{"EmptySource",        100,   1200, 4, 0,     0},
    PiecesCase{"ZeroWidth",          0,     50,   4, 0,     50},
    PiecesCase{"ZeroHeight",         50,    0,    4, 50,    0},
    PiecesCase{"OneThread",          513,   700,  1, 513,   700}
), test::CaseName());
// clang-format on

// Fails the read of one row, as a surface whose reads can fail would.
class FailingRow final : public PixelSurface {
 public:
  FailingRow(const MemorySurface& pixels, int failing_y) : pixels_(pixels), failing_y_(failing_y) {}

  std::int16_t Width() const override { return pixels_.Width(); }
  std::int16_t Height() const override { return pixels_.Height(); }
  TColor Pixel(int x, int y) const override { return pixels_.Pixel(x, y); }
  void SetPixel(int, int, TColor) override { ADD_FAILURE() << "the writer wrote to its source"; }
  void ReadRow(int x0, int y, int count, TColor* out) const override {
    if (y == failing_y_) throw std::runtime_error("row unreadable");
    pixels_.ReadRow(x0, y, count, out);
  }

 private:
  const MemorySurface& pixels_;
  int failing_y_;
};

TEST(BmpPiecesFailure, ARowThatCannotBeReadStopsTheWriterWithWhatItRaised) {
  constexpr std::int16_t kWidth = 2000;
  constexpr std::int16_t kHeight = 2000;
  constexpr int kFailingY = 1000;  // halfway down the file, many pieces in
  const MemorySurface pixels = test::RandomPicture(kWidth, kHeight, 3);
  const Bytes whole = Encode(kWidth, kHeight, pixels);
  const FailingRow source(pixels, kFailingY);

  MemorySink sink;
  EXPECT_THROW(WriteBmp24InPieces(sink, kWidth, kHeight, source, 4), std::runtime_error);
  // What was stored is the file up to some row boundary before the failing row.
  const Bytes& stored = sink.Bytes();
  const std::size_t row = RowLength(kWidth);
  const std::size_t failing_row_at = 54 + static_cast<std::size_t>(kHeight - 1 - kFailingY) * row;
  ASSERT_LE(stored.size(), failing_row_at);
  EXPECT_EQ((stored.size() - 54) % row, 0u);
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), whole.begin()));
}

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

TEST(BmpPiecesFile, TheFileHoldsTheOneThreadWritersBytes) {
  const test::TempFolder folder;
  const MemorySurface source = test::RandomPicture(1500, 1100, 11);
  WriteBmp24InPieces((folder / "tile.bmp").string(), 1500, 1100, source, 3, ReplaceSync::kNone);
  EXPECT_EQ(test::ReadFileBytes(folder / "tile.bmp"), Encode(1500, 1100, source));
  WriteBmp24((folder / "packed.bmp").string(), PackedSurface(source), ReplaceSync::kNone);
  EXPECT_EQ(test::ReadFileBytes(folder / "packed.bmp"), Encode(1500, 1100, source));
}

}  // namespace
}  // namespace tessmo
