// The loader against files made by other tools: the bmpsuite sets and the
// corpus pictures, with sizes from the suite's index and pixels from two
// independent readers (reference_pixels.tsv, see make_reference_pixels.py).
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/graphic_error.h"
#include "picture/picture_loader.h"
#include "scratch_files.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

using test::CorpusPath;

const std::string kInvalidBitmap = "ビットマップイメージが不正です";

// Reads a tab-separated table into rows of text cells, without its header. The parameter lists
// below call this while tests are being registered, so an unreadable table stops the program
// before a test runs.
std::vector<std::vector<std::string>> ReadTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    // Comments and blank lines are dropped before the header test, so the header is the first line
    // left over, wherever it stands.
    if (line.empty() || line[0] == '#') continue;
    // The exchange returns true once, for the header line, and clears the flag for the rows after
    // it.
    if (std::exchange(header, false)) continue;
    std::vector<std::string> fields;
    std::stringstream cells(line);
    // An empty cell between two tabs is kept, but nothing is added for an empty cell after the
    // last tab.
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    rows.push_back(fields);
  }
  return rows;
}

// ---- every file of the suite, by its class -------------------------------

struct SuiteFile {
  std::string name;
  std::string set;  // "g", "q" or "b"
  int width;
  // Positive even for top-down files, since SuiteSet drops the sign. This matches the height a
  // loaded picture reports.
  int height;
};

// GoogleTest finds this overload by the argument's namespace and uses it to describe the parameter
// in its output.
void PrintTo(const SuiteFile& f, std::ostream* os) { *os << f.set << "/" << f.name << " " << f.width << "x" << f.height; }

// Picks the index rows of one class. An unknown class gives an empty list, not an error.
std::vector<SuiteFile> SuiteSet(const std::string& set) {
  std::vector<SuiteFile> files;
  for (const auto& row : ReadTable(CorpusPath("bmpsuite/index.tsv"))) {
    // file, class, header_size, bpp, compression, width, height (negative: top-down)
    if (row.at(1) == set) files.push_back({row[0], row[1], std::stoi(row[5]), std::abs(std::stoi(row[6]))});
  }
  return files;
}

// The class is also the name of the folder that holds the file.
std::string PathOf(const SuiteFile& f) { return CorpusPath("bmpsuite/" + f.set + "/" + f.name); }

using GoodSuiteFile = testing::TestWithParam<SuiteFile>;

// The size is checked twice, as the picture reports it and as the QImage holds it. The format must
// be Format_RGB32 whatever the depth of the file.
TEST_P(GoodSuiteFile, LoadsAsBitmapWithIndexedSize) {
  const Picture picture = LoadPicture(PathOf(GetParam()));
  ASSERT_TRUE(picture.IsBitmap());
  EXPECT_EQ(picture.Width(), GetParam().width);
  EXPECT_EQ(picture.Height(), GetParam().height);
  EXPECT_EQ(picture.Bitmap().size(), QSize(GetParam().width, GetParam().height));
  EXPECT_EQ(picture.Bitmap().format(), QImage::Format_RGB32);
}

INSTANTIATE_TEST_SUITE_P(Good, GoodSuiteFile, testing::ValuesIn(SuiteSet("g")), test::CaseName());

using QuestionableSuiteFile = testing::TestWithParam<SuiteFile>;

TEST_P(QuestionableSuiteFile, LoadsWithIndexedSizeOrIsRefusedAsInvalidBitmap) {
  // An empty string means that the file loaded. A refusal is acceptable here, but only with the
  // invalid-bitmap message; a file that loads is loaded again below to check its size.
  if (const std::string failure = test::LoadFailure(PathOf(GetParam())); !failure.empty()) {
    EXPECT_EQ(failure, kInvalidBitmap);
    return;
  }
  const Picture picture = LoadPicture(PathOf(GetParam()));
  EXPECT_EQ(picture.Width(), GetParam().width);
  EXPECT_EQ(picture.Height(), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Questionable, QuestionableSuiteFile, testing::ValuesIn(SuiteSet("q")), test::CaseName());

// Wrong only in a field the decoder never uses, or run-length streams whose
// runs reach past the picture, which the decoder drops: these load with the
// picture's true size.
const std::set<std::string> kLoadsAnyway = {"badbitssize.bmp", "baddens1.bmp", "baddens2.bmp", "badfilesize.bmp",
                                            "badrle.bmp", "badrlebis.bmp", "badrleter.bmp",
                                            "badrle4.bmp", "badrle4bis.bmp", "badrle4ter.bmp"};

using BadSuiteFile = testing::TestWithParam<SuiteFile>;

// Files in kLoadsAnyway must load, so a loader that became stricter fails here too. The others
// must be refused, with a message that depends on their stated size.
TEST_P(BadSuiteFile, IsRefusedUnlessItCanBeReadSafely) {
  const SuiteFile& f = GetParam();
  if (kLoadsAnyway.count(f.name) != 0) {
    const Picture picture = LoadPicture(PathOf(f));
    EXPECT_EQ(picture.Width(), f.width);
    EXPECT_EQ(picture.Height(), f.height);
    return;
  }
  const std::string failure = test::LoadFailure(PathOf(f));
  // A side over the limit has to be reported as a size problem even when the file is wrong in
  // other ways. The message shows the height without its sign, as f.height does.
  if (std::max(f.width, f.height) > kMaxPictureSide) {
    EXPECT_EQ(failure, "画像の大きさ " + std::to_string(f.width) + " x " + std::to_string(f.height) +
                           " は処理できません (幅と高さは 32767 まで)");
  } else {
    EXPECT_EQ(failure, kInvalidBitmap);
  }
}

INSTANTIATE_TEST_SUITE_P(Bad, BadSuiteFile, testing::ValuesIn(SuiteSet("b")), test::CaseName());

// ---- pixels as independent readers see them -------------------------------

struct ReferencePixel {
  int x;
  int y;
  // Six upper-case hex digits, the form Hex returns, because the two are compared as text.
  std::string magick;
  std::string pil;  // "-" where Pillow refuses the file
};

struct ReferenceFile {
  std::string name;  // relative to the corpus
  std::vector<ReferencePixel> pixels;
};

void PrintTo(const ReferenceFile& f, std::ostream* os) { *os << f.name << " (" << f.pixels.size() << " pixels)"; }

// Gathers the reference rows whose file name starts with folder into one entry for each file, so
// that a file is one test however many pixels are listed for it.
std::vector<ReferenceFile> ReferenceFiles(const std::string& folder) {
  // The map joins rows of a file even when they are not adjacent, and orders the tests by file
  // name.
  std::map<std::string, std::vector<ReferencePixel>> by_file;
  for (const auto& row : ReadTable(std::string(TESSMO_PICTURE_TEST_DIR) + "/reference_pixels.tsv")) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (row.at(0).rfind(folder, 0) == 0) by_file[row[0]].push_back({std::stoi(row[1]), std::stoi(row[2]), row[3], row[4]});
  }
  std::vector<ReferenceFile> files;
  for (auto& [file, pixels] : by_file) files.push_back({file, pixels});
  return files;
}

std::string Hex(QRgb rgb) {
  // Six digits and the terminating zero.
  char text[7];
  // The mask drops alpha, which would otherwise need eight digits: 0xFF102030 becomes 102030.
  std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFFu);
  return text;
}

using ReferencePixels = testing::TestWithParam<ReferenceFile>;

// The two readers disagree where Pillow 9.4 rounds 5-bit channels down and
// where it misreads g/pal4rle.bmp (ImageMagick's reading matches g/pal4.bmp);
// our pixel must be what at least one of them reads.
TEST_P(ReferencePixels, MatchAnIndependentReader) {
  const Picture picture = LoadPicture(CorpusPath(GetParam().name));
  for (const ReferencePixel& p : GetParam().pixels) {
    const std::string ours = Hex(picture.Bitmap().pixel(p.x, p.y));
    // A dash never equals six hex digits, so where Pillow refuses the file ImageMagick's reading
    // alone decides.
    EXPECT_TRUE(ours == p.magick || ours == p.pil)
        << "at (" << p.x << ", " << p.y << "): ours " << ours << ", ImageMagick " << p.magick << ", Pillow " << p.pil;
  }
}

// The class folder is part of the prefix, which keeps rows of other suite classes out of this
// group.
INSTANTIATE_TEST_SUITE_P(GoodSuite, ReferencePixels, testing::ValuesIn(ReferenceFiles("bmpsuite/g/")), test::CaseName());
INSTANTIATE_TEST_SUITE_P(CorpusPictures, ReferencePixels, testing::ValuesIn(ReferenceFiles("pictures/")), test::CaseName());

// ---- the corpus pictures ---------------------------------------------------

struct CorpusPicture {
  const char* name;
  int width;
  int height;
};

void PrintTo(const CorpusPicture& c, std::ostream* os) { *os << c.name; }

using CorpusPictures = testing::TestWithParam<CorpusPicture>;

TEST_P(CorpusPictures, LoadAsBitmapsWithTheirSizes) {
  const Picture picture = LoadPicture(CorpusPath(std::string("pictures/") + GetParam().name));
  // Stops the test here if the file gave another kind of picture, before the sizes are compared.
  ASSERT_TRUE(picture.IsBitmap());
  EXPECT_EQ(picture.Width(), GetParam().width);
  EXPECT_EQ(picture.Height(), GetParam().height);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusPictures, testing::Values(
    CorpusPicture{"sunset-64x48.bmp",   64,  48},
    CorpusPicture{"hills-200x150.bmp",  200, 150},
    CorpusPicture{"plasma-640x480.bmp", 640, 480}
), test::CaseName());
// clang-format on

// ---- one picture stored in different ways --------------------------------

struct SameImage {
  std::string name;
  std::string original;  // the plain encoding of the same picture
};

void PrintTo(const SameImage& c, std::ostream* os) { *os << c.name << " as " << c.original; }

using EncodingsOfOnePicture = testing::TestWithParam<SameImage>;

// Compares two loads by our own loader, pixel by pixel. It shows that encodings agree with each
// other; whether the colours are right is left to the reference pixels above.
TEST_P(EncodingsOfOnePicture, DecodeToTheSamePixels) {
  const Picture picture = LoadPicture(CorpusPath("bmpsuite/g/" + GetParam().name));
  const Picture original = LoadPicture(CorpusPath("bmpsuite/g/" + GetParam().original));
  // The loops below take their bounds from the original, so a smaller picture would be read
  // outside its image if the test went on.
  ASSERT_EQ(picture.Bitmap().size(), original.Bitmap().size());
  for (int y = 0; y < original.Height(); ++y) {
    for (int x = 0; x < original.Width(); ++x) {
      // The assertion ends the test at the first difference instead of reporting every pixel of a
      // wrongly decoded picture.
      ASSERT_EQ(Hex(picture.Bitmap().pixel(x, y)), Hex(original.Bitmap().pixel(x, y))) << "at (" << x << ", " << y << ")";
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(RunLength, EncodingsOfOnePicture, testing::Values(
    SameImage{"pal4rle.bmp",      "pal4.bmp"},
    SameImage{"pal8rle.bmp",      "pal8.bmp"}
), test::CaseName());
// Coordinates count from the top in both pictures, so rows stored top-down must come out in the
// same places as rows stored bottom-up.
INSTANTIATE_TEST_SUITE_P(HeadersAndOrder, EncodingsOfOnePicture, testing::Values(
    SameImage{"pal8topdown.bmp",  "pal8.bmp"},
    SameImage{"pal8os2.bmp",      "pal8.bmp"},
    SameImage{"pal8v4.bmp",       "pal8.bmp"},
    SameImage{"pal8v5.bmp",       "pal8.bmp"},
    SameImage{"pal8-0.bmp",       "pal8.bmp"}
), test::CaseName());
// The 16-bit files are compared with 16-bit originals, because five or six bits for a channel
// cannot keep every value of rgb24.bmp.
INSTANTIATE_TEST_SUITE_P(DirectColour, EncodingsOfOnePicture, testing::Values(
    SameImage{"rgb24pal.bmp",     "rgb24.bmp"},
    SameImage{"rgb32.bmp",        "rgb24.bmp"},
    SameImage{"rgb32bfdef.bmp",   "rgb24.bmp"},
    SameImage{"rgb16bfdef.bmp",   "rgb16.bmp"},
    SameImage{"rgb16-565pal.bmp", "rgb16-565.bmp"}
), test::CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
