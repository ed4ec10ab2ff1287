// Icons load as pictures that are not bitmaps: a size, no pixels to change.
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "picture/graphic_error.h"
#include "picture/picture_loader.h"
#include "scratch_files.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

using test::FileBytes;
using test::FileFault;

// An icon file is a 6-byte directory, one 16-byte entry per image, then the image data. The
// offsets below count from the start of the file and hold for a single entry, which puts the image
// at 6 + 16 = 22.
constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kReservedAt = 0;
constexpr std::size_t kTypeAt = 2;
constexpr std::size_t kCountAt = 4;
// Width and height are neighbouring single bytes, so one 16-bit patch here sets both.
constexpr std::size_t kEntryWidthAt = kDirectorySize + 0;
constexpr std::size_t kEntryBytesAt = kDirectorySize + 8;
constexpr std::size_t kEntryOffsetAt = kDirectorySize + 12;
constexpr std::size_t kImageAt = kDirectorySize + kEntrySize;
constexpr std::uint32_t kDibHeaderSize = 40;

// One 32-bit image: the directory, its entry, then a 40-byte DIB header whose
// height counts the colour rows and the transparency mask rows together.
FileBytes BuildIcon(int side) {
  const std::uint32_t colour_bytes = static_cast<std::uint32_t>(side * side * 4);
  // The mask has one bit per pixel in rows padded to four bytes. Side 16 gives 4 * 16 = 64 bytes,
  // which with 1024 colour bytes and the 40-byte header makes an image of 1128.
  const std::uint32_t mask_bytes = static_cast<std::uint32_t>((side + 31) / 32 * 4 * side);
  const std::uint32_t image_bytes = kDibHeaderSize + colour_bytes + mask_bytes;
  // The entry has one byte per side, which cannot hold 256; the format writes 0 for it.
  const auto stored = static_cast<std::uint8_t>(side == 256 ? 0 : side);
  FileBytes f;
  // Reserved word, type 1 for an icon, and a count of one image.
  f.Put16(0).Put16(1).Put16(1);
  f.Put8(stored).Put8(stored).Put8(0).Put8(0).Put16(1).Put16(32).Put32(image_bytes).Put32(kImageAt);
  f.Put32(kDibHeaderSize).Put32(side).Put32(2 * side).Put16(1).Put16(32).Put32(0);
  f.Put32(colour_bytes + mask_bytes).Put32(0).Put32(0).Put32(0).Put32(0);
  // Stored as blue, green, red, alpha, so each pixel is qRgb(0x10, 0x20, 0x30). Three different
  // values make a swapped channel visible.
  for (int i = 0; i < side * side; ++i) f.Put8(0x30).Put8(0x20).Put8(0x10).Put8(0xFF);
  // Clear mask bits mean that the pixel is drawn, so the picture stays opaque throughout.
  f.PutZeros(mask_bytes);
  return f;
}

// The folder object is gone once this returns, so the tests look at a Picture whose source folder
// no longer has an owner.
Picture LoadIconBytes(const FileBytes& file) {
  const test::TempFolder dir;
  return LoadPicture(dir.Write("picture.ico", file.Data()));
}

class IconSides : public testing::TestWithParam<int> {};

// Expects the plain side even for 256, where the directory says 0, and half the DIB height, since
// that counts the mask rows too.
TEST_P(IconSides, LoadAsNonBitmapWithTheirSize) {
  const Picture icon = LoadIconBytes(BuildIcon(GetParam()));
  EXPECT_EQ(icon.Kind(), PictureKind::Icon);
  EXPECT_FALSE(icon.IsBitmap());
  EXPECT_EQ(icon.Width(), GetParam());
  EXPECT_EQ(icon.Height(), GetParam());
  EXPECT_EQ(icon.Shown().size(), QSize(GetParam(), GetParam()));
  EXPECT_EQ(icon.Shown().pixel(0, 0), qRgb(0x10, 0x20, 0x30));
  // A try block rather than EXPECT_THROW, because the message is checked as well as the type.
  try {
    (void)icon.Bitmap();
    ADD_FAILURE() << "an icon gave its pixels";
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "ビットマップを持っている時のみイメージの変更が可能です");
  }
}

// Side 16 needs padding in its mask rows (2 bytes to 4), 32 fills them exactly, and 256 is the
// side stored as 0.
INSTANTIATE_TEST_SUITE_P(Sides, IconSides, testing::Values(16, 32, 256),
                         test::CaseName());

using BrokenIcon = testing::TestWithParam<FileFault>;

// Starts from the same kind of icon that IconSides loads, so the one change made by spoil is what
// causes the refusal.
TEST_P(BrokenIcon, IsRefusedAsInvalidIcon) {
  FileBytes file = BuildIcon(16);
  GetParam().spoil(file);
  EXPECT_EQ(test::LoadFailure(file, "picture.ico"), "アイコンイメージが不正です");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Directory, BrokenIcon, testing::Values(
    FileFault{"EmptyFile",          [](FileBytes& f) { f.Truncate(0); }},
    FileFault{"CutInDirectory",     [](FileBytes& f) { f.Truncate(4); }},
    FileFault{"ReservedSet",        [](FileBytes& f) { f.Patch16(kReservedAt, 1); }},
    FileFault{"CursorType",         [](FileBytes& f) { f.Patch16(kTypeAt, 2); }},
    FileFault{"NoImages",           [](FileBytes& f) { f.Patch16(kCountAt, 0); }},
    FileFault{"MoreEntriesThanFile", [](FileBytes& f) { f.Patch16(kCountAt, 0xFFFF); }}
), test::CaseName());
// The intact file is 22 + 1128 = 1150 bytes. Cutting 100 leaves the entry promising more than is
// there, 1 << 20 lies far past the end, and offset 2 points back into the directory. The bit count
// sits 14 bytes into the DIB header. SizeDisagrees writes 0x2020, 32 for both sides, while the DIB
// still describes 16.
INSTANTIATE_TEST_SUITE_P(Image, BrokenIcon, testing::Values(
    FileFault{"CutInImage",         [](FileBytes& f) { f.Truncate(f.Size() - 100); }},
    FileFault{"ZeroImageBytes",     [](FileBytes& f) { f.Patch32(kEntryBytesAt, 0); }},
    FileFault{"OffsetPastEnd",      [](FileBytes& f) { f.Patch32(kEntryOffsetAt, 1 << 20); }},
    FileFault{"OffsetIntoDirectory", [](FileBytes& f) { f.Patch32(kEntryOffsetAt, 2); }},
    FileFault{"ImageNeitherDibNorPng", [](FileBytes& f) { f.Patch32(kImageAt, 0xDEADBEEF); }},
    FileFault{"ImageBitCountInvalid", [](FileBytes& f) { f.Patch16(kImageAt + 14, 7); }},
    FileFault{"SizeDisagrees",      [](FileBytes& f) { f.Patch16(kEntryWidthAt, 32 | 32 << 8); }}
), test::CaseName());
// The decoder takes the size from the directory and the rest from the DIB,
// so the two must agree and the entry must hold everything the DIB promises.
INSTANTIATE_TEST_SUITE_P(DibAgainstDirectory, BrokenIcon, testing::Values(
    // Found by fuzzing: a palette count negative as an int loaded colours nobody wrote.
    FileFault{"PaletteCountNegative", [](FileBytes& f) { f.Patch16(kImageAt + 14, 4); f.Patch32(kImageAt + 32, 0x80000000); }},
    FileFault{"PaletteCountAboveBits", [](FileBytes& f) { f.Patch16(kImageAt + 14, 4); f.Patch32(kImageAt + 32, 17); }},
    FileFault{"MaskRowsMissing",    [](FileBytes& f) { f.Truncate(f.Size() - 4); f.Patch32(kEntryBytesAt, static_cast<std::uint32_t>(f.Size() - kImageAt)); }},
    FileFault{"DibWiderThanEntry",  [](FileBytes& f) { f.Patch32(kImageAt + 4, 2048); }},
    FileFault{"DibHeightNotTwiceEntry", [](FileBytes& f) { f.Patch32(kImageAt + 8, 16); }},
    FileFault{"DibCompressed",      [](FileBytes& f) { f.Patch32(kImageAt + 16, 1); }}
), test::CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
