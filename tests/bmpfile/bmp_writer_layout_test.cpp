/*
 * Encodes small and large pictures in memory and checks the BMP bytes that come back. Fixed byte
 * arrays pin down the smallest files; a table of sizes then checks the header fields, the pixels
 * and the padding against PatternColor. The last tests look at the source side: what is stored
 * where the source is smaller than the picture, and which pixels are read, in which order.
 * Throughout, the pixel area starts at offset 54, rows are stored bottom-up, and row lengths are
 * multiples of four.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bmpfile/bmp_writer.h"
#include "fileout/memory_sink.h"
#include "tests/bmpfile/bmp_bytes.h"
#include "tile/memory_surface.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

using test::Bytes;
using test::Encode;
using test::Get16;
using test::Get32;

TEST(BmpWriterBytes, OnePixelIsTheWholeFileByteForByte) {
  // The arguments come out in the file in the order given: blue, green, red. One pad byte fills
  // the row to 4, so the size field holds 0x3A = 58.
  MemorySurface source(1, 1, MakeColor(0x11, 0x22, 0x33));
  const Bytes expected = {
      // clang-format off
      0x42, 0x4D, 0x3A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
      0x28, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00,
      0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x11, 0x22, 0x33, 0x00,
      // clang-format on
  };
  EXPECT_EQ(Encode(1, 1, source), expected);
}

TEST(BmpWriterBytes, TwoByTwoHeaderThenSixteenBytes) {
  const Bytes header = {
      // clang-format off
      0x42, 0x4D, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
      0x28, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00,
      0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      // clang-format on
  };
  MemorySurface black(2, 2, 0);
  Bytes expected = header;
  // Adds two rows of 6 black bytes and 2 pad bytes. Black and padding look alike here, so this
  // checks sizes and the header, not the pixel order.
  expected.resize(70, 0);
  EXPECT_EQ(Encode(2, 2, black), expected);
}

// The four corners of a 3 x 2 picture, each in its own colour: rows go
// bottom-up, pixels left to right, channels blue-green-red, three pad bytes each.
TEST(BmpWriterBytes, RowsBottomUpPixelsBlueGreenRed) {
  // The middle column stays black, so in the expected rows the first three zeros are the pixel x =
  // 1 and the last three are padding.
  MemorySurface source(3, 2, 0);
  source.SetPixel(0, 0, MakeColor(0x01, 0x02, 0x03));  // top-left
  source.SetPixel(2, 0, MakeColor(0x04, 0x05, 0x06));  // top-right
  source.SetPixel(0, 1, MakeColor(0x07, 0x08, 0x09));  // bottom-left
  source.SetPixel(2, 1, MakeColor(0x0A, 0x0B, 0x0C));  // bottom-right
  const Bytes bytes = Encode(3, 2, source);
  const Bytes pixels(bytes.begin() + 54, bytes.end());
  const Bytes expected = {
      // clang-format off
      0x07, 0x08, 0x09, 0x00, 0x00, 0x00, 0x0A, 0x0B, 0x0C, 0x00, 0x00, 0x00,  // y = 1, the bottom row
      0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0x04, 0x05, 0x06, 0x00, 0x00, 0x00,  // y = 0, the top row
      // clang-format on
  };
  EXPECT_EQ(pixels, expected);
}

TEST(BmpWriterBytes, HighByteOfAColourIsNotWritten) {
  // Blue sits in bits 16 to 23, green in 8 to 15 and red in 0 to 7; 0xAB lies above them and must
  // not reach the file.
  MemorySurface source(1, 1, 0xAB112233u);
  const Bytes bytes = Encode(1, 1, source);
  EXPECT_EQ(Bytes(bytes.begin() + 54, bytes.end()), (Bytes{0x11, 0x22, 0x33, 0x00}));
}

// Sizes and every byte of the pixel area, for a patterned picture of each size.
struct LayoutCase {
  std::string name;
  std::int16_t w;
  std::int16_t h;
  // Equals w % 4, because 3 * w + w is a multiple of four: for w = 5, 15 bytes and 1 pad byte make
  // 16.
  std::uint32_t row_pad;
  // Counts the padding too, and is given even when the height is 0 and no row is stored.
  std::uint32_t row_length;
  std::uint32_t image_size;
  // The 54 header bytes plus image_size, which is row_length times h: for 5 x 3, 54 + 48 = 102.
  std::uint32_t file_size;
};

std::ostream& operator<<(std::ostream& os, const LayoutCase& c) {
  return os << c.w << "x" << c.h << ": pad " << c.row_pad << ", row " << c.row_length << ", image " << c.image_size
            << ", file " << c.file_size;
}

using BmpWriterLayout = testing::TestWithParam<LayoutCase>;

TEST_P(BmpWriterLayout, HeaderSizesAndPixelArea) {
  const LayoutCase& c = GetParam();
  const MemorySurface source = test::PatternSurface(c.w, c.h);
  const Bytes bytes = Encode(c.w, c.h, source);

  // Must stop the test on a mismatch: the reads below index by the expected sizes without a bounds
  // check.
  ASSERT_EQ(bytes.size(), c.file_size);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(Get32(bytes, 2), c.file_size);
  EXPECT_EQ(Get32(bytes, 6), 0u);
  EXPECT_EQ(Get32(bytes, 10), 54u);
  EXPECT_EQ(Get32(bytes, 14), 40u);
  EXPECT_EQ(Get32(bytes, 18), static_cast<std::uint32_t>(c.w));
  // A positive height is what tells a reader that the rows are stored bottom-up.
  EXPECT_EQ(Get32(bytes, 22), static_cast<std::uint32_t>(c.h));
  EXPECT_EQ(Get16(bytes, 26), 1u);
  EXPECT_EQ(Get16(bytes, 28), 24u);
  EXPECT_EQ(Get32(bytes, 30), 0u);
  EXPECT_EQ(Get32(bytes, 34), c.image_size);
  for (std::size_t at = 38; at < 54; ++at) ASSERT_EQ(bytes[at], 0) << "offset " << at;

  for (int row = 0; row < c.h; ++row) {
    // The first stored row is the picture's last: with h = 3, row 0 holds y = 2 and row 2 holds y
    // = 0.
    const int y = c.h - 1 - row;
    const std::size_t start = 54 + static_cast<std::size_t>(row) * c.row_length;
    for (int x = 0; x < c.w; ++x) {
      const TColor color = test::PatternColor(x, y);
      const std::size_t at = start + 3 * static_cast<std::size_t>(x);
      ASSERT_EQ(bytes[at], (color >> 16) & 0xFF) << "blue of " << x << "," << y;
      ASSERT_EQ(bytes[at + 1], (color >> 8) & 0xFF) << "green of " << x << "," << y;
      ASSERT_EQ(bytes[at + 2], color & 0xFF) << "red of " << x << "," << y;
    }
    // Padding follows the 3 * w pixel bytes: for w = 5 it is the single byte at start + 15.
    for (std::uint32_t p = 0; p < c.row_pad; ++p) ASSERT_EQ(bytes[start + 3 * c.w + p], 0) << "pad of row " << row;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Padding, BmpWriterLayout, testing::Values(
    LayoutCase{"W1",         1, 1, 1,  4,  4,  58},
    LayoutCase{"W2x2",       2, 2, 2,  8, 16,  70},
    LayoutCase{"W3",         3, 2, 3, 12, 24,  78},
    LayoutCase{"W4",         4, 3, 0, 12, 36,  90},
    LayoutCase{"W5",         5, 3, 1, 16, 48, 102},
    LayoutCase{"W6",         6, 3, 2, 20, 60, 114},
    LayoutCase{"W7",         7, 3, 3, 24, 72, 126}
), test::CaseName());

// Row and image sizes that pass 16-bit ranges although the sides fit: 10923 * 3 + 3 = 32772
// exceeds 32767, and 32767 * 3 + 3 = 98304 exceeds 65535.
INSTANTIATE_TEST_SUITE_P(Large, BmpWriterLayout, testing::Values(
    LayoutCase{"W128x128",   128,   128, 0,   384, 49152, 49206},
    LayoutCase{"W10923",     10923,   2, 3, 32772, 65544, 65598},
    LayoutCase{"W32767x1",   32767,   1, 3, 98304, 98304, 98358}
), test::CaseName());

// Either side being 0 must leave the header alone. W5H0 still lists a row of 16 bytes, but zero
// rows of it make an image size of 0.
INSTANTIATE_TEST_SUITE_P(Empty, BmpWriterLayout, testing::Values(
    LayoutCase{"W0H0",       0, 0, 0,  0, 0, 54},
    LayoutCase{"W0H5",       0, 5, 0,  0, 0, 54},
    LayoutCase{"W5H0",       5, 0, 1, 16, 0, 54}
), test::CaseName());
// clang-format on

TEST(BmpWriterSource, WhiteBeyondASmallerSourceAndPaddingStaysZero) {
  MemorySurface source(2, 1, MakeColor(0x10, 0x20, 0x30));
  const Bytes bytes = Encode(3, 2, source);
  const Bytes expected = {
      // clang-format off
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00,  // y = 1: wholly outside
      0x10, 0x20, 0x30, 0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00,  // y = 0: x = 2 outside
      // clang-format on
  };
  EXPECT_EQ(Bytes(bytes.begin() + 54, bytes.end()), expected);
}

// A row is 105 * 3 = 315 bytes plus 1 pad byte, 316 in all; 105 rows make 33180, and the header
// brings the file to 33234.
TEST(BmpWriterSource, EmptySourceAt105By105IsAllWhite) {
  MemorySurface empty(0, 0);
  const Bytes bytes = Encode(105, 105, empty);
  ASSERT_EQ(bytes.size(), 33234u);
  EXPECT_EQ(Get32(bytes, 2), 33234u);
  EXPECT_EQ(Get32(bytes, 34), 33180u);
  for (int row = 0; row < 105; ++row) {
    const std::size_t start = 54 + static_cast<std::size_t>(row) * 316;
    for (std::size_t i = 0; i < 315; ++i) ASSERT_EQ(bytes[start + i], 0xFF) << "row " << row << " byte " << i;
    // White covers the pixels beyond the source but not the padding, which stays zero.
    ASSERT_EQ(bytes[start + 315], 0x00) << "pad of row " << row;
  }
}

// Answers every read with a colour of its own and remembers where it was asked.
class RecordingSurface final : public PixelSurface {
 public:
  RecordingSurface(std::int16_t w, std::int16_t h) : w_(w), h_(h) {}

  std::int16_t Width() const override { return w_; }
  std::int16_t Height() const override { return h_; }
  TColor Pixel(int x, int y) const override {
    reads_.emplace_back(x, y);
    // Numbers the reads from 1. The number falls in the red byte and fits there up to 255, well
    // above the 12 reads of a 3 x 4 picture.
    return static_cast<TColor>(reads_.size());
  }
  void SetPixel(int, int, TColor) override { ADD_FAILURE() << "the writer wrote to its source"; }

  const std::vector<std::pair<int, int>>& Reads() const { return reads_; }

 private:
  std::int16_t w_;
  std::int16_t h_;
  // Mutable because Pixel is const in the interface, yet has to record the call.
  mutable std::vector<std::pair<int, int>> reads_;
};

TEST(BmpWriterSource, ReadsEachPixelOnceInFileOrder) {
  RecordingSurface source(3, 4);
  const Bytes bytes = Encode(3, 4, source);

  std::vector<std::pair<int, int>> file_order;
  for (int y = 3; y >= 0; --y)
    for (int x = 0; x < 3; ++x) file_order.emplace_back(x, y);
  // Comparing the whole lists catches repeated, missing and additional reads as well as a wrong
  // order.
  EXPECT_EQ(source.Reads(), file_order);

  // The n-th read's answer is the n-th pixel's bytes: each read lands where it belongs.
  for (std::size_t n = 0; n < file_order.size(); ++n) {
    // n / 3 is the stored row of 9 + 3 bytes and n % 3 the pixel in it: n = 4 gives 54 + 12 + 3 =
    // 69, so its red byte at 71 must be 5.
    const std::size_t at = 54 + (n / 3) * 12 + (n % 3) * 3;
    ASSERT_EQ(bytes[at + 2], n + 1) << "red of pixel " << n;
  }
}

TEST(BmpWriterSource, ReadsNothingWhenEmpty) {
  // The source has pixels to give, so an empty list shows that the writer did not ask, not that
  // there was nothing to read.
  RecordingSurface source(4, 4);
  Encode(0, 4, source);
  Encode(4, 0, source);
  EXPECT_TRUE(source.Reads().empty());
}

}  // namespace
}  // namespace tessmo
