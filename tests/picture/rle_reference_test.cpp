// Run-length bitmaps as an everyday encoder writes them (ImageMagick codes a
// row's padding as pixels, so runs reach past the row's end), decoded by us
// and by another reader: every pixel must agree.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/picture_loader.h"
#include "scratch_files.h"
#include "tests/support/command_output.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

using test::Quoted;
using test::RunCommand;

constexpr int kCompressionAt = 30;
constexpr int kRle8 = 1;

// What we decode, in pil_dump.py's form: size, then RGB bytes top row first as hex.
std::string OurDump(const std::string& path) {
  const Picture picture = LoadPicture(path);
  std::string rgb;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const QRgb pixel = picture.Bitmap().pixel(x, y);
      for (const int channel : {qRed(pixel), qGreen(pixel), qBlue(pixel)}) rgb += static_cast<char>(channel);
    }
  }
  return "BMP " + std::to_string(picture.Width()) + " " + std::to_string(picture.Height()) + " P\n" + test::ToHex(rgb) +
         "\n";
}

std::string PillowDump(const std::string& path) {
  return RunCommand(std::string(TESSMO_PIL_PYTHON) + " " + TESSMO_PIL_DUMP + " " + Quoted(path));
}

// "" when the dumps agree, else where they part, so a failure names a pixel.
std::string Difference(const std::string& ours, const std::string& theirs) {
  if (ours == theirs) return "";
  const std::size_t header = std::min(ours.find('\n'), theirs.find('\n'));
  if (ours.compare(0, header, theirs, 0, header) != 0)
    return "sizes: ours " + ours.substr(0, header) + ", theirs " + theirs.substr(0, header);
  std::istringstream words(ours);
  std::string format;
  int width = 0;
  words >> format >> width;
  std::size_t at = header + 1;
  while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at]) ++at;
  const std::size_t pixel = (at - header - 1) / 6;
  const std::size_t start = header + 1 + pixel * 6;
  return "first at (" + std::to_string(pixel % width) + ", " + std::to_string(pixel / width) + "): ours " +
         ours.substr(start, 6) + ", theirs " + theirs.substr(start, 6);
}

struct Encoding {
  std::string name;
  int width;
  int height;
  std::string content;  // ImageMagick's description of the picture
};

void PrintTo(const Encoding& e, std::ostream* os) { *os << e.width << "x" << e.height << " " << e.content; }

using ImageMagickRle8 = testing::TestWithParam<Encoding>;

TEST_P(ImageMagickRle8, LoadsWithPillowsPixels) {
  const Encoding& e = GetParam();
  const test::TempFolder dir;
  const std::string path = dir.Path("rle8.bmp");
  const std::string size = std::to_string(e.width) + "x" + std::to_string(e.height);
  RunCommand(std::string(TESSMO_IM_CONVERT) + " -size " + size + " " + e.content +
         " +dither -colors 40 -type Palette -compress RLE bmp3:" + Quoted(path));
  std::ifstream file(path, std::ios::binary);
  file.seekg(kCompressionAt);
  ASSERT_EQ(file.get(), kRle8) << "ImageMagick wrote no RLE8 file";
  ASSERT_EQ(test::LoadFailure(path), "");
  EXPECT_EQ(Difference(OurDump(path), PillowDump(path)), "");
}

// ImageMagick's reading in the same form.
std::string MagickDump(const std::string& path) {
  const std::string size = RunCommand(std::string(TESSMO_IM_CONVERT) + " " + Quoted(path) + " -format '%w %h' info:");
  const std::string rgb = RunCommand(std::string(TESSMO_IM_CONVERT) + " " + Quoted(path) + " -depth 8 rgb:-");
  return "BMP " + size + " P\n" + test::ToHex(rgb) + "\n";
}

// The suite's run-length files, against the readers that read them right:
// Pillow 9.4 misreads deltas and RLE4's odd absolute blocks, ImageMagick
// refuses an early end of bitmap.
struct SuiteCase {
  std::string name;
  std::string file;
  bool pillow;
  bool magick;
};

void PrintTo(const SuiteCase& c, std::ostream* os) { *os << c.file; }

using SuiteRle = testing::TestWithParam<SuiteCase>;

TEST_P(SuiteRle, LoadsWithTheReadersPixels) {
  const SuiteCase& c = GetParam();
  const std::string path = test::CorpusPath("bmpsuite/" + c.file);
  ASSERT_EQ(test::LoadFailure(path), "");
  const std::string ours = OurDump(path);
  if (c.pillow) {
    EXPECT_EQ(Difference(ours, PillowDump(path)), "") << "Pillow";
  }
  if (c.magick) {
    EXPECT_EQ(Difference(ours, MagickDump(path)), "") << "ImageMagick";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, SuiteRle, testing::Values(
    SuiteCase{"Pal8Rle",     "g/pal8rle.bmp",     true,  true},
    SuiteCase{"Pal8RleTrns", "q/pal8rletrns.bmp", false, true},
    SuiteCase{"Pal4Rle",     "g/pal4rle.bmp",     false, true},
    SuiteCase{"Pal4RleTrns", "q/pal4rletrns.bmp", false, true}
), test::CaseName());
// clang-format on

std::vector<Encoding> Encodings() {
  std::vector<Encoding> all;
  std::vector<int> widths;
  for (int w = 1; w <= 9; ++w) widths.push_back(w);
  for (int w : {15, 16, 17, 31, 32, 33, 63, 64, 65, 99, 100, 101, 127, 128, 129, 198, 199, 200}) widths.push_back(w);
  for (int w : widths) {
    // Noise: mostly absolute blocks; bands: one run a row, up to its end.
    all.push_back({"Noise" + std::to_string(w), w, 7, "xc: -seed " + std::to_string(w) + " +noise Random"});
    all.push_back({"Bands" + std::to_string(w), w, 5, "gradient:red-blue"});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Widths, ImageMagickRle8, testing::ValuesIn(Encodings()),
                         test::CaseName());

}  // namespace
}  // namespace tessmo
