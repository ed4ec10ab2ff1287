// Plain 24- and 32-bit bitmaps are decoded by us straight from the file; every
// picture must come out as Qt's decoder gives it, or be refused alike.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bmp_bytes.h"
#include "picture/bitmap_surface.h"
#include "picture/detail/bitmap_loader.h"
#include "picture/picture_file.h"
#include "picture/picture_loader.h"
#include "scratch_files.h"
#include "tests/support/case_name.h"
#include "tests/support/case_name.h"
#include "tile/exception.h"

namespace tessmo {
namespace {

using test::BmpLayout;
using test::BuildBmp;
using test::TempFolder;

// What a load gives: the message it raised, or the picture.
struct Outcome {
  // Stays empty when the load succeeds. ExpectSameOutcome reads an empty string on both sides as
  // leave to compare the images.
  std::string failure;
  QImage image;
};

// Turns a raised Exception into data, so that a refusal can be compared just as a picture is. An
// exception of another type passes through and fails the running test.
template <typename Load>
Outcome OutcomeOf(const Load& load) {
  try {
    return {"", load()};
  } catch (const Exception& error) {
    // The image stays null here, so it must not be compared with a loaded one.
    return {error.Message(), {}};
  }
}

// The reference side: the other loaders are measured against this outcome.
Outcome ThroughQt(const std::string& path) {
  return OutcomeOf([&] { return LoadBitmapThroughQt(PictureFile(path)).Bitmap(); });
}

Outcome Loaded(const std::string& path) {
  return OutcomeOf([&] { return LoadPicture(path).Bitmap(); });
}

// A surface read back as an image, for comparing pixel by pixel.
QImage AsImage(const PixelSurface& surface) {
  // Difference also compares formats, so a packed picture matches only where Qt's bitmap is
  // Format_RGB32 too.
  QImage image(surface.Width(), surface.Height(), QImage::Format_RGB32);
  std::vector<TColor> row(static_cast<std::size_t>(surface.Width()));
  for (int y = 0; y < surface.Height(); ++y) {
    surface.ReadRow(0, y, surface.Width(), row.data());
    // Format_RGB32 keeps one 32-bit QRgb per pixel, which is what makes the cast fit. The pointer
    // is fetched anew for each row because scan lines are addressed through the image, not as one
    // array.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < surface.Width(); ++x) line[x] = RgbFromColor(row[static_cast<std::size_t>(x)]);
  }
  return image;
}

Outcome Packed(const std::string& path) {
  return OutcomeOf([&] { return AsImage(LoadPicturePacked(path)); });
}

// The first differing pixel, so a failure says where.
std::string Difference(const QImage& expected, const QImage& actual) {
  // Sizes come first because the loops below run over the expected size and would ask a smaller
  // picture for pixels outside it.
  if (expected.size() != actual.size()) return "sizes differ";
  if (expected.format() != actual.format()) return "formats differ";
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      // Both values are ARGB, so a differing alpha counts as well. They are printed in decimal:
      // opaque black, 0xFF000000, appears as 4278190080.
      if (expected.pixel(x, y) != actual.pixel(x, y)) {
        return "at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(expected.pixel(x, y)) +
               " expected, " + std::to_string(actual.pixel(x, y));
      }
    }
  }
  // Empty means equal; callers compare with "" so that gtest prints the text when there is a
  // difference.
  return "";
}

// Runs one file through Qt once, then holds both of our loaders, the image one and the packed one,
// to that result.
void ExpectSameOutcome(const std::string& path) {
  const Outcome qt = ThroughQt(path);
  for (const auto& [how, outcome] : {std::pair{"LoadPicture", Loaded(path)}, std::pair{"packed", Packed(path)}}) {
    // Two empty messages also match, so this line catches a loader that accepts what Qt refuses,
    // and the reverse.
    EXPECT_EQ(outcome.failure, qt.failure) << how;
    // With a failure on either side one image is null, and comparing would only add "sizes differ"
    // to the message mismatch already reported.
    if (qt.failure.empty() && outcome.failure.empty()) {
      EXPECT_EQ(Difference(qt.image, outcome.image), "") << how;
    }
  }
}

// ---- every file of the suite and the corpus -------------------------------

std::vector<std::string> CorpusFiles() {
  // Names keep their folder, so equal file names in two folders stay apart, and the test adds the
  // corpus root again through CorpusPath.
  std::vector<std::string> files;
  for (const char* folder : {"bmpsuite/g", "bmpsuite/q", "bmpsuite/b", "pictures"}) {
    for (const auto& entry : std::filesystem::directory_iterator(test::CorpusPath(folder))) {
      // The comparison is case-sensitive: a file ending in ".BMP" is not picked up.
      if (entry.path().extension() == ".bmp") files.push_back(std::string(folder) + "/" + entry.path().filename().string());
    }
  }
  // directory_iterator gives no particular order; sorting keeps the parameter order the same from
  // run to run.
  std::sort(files.begin(), files.end());
  return files;
}

using CorpusFile = testing::TestWithParam<std::string>;

TEST_P(CorpusFile, LoadsAsQtDecodesIt) { ExpectSameOutcome(test::CorpusPath(GetParam())); }

// The folders are read while the tests are registered, not inside a test, so a missing folder
// makes directory_iterator throw before the cases run.
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusFile, testing::ValuesIn(CorpusFiles()), test::CaseName());

// ---- crafted files the direct decode takes --------------------------------

struct Crafted {
  const char* name;
  BmpLayout layout;  // pixels filled with noise when empty
  int gap = 0;       // bytes between the headers and the pixels
};

// gtest finds this by argument-dependent lookup and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const Crafted& c, std::ostream* os) { *os << c.name; }

// The standard fixes the output of mt19937 for a given seed, so a failing case fails with the same
// bytes on another machine.
std::string Noise(std::size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::string noise(bytes, '\0');
  for (char& c : noise) c = static_cast<char>(random() & 0xFF);
  return noise;
}

// Rows are padded to a multiple of four bytes. Width 5 at 24 bits is 120 bits: (120 + 31) / 32 = 4
// words, so 16 bytes for 15 bytes of colour.
std::size_t RowBytes(int width, int bit_count) { return (static_cast<std::size_t>(width) * bit_count + 31) / 32 * 4; }

std::string CraftedFile(const Crafted& c) {
  BmpLayout layout = c.layout;
  if (layout.pixels.empty()) {
    // A negative height marks top-down rows, hence abs for the byte count. The seed follows the
    // size, so 17 x 9 uses 128; a negative sum wraps to a large unsigned value and stays
    // repeatable. Noise also lands in the row padding and in the fourth byte of 32-bit pixels, so
    // a loader that lets those bytes into the picture shows a difference.
    layout.pixels = Noise(RowBytes(layout.width, layout.bit_count) * static_cast<std::size_t>(std::abs(layout.height)),
                          static_cast<unsigned>(layout.width * 7 + layout.height));
  }
  test::FileBytes file = BuildBmp(layout);
  if (c.gap == 0) return file.Data();
  // Pixels further on, as a stated offset allows.
  std::string bytes = file.Data();
  // The pixel offset is a little-endian field at byte 10. Its two low bytes suffice for headers
  // under 64 KB, and the uint8_t casts stop a char of 0x80 or more from sign-extending.
  const std::uint32_t offset = static_cast<std::uint8_t>(bytes[10]) | static_cast<std::uint8_t>(bytes[11]) << 8;
  // Inserting at the old offset pushes the pixels back by the gap, so the stated offset has to
  // move with them: 54 with a gap of 37 would become 91.
  bytes.insert(offset, Noise(static_cast<std::size_t>(c.gap), 1));
  const std::uint32_t moved = offset + static_cast<std::uint32_t>(c.gap);
  for (int i = 0; i < 4; ++i) bytes[10 + i] = static_cast<char>(moved >> (8 * i));
  return bytes;
}

using CraftedBitmap = testing::TestWithParam<Crafted>;

TEST_P(CraftedBitmap, LoadsAsQtDecodesIt) {
  const TempFolder dir;
  ExpectSameOutcome(dir.Write("picture.bmp", CraftedFile(GetParam())));
}

// Red, green and blue exactly where plain 32-bit pixels keep them, so the bit-fields cases
// describe the ordinary layout in another way.
const std::vector<std::uint32_t> kPlainMasks = {0xFF0000, 0x00FF00, 0x0000FF};
const std::vector<std::uint32_t> kPlainMasksAlpha = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Widths, CraftedBitmap, testing::Values(
    Crafted{"w1_24bit",  {.width = 1, .height = 3}},
    Crafted{"w2_24bit",  {.width = 2, .height = 3}},
    Crafted{"w3_24bit",  {.width = 3, .height = 3}},
    Crafted{"w5_24bit",  {.width = 5, .height = 2}},
    Crafted{"w7_24bit",  {.width = 7, .height = 1}},
    Crafted{"w17_24bit", {.width = 17, .height = 9}},
    Crafted{"w1_32bit",  {.width = 1, .height = 2, .bit_count = 32}},
    Crafted{"w33_32bit", {.width = 33, .height = 5, .bit_count = 32}},
    // Around the packed layout's strips of 64 columns.
    Crafted{"w63_24bit", {.width = 63, .height = 4}},
    Crafted{"w64_24bit", {.width = 64, .height = 3}},
    Crafted{"w65_32bit", {.width = 65, .height = 3, .bit_count = 32}},
    Crafted{"w129_24bit_top_down", {.width = 129, .height = -5}}
), test::CaseName());
// These vary what stands around the pixels: row order, header size, masks, and a gap or a palette
// ahead of them. A decoder that assumed the pixels follow a fixed-size header would read the wrong
// bytes in several of these.
INSTANTIATE_TEST_SUITE_P(Layouts, CraftedBitmap, testing::Values(
    Crafted{"top_down_24bit",          {.width = 19, .height = -11}},
    Crafted{"top_down_32bit",          {.width = 19, .height = -11, .bit_count = 32}},
    Crafted{"gap_before_pixels",       {.width = 6, .height = 4}, 37},
    Crafted{"plain_bit_fields",        {.width = 9, .height = 5, .bit_count = 32, .compression = 3, .masks = kPlainMasks}},
    Crafted{"plain_bit_fields_alpha",  {.info_size = 124, .width = 9, .height = 5, .bit_count = 32, .compression = 3, .masks = kPlainMasksAlpha}},
    Crafted{"v5_header_24bit",         {.info_size = 124, .width = 10, .height = 6}},
    Crafted{"core_header_24bit",       {.info_size = 12, .width = 10, .height = 6}},
    Crafted{"palette_in_24bit",        {.width = 4, .height = 4, .colors_used = 2, .palette = {0x123456, 0xABCDEF}}}
), test::CaseName());
// Enough rows for several threads, each reading several pieces.
INSTANTIATE_TEST_SUITE_P(Large, CraftedBitmap, testing::Values(
    Crafted{"bottom_up_24bit",   {.width = 2001, .height = 1203}},
    Crafted{"top_down_32bit",    {.width = 1500, .height = -1301, .bit_count = 32}},
    Crafted{"wide_few_rows",     {.width = 16383, .height = 97}},
    // The largest sides the header check lets through.
    Crafted{"widest_row_24bit",  {.width = 32767, .height = 1}},
    Crafted{"widest_row_32bit",  {.width = 32767, .height = -2, .bit_count = 32}},
    Crafted{"tallest_column",    {.width = 1, .height = 32767}},
    Crafted{"tallest_top_down",  {.width = 2, .height = -32767, .bit_count = 32}}
), test::CaseName());
// clang-format on

// ---- files cut short -------------------------------------------------------

struct Cut {
  const char* name;
  BmpLayout layout;
  std::size_t dropped;  // bytes taken off the end
};

void PrintTo(const Cut& c, std::ostream* os) { *os << c.name; }

using CutBitmap = testing::TestWithParam<Cut>;

TEST_P(CutBitmap, IsRefusedAsQtsPathRefusesIt) {
  const Cut& cut = GetParam();
  // The gap is left at zero, so bytes dropped from the end are pixel bytes.
  std::string bytes = CraftedFile({cut.name, cut.layout});
  // The cut must not exceed the file size, or the subtraction wraps. For 4 x 4 at 24 bits the rows
  // take 12 bytes, so dropping 48 leaves the headers alone; for 5 x 3 at 32 bits, 20 bytes are one
  // whole row.
  bytes.resize(bytes.size() - cut.dropped);
  const TempFolder dir;
  const std::string path = dir.Write("picture.bmp", bytes);
  ExpectSameOutcome(path);
  // Agreement alone would also hold if the loaders all accepted the short file, so the refusal
  // itself is pinned here.
  EXPECT_EQ(Loaded(path).failure, "ビットマップイメージが不正です");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Short, CutBitmap, testing::Values(
    Cut{"last_byte_24bit",    {.width = 5, .height = 3}, 1},
    Cut{"last_row_32bit",     {.width = 5, .height = 3, .bit_count = 32}, 20},
    Cut{"large_last_byte",    {.width = 2001, .height = 1203}, 1},
    Cut{"all_pixels",         {.width = 4, .height = 4}, 48}
), test::CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
