/*
 * Saves pattern pictures as BMP files and lets two other programs decode them, so the format is
 * not judged by this project's own code alone. The fixture writes one file per test; each test
 * runs its reader as a shell command and compares the size, the format and the pixels with the
 * source surface. Pixels are compared as hex text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "bmpfile/bmp_writer.h"
#include "tests/bmpfile/bmp_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/command_output.h"
#include "tile/memory_surface.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

namespace fs = std::filesystem;

using test::RunCommand;
using test::ToHex;

// The test:: prefix is needed: a plain Quoted(string) would convert the string back to a path and
// call this function again without end.
std::string Quoted(const fs::path& path) { return test::Quoted(path.string()); }

// What another reader must see: red, green, blue of each pixel, top row first.
std::string ExpectedRgbHex(const PixelSurface& source, int w, int h) {
  std::string rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // x and y cover the file's size, so past a smaller source the expected colour is what Pixel
      // answers there.
      const TColor c = source.Pixel(x, y);
      // Red is the low byte: 0x112233 becomes 33 22 11.
      for (int shift : {0, 8, 16}) rgb += static_cast<char>((c >> shift) & 0xFF);
    }
  // Raw bytes may be zeros or whitespace; hex can be read with >> and printed in a failure.
  return ToHex(rgb);
}

struct ReaderCase {
  std::string name;
  std::int16_t w;
  std::int16_t h;
  std::int16_t source_w;  // smaller than w or h: the rest reads white
  std::int16_t source_h;
};

std::ostream& operator<<(std::ostream& os, const ReaderCase& c) {
  return os << c.w << "x" << c.h << " from a " << c.source_w << "x" << c.source_h << " source";
}

class BmpWriterReader : public testing::TestWithParam<ReaderCase> {
 protected:
  void SetUp() override {
    const ReaderCase& c = GetParam();
    // Held by pointer because the size is known only once the parameter can be read.
    source_ = std::make_unique<MemorySurface>(test::PatternSurface(c.source_w, c.source_h));
    path_ = folder_ / (c.name + ".bmp");
    WriteBmp24(path_.string(), c.w, c.h, *source_);
  }

  test::TempFolder folder_;
  std::unique_ptr<MemorySurface> source_;
  fs::path path_;
};

TEST_P(BmpWriterReader, PilDecodesTheSamePixels) {
  const ReaderCase& c = GetParam();
  std::istringstream out(RunCommand(std::string(TESSMO_PIL_PYTHON) + " " + TESSMO_PIL_DUMP + " " + Quoted(path_)));
  std::string format, mode, hex;
  // If the command prints nothing, these stay 0 and the format stays empty, so the checks below
  // fail.
  int w = 0, h = 0;
  out >> format >> w >> h >> mode >> hex;
  EXPECT_EQ(format, "BMP");
  EXPECT_EQ(w, c.w);
  EXPECT_EQ(h, c.h);
  EXPECT_EQ(mode, "RGB");
  EXPECT_EQ(hex, ExpectedRgbHex(*source_, c.w, c.h));
}

TEST_P(BmpWriterReader, ImageMagickSeesTheSizeAndTheSamePixels) {
  const ReaderCase& c = GetParam();
  // Single quotes keep the format, spaces included, as one shell argument.
  std::istringstream fields(RunCommand(std::string(TESSMO_IDENTIFY) + " -format '%m %w %h %z' " + Quoted(path_)));
  std::string format;
  int w = 0, h = 0, depth = 0;
  fields >> format >> w >> h >> depth;
  EXPECT_EQ(format, "BMP3");  // the 40-byte info header
  EXPECT_EQ(w, c.w);
  EXPECT_EQ(h, c.h);
  EXPECT_EQ(depth, 8);

  // Writes bare red, green, blue bytes to standard output, with no header or row padding.
  const std::string rgb = RunCommand(std::string(TESSMO_CONVERT) + " " + Quoted(path_) + " -depth 8 rgb:-");
  EXPECT_EQ(ToHex(rgb), ExpectedRgbHex(*source_, c.w, c.h));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Padding, BmpWriterReader, testing::Values(
    ReaderCase{"OnePixel",   1, 1,  1, 1},
    ReaderCase{"Pad2",       2, 2,  2, 2},
    ReaderCase{"Pad1",       5, 3,  5, 3},
    ReaderCase{"Pad0",       8, 5,  8, 5},
    ReaderCase{"Pad3",      31, 17, 31, 17}
), test::CaseName());

// WhiteRight leaves columns 5 to 8 beyond the source, WhiteBelow rows 2 to 6, which come first in
// the file.
INSTANTIATE_TEST_SUITE_P(SmallerSource, BmpWriterReader, testing::Values(
    ReaderCase{"WhiteRight",  9, 4, 5, 4},
    ReaderCase{"WhiteBelow",  6, 7, 6, 2}
), test::CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
