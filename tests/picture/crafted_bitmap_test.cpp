// Bitmaps built byte by byte, each aimed at one check of the loader.
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bmp_bytes.h"
#include "picture/out_of_memory.h"
#include "picture/picture_loader.h"
#include "scratch_files.h"
#include "tests/support/address_sanitizer.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

using test::BmpLayout;
using test::BuildBmp;
using test::FileBytes;
using test::FileFault;
using test::TempFolder;

const std::string kInvalidBitmap = "ビットマップイメージが不正です";

// Takes ints so that values such as 0xA0 can be written in braces without a cast. Each keeps its
// low eight bits, and zeros are stored like other bytes instead of ending the string.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

Picture LoadBytes(const FileBytes& file) {
  // Named, not a temporary, so the folder object is still alive while LoadPicture reads the file.
  const TempFolder dir;
  return LoadPicture(dir.Write("picture.bmp", file.Data()));
}

std::string RefusalOf(const FileBytes& file) { return test::LoadFailure(file, "picture.bmp"); }

// ---- headers --------------------------------------------------------------

using SpoiledHeader = testing::TestWithParam<FileFault>;

// Each case spoils one thing in a file that is otherwise valid, so the refusal can be traced to
// that one change.
TEST_P(SpoiledHeader, IsRefusedAsInvalidBitmap) {
  // 2 x 2, 24 bits, 40-byte header: loads as it stands.
  FileBytes file = BuildBmp({.pixels = test::Rows24(2, 2, 0x336699)});
  // Proves that the file loads before it is spoiled. Without this, a mistake in the builder would
  // make every case pass for the wrong reason.
  ASSERT_EQ(LoadBytes(file).Width(), 2);
  GetParam().spoil(file);
  EXPECT_EQ(RefusalOf(file), kInvalidBitmap);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Truncated, SpoiledHeader, testing::Values(
    FileFault{"EmptyFile",              [](FileBytes& f) { f.Truncate(0); }},
    FileFault{"MagicOnly",              [](FileBytes& f) { f.Truncate(2); }},
    FileFault{"CutInInfoHeader",        [](FileBytes& f) { f.Truncate(30); }},
    FileFault{"CutInLastRow",           [](FileBytes& f) { f.Truncate(f.Size() - 1); }}
), test::CaseName());
// 'B' << 8 | 'M' is 0x424D; stored low byte first, it puts M before B. The InfoHeader cases change
// only the stated header size and leave the bytes that follow as they were.
INSTANTIATE_TEST_SUITE_P(Signature, SpoiledHeader, testing::Values(
    FileFault{"MagicSwapped",           [](FileBytes& f) { f.Patch16(0, 'B' << 8 | 'M'); }},
    FileFault{"InfoHeader16",           [](FileBytes& f) { f.Patch32(test::kBmpInfoSizeAt, 16); }},
    FileFault{"InfoHeader56",           [](FileBytes& f) { f.Patch32(test::kBmpInfoSizeAt, 56); }},
    FileFault{"InfoHeader64",           [](FileBytes& f) { f.Patch32(test::kBmpInfoSizeAt, 64); }}
), test::CaseName());
// There is no case for a negative height, since that is a valid top-down picture; a negative width
// has no such meaning. The compression cases leave the depth at 24 bits.
INSTANTIATE_TEST_SUITE_P(Fields, SpoiledHeader, testing::Values(
    FileFault{"ZeroWidth",              [](FileBytes& f) { f.Patch32(test::kBmpWidthAt, 0); }},
    FileFault{"NegativeWidth",          [](FileBytes& f) { f.Patch32(test::kBmpWidthAt, static_cast<std::uint32_t>(-2)); }},
    FileFault{"ZeroHeight",             [](FileBytes& f) { f.Patch32(test::kBmpHeightAt, 0); }},
    FileFault{"TwoPlanes",              [](FileBytes& f) { f.Patch16(test::kBmpPlanesAt, 2); }},
    FileFault{"TwoBitsPerPixel",        [](FileBytes& f) { f.Patch16(test::kBmpBitCountAt, 2); }},
    FileFault{"ZeroBitsPerPixel",       [](FileBytes& f) { f.Patch16(test::kBmpBitCountAt, 0); }},
    FileFault{"Rle8On24Bits",           [](FileBytes& f) { f.Patch32(test::kBmpCompressionAt, 1); }},
    FileFault{"BitFieldsOn24Bits",      [](FileBytes& f) { f.Patch32(test::kBmpCompressionAt, 3); }},
    FileFault{"EmbeddedJpeg",           [](FileBytes& f) { f.Patch32(test::kBmpCompressionAt, 4); }},
    FileFault{"EmbeddedPng",            [](FileBytes& f) { f.Patch32(test::kBmpCompressionAt, 5); }},
    FileFault{"AlphaBitFields",         [](FileBytes& f) { f.Patch32(test::kBmpCompressionAt, 6); }}
), test::CaseName());
// The intact file has 14 + 40 header bytes and two rows of 8, so its pixels start at 54 and it
// ends at 70. Offset 20 points into the info header. Offset 56 lies inside the file, but 56 + 16 =
// 72 runs two bytes past the end.
INSTANTIATE_TEST_SUITE_P(PixelOffset, SpoiledHeader, testing::Values(
    FileFault{"PastFileEnd",            [](FileBytes& f) { f.Patch32(test::kBmpPixelOffsetAt, 4000); }},
    FileFault{"InsideInfoHeader",       [](FileBytes& f) { f.Patch32(test::kBmpPixelOffsetAt, 20); }},
    FileFault{"RowsThenOverrunFile",    [](FileBytes& f) { f.Patch32(test::kBmpPixelOffsetAt, 56); }}
), test::CaseName());
// clang-format on

// ---- 16-bit sides -------------------------------------------------------

struct Sides {
  std::int32_t width;
  std::int32_t height;  // negative: top-down
  // Chooses both the file that is built and the outcome expected. ManyPixels uses the same struct
  // with a limit on the pixel count.
  bool fits;
};

void PrintTo(const Sides& c, std::ostream* os) { *os << c.width << " x " << c.height << (c.fits ? " fits" : " too large"); }

using PictureSides = testing::TestWithParam<Sides>;

// Sides up to 32767 load. Anything larger must be refused with the size message, not cut down to a
// side that fits.
TEST_P(PictureSides, LoadWhenTheyFitSixteenBitsAndAreRefusedWhole) {
  const Sides& c = GetParam();
  // Widened before abs because INT_MIN has no positive counterpart in int; here it becomes
  // 2147483648, the number the message must show.
  const long long height = std::abs(static_cast<long long>(c.height));
  // A too-large header needs no pixels: it must be refused before they are looked for.
  const std::string pixels = c.fits ? test::Rows24(c.width, static_cast<int>(height), 0x808080) : std::string();
  const FileBytes file = BuildBmp({.width = c.width, .height = c.height, .pixels = pixels});
  if (c.fits) {
    const Picture picture = LoadBytes(file);
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), height);
    // The last pixel of the last row shows that the picture was decoded to its far corner, not
    // merely given the right size.
    EXPECT_EQ(picture.Bitmap().pixel(c.width - 1, static_cast<int>(height) - 1), qRgb(0x80, 0x80, 0x80));
    return;
  }
  // The message gives the height without its sign: a header height of -32768 is reported as 32768.
  EXPECT_EQ(RefusalOf(file), "画像の大きさ " + std::to_string(c.width) + " x " + std::to_string(height) +
                                " は処理できません (幅と高さは 32767 まで)");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Fit, PictureSides, testing::Values(
    Sides{32767, 1,      true},
    Sides{1,     32767,  true},
    Sides{1,     -32767, true},
    Sides{4096,  4096,   true}
), test::CaseName());
// 32768 is the first side that does not fit. INT_MIN and INT_MAX also catch a loader that negates
// the height or multiplies the sides in 32 bits before checking them.
INSTANTIATE_TEST_SUITE_P(TooLarge, PictureSides, testing::Values(
    Sides{32768,   1,       false},
    Sides{1,       32768,   false},
    Sides{1,       -32768,  false},
    Sides{1,       INT_MIN, false},
    Sides{INT_MAX, INT_MAX, false}
), test::CaseName());
// clang-format on

// ---- pixel data: palettes, run lengths, bit fields --------------------------

struct PixelCase {
  const char* name;
  // Passed to BuildBmp as it stands, so it may describe a file that must be refused.
  BmpLayout layout;
  std::vector<QRgb> pixels;  // row by row from the top; empty: refused. Pixels a
                             // run-length stream skips are the first palette colour.
};

void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

// Two entries make 2 the first index outside the palette; with kThreeColours it is 3. The refusal
// cases depend on these lengths.
const std::vector<std::uint32_t> kTwoColours = {0x102030, 0x405060};
const std::vector<std::uint32_t> kThreeColours = {0x102030, 0x405060, 0x708090};
// kC0 to kC2 are the palette entries above with full alpha, which is how QImage::pixel returns
// them from a Format_RGB32 image. They must change together with the palettes.
constexpr QRgb kC0 = 0xFF102030;
constexpr QRgb kC1 = 0xFF405060;
constexpr QRgb kC2 = 0xFF708090;

// Describes a picture one row high with palette indices as pixels. The caller supplies the row's
// padding to four bytes.
BmpLayout Paletted(std::uint16_t bits, std::int32_t width, std::vector<std::uint32_t> palette, std::string pixels,
                 std::uint32_t colors_used = 0, std::uint32_t info_size = 40) {
  // A zero count in a 40-byte header stands for a full palette, 256 entries at 8 bits, so the real
  // length is filled in unless the caller states one. The 12-byte header has no such field and
  // implies the full palette: two entries suffice at 1 bit but are too few at 8.
  if (colors_used == 0 && info_size != 12) colors_used = static_cast<std::uint32_t>(palette.size());
  return {.info_size = info_size, .width = width, .height = 1, .bit_count = bits, .colors_used = colors_used,
          .palette = std::move(palette), .pixels = std::move(pixels)};
}

// 4 x 2 pictures; the stream's first row is the bottom one.
BmpLayout Rle8(std::string stream) {
  // Compression 1 is run-length coding of 8-bit indices. Four columns and two rows are enough to
  // show a run crossing a row end and a delta leaving the picture.
  return {.width = 4, .height = 2, .bit_count = 8, .compression = 1, .colors_used = 2, .palette = kTwoColours,
          .pixels = std::move(stream)};
}

// Compression 2 packs two indices into a byte. Three colours let the tests tell the two nibbles
// apart and still leave 3 as an invalid index.
BmpLayout Rle4(std::string stream) {
  return {.width = 4, .height = 2, .bit_count = 4, .compression = 2, .colors_used = 3, .palette = kThreeColours,
          .pixels = std::move(stream)};
}

// 2 x 1 pictures of 16-bit pixels; no masks means the 5-5-5 default.
BmpLayout Fields16(std::vector<std::uint32_t> masks, std::uint16_t first, std::uint16_t second, std::uint32_t info_size = 40) {
  // Decided before masks is moved from in the return statement. Compression 3 announces bit
  // fields; with 0 the masks are left out and the default layout applies.
  const std::uint32_t compression = masks.empty() ? 0 : 3;
  // Pixels are stored low byte first, so 0x7FFF becomes FF 7F. Two of them fill four bytes, and
  // the row needs no padding.
  return {.info_size = info_size, .width = 2, .height = 1, .bit_count = 16, .compression = compression, .masks = std::move(masks),
          .pixels = Bytes({first & 0xFF, first >> 8, second & 0xFF, second >> 8})};
}

// One pixel, low byte first: 0x00332211 is stored as 11 22 33 00. With red in the lowest mask that
// reads as red 0x11, green 0x22, blue 0x33.
BmpLayout Fields32(std::vector<std::uint32_t> masks, std::uint32_t pixel) {
  return {.width = 1, .height = 1, .bit_count = 32, .compression = 3, .masks = std::move(masks),
          .pixels = Bytes({static_cast<int>(pixel & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                           static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>(pixel >> 24)})};
}

using PixelData = testing::TestWithParam<PixelCase>;

// Runs each layout through the builder and the loader. An empty pixel list means that the file
// must be refused; otherwise the list has to cover the whole picture.
TEST_P(PixelData, DecodesOrIsRefusedAsInvalidBitmap) {
  const PixelCase& c = GetParam();
  const FileBytes file = BuildBmp(c.layout);
  if (c.pixels.empty()) {
    EXPECT_EQ(RefusalOf(file), kInvalidBitmap);
    return;
  }
  const Picture picture = LoadBytes(file);
  // Guards the index arithmetic below, which relies on the list and the picture having equally
  // many pixels.
  ASSERT_EQ(picture.Width() * picture.Height(), static_cast<int>(c.pixels.size()));
  for (int i = 0; i < static_cast<int>(c.pixels.size()); ++i) {
    // The list runs along the rows from the top, so in a picture four wide entry 5 is pixel (1,
    // 1).
    const int x = i % picture.Width();
    const int y = i / picture.Width();
    // Full QRgb values are compared, so alpha has to be 0xFF as well.
    EXPECT_EQ(picture.Bitmap().pixel(x, y), c.pixels[i]) << "at (" << x << ", " << y << ")";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Palette, PixelData, testing::Values(
    PixelCase{"EightBitInRange",          Paletted(8, 2, kTwoColours, Bytes({0, 1, 0, 0})),              {kC0, kC1}},
    PixelCase{"EightBitPastPalette",      Paletted(8, 2, kTwoColours, Bytes({0, 5, 0, 0})),              {}},
    PixelCase{"PaddingIsNoIndex",         Paletted(8, 1, kTwoColours, Bytes({1, 9, 9, 9})),              {kC1}},
    PixelCase{"OneBitMostSignificantFirst", Paletted(1, 3, kTwoColours, Bytes({0xA0, 0, 0, 0})),         {kC1, kC0, kC1}},
    PixelCase{"FourBitInRange",           Paletted(4, 2, kThreeColours, Bytes({0x21, 0, 0, 0})),         {kC2, kC1}},
    PixelCase{"FourBitPastPalette",       Paletted(4, 2, kThreeColours, Bytes({0x23, 0, 0, 0})),         {}},
    PixelCase{"StatedLongerThanRoom",     Paletted(8, 2, kTwoColours, Bytes({0, 1, 0, 0}), 300),         {}},
    PixelCase{"CoreHeaderFullPalette",    Paletted(1, 3, kTwoColours, Bytes({0xA0, 0, 0, 0}), 0, 12),    {kC1, kC0, kC1}},
    PixelCase{"CoreHeaderShortPalette",   Paletted(8, 2, kTwoColours, Bytes({1, 0, 0, 0}), 0, 12),       {}}
), test::CaseName());
// A count and an index make a run; after a zero byte, 0 ends the row, 1 ends the picture, 2 moves
// by the next two bytes, and 3 or more starts literal indices padded to an even length.
// DeltaWithinPicture moves two right and one row up, then writes two pixels at the end of the top
// row. RunPastRowEnd keeps four of its five pixels and must not wrap the fifth onto the next row.
// Pixels outside the picture are dropped, but an index outside the palette refuses the file.
INSTANTIATE_TEST_SUITE_P(RunLength8, PixelData, testing::Values(
    PixelCase{"EncodedRows",              Rle8(Bytes({4, 1, 0, 0, 4, 0, 0, 1})),                         {kC0, kC0, kC0, kC0, kC1, kC1, kC1, kC1}},
    PixelCase{"AbsoluteRun",              Rle8(Bytes({0, 4, 1, 0, 0, 1, 0, 0, 2, 1, 2, 0, 0, 1})),       {kC1, kC1, kC0, kC0, kC1, kC0, kC0, kC1}},
    PixelCase{"OddAbsoluteRunPadded",     Rle8(Bytes({0, 3, 1, 0, 1, 0, 1, 0, 0, 0, 4, 1, 0, 1})),       {kC1, kC1, kC1, kC1, kC1, kC0, kC1, kC0}},
    PixelCase{"DeltaWithinPicture",       Rle8(Bytes({0, 2, 2, 1, 2, 1, 0, 1})),                         {kC0, kC0, kC1, kC1, kC0, kC0, kC0, kC0}},
    PixelCase{"EarlyEndOfLine",           Rle8(Bytes({2, 1, 0, 0, 4, 1, 0, 1})),                         {kC1, kC1, kC1, kC1, kC1, kC1, kC0, kC0}},
    PixelCase{"EarlyEndOfBitmap",         Rle8(Bytes({4, 1, 0, 1})),                                     {kC0, kC0, kC0, kC0, kC1, kC1, kC1, kC1}},
    PixelCase{"RunPastRowEnd",            Rle8(Bytes({5, 1, 0, 1})),                                     {kC0, kC0, kC0, kC0, kC1, kC1, kC1, kC1}},
    PixelCase{"RunPastRowEndThenNextRow", Rle8(Bytes({6, 1, 0, 0, 2, 1, 0, 1})),                         {kC1, kC1, kC0, kC0, kC1, kC1, kC1, kC1}},
    PixelCase{"AbsolutePastRowEnd",       Rle8(Bytes({0, 6, 1, 0, 1, 0, 1, 1, 0, 0, 0, 3, 0, 1, 1, 0, 0, 1})), {kC0, kC1, kC1, kC0, kC1, kC0, kC1, kC0}},
    PixelCase{"IndexPastPalette",         Rle8(Bytes({4, 2, 0, 1})),                                     {}},
    PixelCase{"AbsoluteIndexPastPalette", Rle8(Bytes({0, 3, 0, 1, 7, 0, 0, 1})),                         {}},
    PixelCase{"DeltaPastRight",           Rle8(Bytes({0, 2, 5, 0, 3, 1, 0, 0, 4, 1, 0, 1})),             {kC1, kC1, kC1, kC1, kC0, kC0, kC0, kC0}},
    PixelCase{"DeltaPastBottom",          Rle8(Bytes({0, 2, 0, 3, 4, 1, 0, 1})),                         {kC0, kC0, kC0, kC0, kC0, kC0, kC0, kC0}},
    PixelCase{"DeltasFarOutside",         Rle8(Bytes({0, 2, 255, 255, 0, 2, 255, 255, 0, 3, 1, 1, 1, 0, 0, 1})), {kC0, kC0, kC0, kC0, kC0, kC0, kC0, kC0}},
    PixelCase{"RowPastTop",               Rle8(Bytes({4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 1})),             {kC1, kC1, kC1, kC1, kC1, kC1, kC1, kC1}},
    PixelCase{"NoEndMark",                Rle8(Bytes({4, 1, 0, 0, 4, 1})),                               {}},
    PixelCase{"AbsoluteRunCutByFileEnd",  Rle8(Bytes({0, 4, 1, 0})),                                     {}}
), test::CaseName());
// A run alternates between the high and low nibble: 4, 0x12 gives 1 2 1 2. A run of one never uses
// the low nibble, so 1, 0x13 loads although 3 is no valid index, while 2, 0x13 is refused. Literal
// nibbles are padded to an even number of bytes: five of them take three bytes and one of padding.
INSTANTIATE_TEST_SUITE_P(RunLength4, PixelData, testing::Values(
    PixelCase{"NibblesAlternate",         Rle4(Bytes({4, 0x12, 0, 0, 4, 0x20, 0, 1})),                   {kC2, kC0, kC2, kC0, kC1, kC2, kC1, kC2}},
    PixelCase{"UnusedLowNibbleIgnored",   Rle4(Bytes({1, 0x13, 3, 0x22, 0, 0, 4, 0, 0, 1})),             {kC0, kC0, kC0, kC0, kC1, kC2, kC2, kC2}},
    PixelCase{"UsedLowNibblePastPalette", Rle4(Bytes({2, 0x13, 0, 1})),                                  {}},
    PixelCase{"AbsoluteNibbles",          Rle4(Bytes({0, 3, 0x12, 0x00, 1, 0x00, 0, 0, 4, 0x11, 0, 1})), {kC1, kC1, kC1, kC1, kC1, kC2, kC0, kC0}},
    PixelCase{"AbsolutePastPalette",      Rle4(Bytes({0, 3, 0x12, 0x30, 0, 1})),                         {}},
    PixelCase{"RunPastRowEnd",            Rle4(Bytes({5, 0x11, 0, 1})),                                  {kC0, kC0, kC0, kC0, kC1, kC1, kC1, kC1}},
    PixelCase{"AbsolutePastRowEnd",       Rle4(Bytes({0, 5, 0x12, 0x12, 0x20, 0, 0, 0, 4, 0x22, 0, 1})), {kC2, kC2, kC2, kC2, kC1, kC2, kC1, kC2}}
), test::CaseName());
// Channels are scaled to eight bits: 0x4210 holds 16 in each five-bit channel, which becomes 0x84,
// and 31 becomes 0xFF. The refused masks share a bit (0xF800 and 0x0FE0 both hold 0x0800), have a
// gap, are empty, lie above the pixel's 16 bits, or are ten bits wide.
INSTANTIATE_TEST_SUITE_P(BitFields, PixelData, testing::Values(
    PixelCase{"Default555FullRange",      Fields16({}, 0x7FFF, 0x4210),                                  {0xFFFFFFFF, 0xFF848484}},
    PixelCase{"Masks565FullRange",        Fields16({0xF800, 0x07E0, 0x001F}, 0xFFFF, 0xF800),           {0xFFFFFFFF, 0xFFFF0000}},
    PixelCase{"MasksInV5Header",          Fields16({0x001F, 0x07E0, 0xF800}, 0x001F, 0x07E0, 124),      {0xFFFF0000, 0xFF00FF00}},
    PixelCase{"Masks32Reordered",         Fields32({0x000000FF, 0x0000FF00, 0x00FF0000}, 0x00332211),   {0xFF112233}},
    PixelCase{"OverlappingMasks",         Fields16({0xF800, 0x0FE0, 0x001F}, 0, 0),                     {}},
    PixelCase{"GappedMask",               Fields16({0xF00F, 0x07E0, 0x0010}, 0, 0),                     {}},
    PixelCase{"NoGreenBits",              Fields16({0xFF00, 0x0000, 0x00FF}, 0, 0),                     {}},
    PixelCase{"MaskBeyondPixel",          Fields16({0x1F0000, 0x07E0, 0x001F}, 0, 0),                   {}},
    PixelCase{"ChannelWiderThan8Bits",    Fields32({0x3FF00000, 0x000FFC00, 0x000003FF}, 0),            {}}
), test::CaseName());
// clang-format on

// ---- pictures of many pixels ----------------------------------------------

// A run-length picture of one end mark: a few bytes on disk however large.
FileBytes EmptyRunLength(std::int32_t width, std::int32_t height) {
  // The stream ends the picture at once, so every pixel is skipped and takes the only palette
  // colour. The file is 14 + 40 + 4 + 2 = 60 bytes for any size.
  return BuildBmp({.width = width, .height = height, .bit_count = 8, .compression = 1, .colors_used = 1,
                   .palette = {0xFFFFFF}, .pixels = Bytes({0, 1})});
}

using ManyPixels = testing::TestWithParam<Sides>;

// Qt's decoder stops at 16384 x 16384 pixels, well inside 16-bit sides; past
// it the refusal says so instead of calling the picture invalid.
TEST_P(ManyPixels, LoadUpToWhatTheDecoderTakesAndAreRefusedWholeBeyond) {
  // Only the sizes are checked after a load; comparing hundreds of millions of pixels would add
  // time and nothing about the limit.
  const Sides& c = GetParam();
  const FileBytes file = EmptyRunLength(c.width, c.height);
  if (c.fits) {
    const Picture picture = LoadBytes(file);
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), c.height);
    return;
  }
  // The limit in the message is 16384 * 16384 = 268435456 pixels. The sides here all fit in 16
  // bits, so the message about sides would be the wrong one.
  EXPECT_EQ(RefusalOf(file), "画像の大きさ " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                                " は処理できません (画素数は 268435456 まで)");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Fit, ManyPixels, testing::Values(
    Sides{16384, 16384, true},  // 256 MB as decoded: twice Qt's default limit
    Sides{32767, 8192,  true}
), test::CaseName());
// The first two are just over the limit: 16385 x 16384 has 16384 pixels too many, and 32767 x 8193
// has 268460031, where 8192 rows still fit.
INSTANTIATE_TEST_SUITE_P(TooMany, ManyPixels, testing::Values(
    Sides{16385, 16384, false},
    Sides{32767, 8193,  false},
    Sides{32767, 32767, false}
), test::CaseName());
// clang-format on

// ---- memory ---------------------------------------------------------------

std::size_t AddressSpaceInUse() {
  // The kernel reports the size of this process's address space here, the quantity that RLIMIT_AS
  // caps.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // Seven characters skip the label; stoull then passes over the blanks and stops at the unit.
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;  // kB
  }
  return 0;
}

// Loads `path` with the address space capped `headroom` bytes above what is
// in use, and exits with 0 for the memory message.
[[noreturn]] void LoadUnderCap(const std::string& path, std::size_t headroom) {
  // The limit covers the whole address space, including what is mapped already, so the headroom is
  // added to the present use. It must be measured just before the cap is set.
  const rlim_t cap = AddressSpaceInUse() + headroom;
  const rlimit limit{cap, cap};
  setrlimit(RLIMIT_AS, &limit);
  try {
    LoadPicture(path);
    // _Exit leaves without running destructors or exit handlers, which might themselves need
    // memory under the cap. Code 2 means that the picture loaded after all.
    std::_Exit(2);
  } catch (const EOutOfMemory& e) {
    // Code 3 separates the right exception with the wrong text from code 1, which stands for a
    // different exception.
    std::_Exit(e.Message() == "メモリが不足しています" ? 0 : 3);
  } catch (const std::exception& e) {
    // The text goes to stderr, which GoogleTest captures from the child and shows when the exit
    // code is not the expected one.
    std::fprintf(stderr, "%s\n", e.what());
    std::_Exit(1);
  }
}

struct Headroom {
  const char* name;
  // Room above the address space in use when the cap is set, not a total.
  std::size_t bytes;
};

void PrintTo(const Headroom& c, std::ostream* os) { *os << c.name; }

using ExhaustedMemory = testing::TestWithParam<Headroom>;

// 16384 x 16384 takes 256 MB as Qt decodes it and 1 GB as held: the first
// headroom fails inside Qt's reader, the second in the conversion after it.
TEST_P(ExhaustedMemory, GivesTheMemoryMessageNotACrashOrABitmapMessage) {
#if defined(TESSMO_ASAN)
  // The skip has to come first, before the file is written and the child process is started.
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space; a cap on it cannot be set";
#endif
  const TempFolder dir;
  // The file is tiny although the picture is huge, so memory runs out while decoding and not while
  // reading the file.
  const std::string path = dir.Write("huge.bmp", EmptyRunLength(16384, 16384).Data());
  // In this style the child starts the test program afresh and runs this test again up to the next
  // line, instead of continuing from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The cap is set inside the child and ends with it, so later tests keep their full address
  // space.
  EXPECT_EXIT(LoadUnderCap(path, GetParam().bytes), testing::ExitedWithCode(0), "");
}

// 64 MB cannot hold the 256 MB that decoding takes. 512 MB can, but leaves about 256 MB for a
// conversion that needs 1 GB. Both cases must end in the same message.
INSTANTIATE_TEST_SUITE_P(Headroom, ExhaustedMemory,
                         testing::Values(Headroom{"64MB", std::size_t{64} << 20}, Headroom{"512MB", std::size_t{512} << 20}),
                         test::CaseName());

}  // namespace
}  // namespace tessmo
