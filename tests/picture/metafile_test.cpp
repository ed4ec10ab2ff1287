// Placeable metafiles load as pictures that are not bitmaps, sized by their
// bounding box at 96 pixels per inch.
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

// The four bytes that open a placeable metafile; a file without them starts directly with the
// metafile header.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
// Key (4 bytes), handle (2) and box (8) come first. The inch and a reserved field of 4 bytes
// follow, which puts the checksum at 20 and the metafile header at 22.
constexpr std::size_t kInchAt = 14;
constexpr std::size_t kChecksumAt = 20;
constexpr std::size_t kHeaderAt = 22;
constexpr std::size_t kSizeWordsAt = kHeaderAt + 6;
// The metafile header is nine 16-bit words, 18 bytes, so the records start at byte 40.
constexpr std::size_t kFirstRecordAt = kHeaderAt + 18;
constexpr std::uint16_t kSetWindowExt = 0x020C;

// Corners are in logical units, of which inch make up one inch; a side in pixels is its length *
// 96 / inch. Signed corners let the box start left of or above zero.
struct Box {
  std::int16_t left, top, right, bottom;
  std::uint16_t inch;
};

// The checksum is the XOR of the ten words before it, so this has to run after the last change to
// those 20 bytes, and the checksum field must already exist to be patched.
void PutChecksum(FileBytes& f) {
  std::uint16_t sum = 0;
  for (std::size_t at = 0; at < kChecksumAt; at += 2) {
    // The casts to uint8_t matter: a negative char would sign-extend and set the high byte of the
    // word.
    sum ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(f.Data()[at]) | static_cast<std::uint8_t>(f.Data()[at + 1]) << 8);
  }
  f.Patch16(kChecksumAt, sum);
}

// The placeable header, the 9-word metafile header, one record and the end record.
FileBytes BuildMetafile(const Box& box) {
  // Sizes are in 16-bit words. The record is a 4-byte size, a 2-byte function and two 2-byte
  // arguments: 10 bytes, 5 words. The end record has no arguments and takes 3, so the total is 9 +
  // 5 + 3 = 17.
  constexpr std::uint32_t kRecordWords = 5;
  constexpr std::uint32_t kEndWords = 3;
  constexpr std::uint32_t kTotalWords = 9 + kRecordWords + kEndWords;
  FileBytes f;
  f.Put32(kPlaceableKey).Put16(0);
  f.Put16(static_cast<std::uint16_t>(box.left)).Put16(static_cast<std::uint16_t>(box.top));
  f.Put16(static_cast<std::uint16_t>(box.right)).Put16(static_cast<std::uint16_t>(box.bottom));
  // The last word is a placeholder for the checksum that PutChecksum fills in.
  f.Put16(box.inch).Put32(0).Put16(0);
  PutChecksum(f);
  // Type, header words, version, total size, object count, largest record, and an unused word. The
  // placeable header is not part of the total.
  f.Put16(1).Put16(9).Put16(0x0300).Put32(kTotalWords).Put16(0).Put32(kRecordWords).Put16(0);
  f.Put32(kRecordWords).Put16(kSetWindowExt).Put16(100).Put16(100);
  f.Put32(kEndWords).Put16(0);
  return f;
}

Picture LoadMetafileBytes(const FileBytes& file) {
  const test::TempFolder dir;
  return LoadPicture(dir.Write("picture.wmf", file.Data()));
}

std::string MetafileRefusal(const FileBytes& file) { return test::LoadFailure(file, "picture.wmf"); }

struct MetafileSize {
  Box box;
  int width;
  int height;
};

// The size cases are instantiated without a name generator and are known only by index, so this
// text is what identifies a failing box.
void PrintTo(const MetafileSize& c, std::ostream* os) {
  *os << "(" << c.box.left << ", " << c.box.top << ")-(" << c.box.right << ", " << c.box.bottom << ") at "
      << c.box.inch << " per inch";
}

using MetafileSizes = testing::TestWithParam<MetafileSize>;

// The box alone decides the size: 200 units at 96 per inch give 200 pixels, and 1000 at 2540 give
// 37.8, rounded to 38. The window extent of 100 x 100 set by the record plays no part.
TEST_P(MetafileSizes, AreTheBoxAtNinetySixPixelsPerInch) {
  const Picture picture = LoadMetafileBytes(BuildMetafile(GetParam().box));
  EXPECT_EQ(picture.Kind(), PictureKind::Metafile);
  EXPECT_FALSE(picture.IsBitmap());
  EXPECT_EQ(picture.Width(), GetParam().width);
  EXPECT_EQ(picture.Height(), GetParam().height);
  EXPECT_THROW((void)picture.Bitmap(), EInvalidGraphicOperation);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Units, MetafileSizes, testing::Values(
    MetafileSize{{0, 0, 1440, 720, 1440},     96, 48},
    MetafileSize{{-100, -50, 100, 50, 96},    200, 100},
    MetafileSize{{0, 0, 1000, 1000, 2540},    38, 38},   // 37.8 rounds up
    MetafileSize{{0, 0, 2540, 1270, 2540},    96, 48}
));
// clang-format on

TEST(MetafileTooLarge, IsRefusedWithTheSizeAndTheLimit) {
  // One unit per inch makes 32767 * 96 = 3145632 pixels across and 96 * 96 = 9216 down. Only the
  // width breaks the limit, yet the message names both.
  EXPECT_EQ(MetafileRefusal(BuildMetafile({0, 0, 32767, 96, 1})),
            "画像の大きさ 3145632 x 9216 は処理できません (幅と高さは 32767 まで)");
}

using BrokenMetafile = testing::TestWithParam<FileFault>;

// The starting file describes a valid 96 x 96 pixel picture, so a refusal comes from the spoiled
// part.
TEST_P(BrokenMetafile, IsRefusedAsInvalidMetafile) {
  FileBytes file = BuildMetafile({0, 0, 96, 96, 96});
  GetParam().spoil(file);
  EXPECT_EQ(MetafileRefusal(file), "メタファイルが不正です");
}

// Sets a placeable-header field and keeps the checksum right, so only the field is wrong.
std::function<void(FileBytes&)> Field(std::size_t at, std::uint16_t value) {
  // Captured by value, since the function runs long after Field has returned. The checksum is
  // recomputed after the patch; otherwise each case would be refused for its checksum and prove
  // nothing about the field.
  return [at, value](FileBytes& f) {
    f.Patch16(at, value);
    PutChecksum(f);
  };
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(PlaceableHeader, BrokenMetafile, testing::Values(
    FileFault{"EmptyFile",           [](FileBytes& f) { f.Truncate(0); }},
    FileFault{"WrongKey",            [](FileBytes& f) { f.Patch32(0, 0x9AC6CDD6); }},
    FileFault{"ChecksumOff",         [](FileBytes& f) { f.Patch16(kChecksumAt, static_cast<std::uint16_t>(f.Data()[kChecksumAt] ^ 1)); }},
    FileFault{"ZeroInch",            Field(kInchAt, 0)},
    FileFault{"EmptyWidth",          Field(10, 0)},
    FileFault{"UpsideDownBox",       Field(12, static_cast<std::uint16_t>(-5))},
    FileFault{"NotPlaceable",        [](FileBytes& f) { f = FileBytes().PutText(f.Data().substr(kHeaderAt)); }}
), test::CaseName());
// These bytes lie behind the part the checksum covers, so plain patches are enough. The true size
// is 17 words: 1000 reaches past the file, and 4 is less than the nine-word header itself.
INSTANTIATE_TEST_SUITE_P(MetafileHeader, BrokenMetafile, testing::Values(
    FileFault{"CutInHeader",         [](FileBytes& f) { f.Truncate(kHeaderAt + 10); }},
    FileFault{"UnknownType",         [](FileBytes& f) { f.Patch16(kHeaderAt, 3); }},
    FileFault{"HeaderNotNineWords",  [](FileBytes& f) { f.Patch16(kHeaderAt + 2, 8); }},
    FileFault{"UnknownVersion",      [](FileBytes& f) { f.Patch16(kHeaderAt + 4, 0x0200); }},
    FileFault{"SizePastFileEnd",     [](FileBytes& f) { f.Patch32(kSizeWordsAt, 1000); }},
    FileFault{"SizeBelowHeader",     [](FileBytes& f) { f.Patch32(kSizeWordsAt, 4); }}
), test::CaseName());
// A record of 9 words from word 9 would end at 18, past the total of 17. The end record starts 10
// bytes after the first, so its function is at +14; overwriting it leaves no end. The last case
// adds 4 bytes and raises the size to 19, so size and file agree and only the two words behind the
// end record are wrong.
INSTANTIATE_TEST_SUITE_P(Records, BrokenMetafile, testing::Values(
    FileFault{"ZeroWordRecord",      [](FileBytes& f) { f.Patch32(kFirstRecordAt, 0); }},
    FileFault{"RecordOverrunsSize",  [](FileBytes& f) { f.Patch32(kFirstRecordAt, 9); }},
    FileFault{"NoEndRecord",         [](FileBytes& f) { f.Patch16(kFirstRecordAt + 14, kSetWindowExt); }},
    FileFault{"WordsAfterEndRecord", [](FileBytes& f) { f.PutZeros(4); f.Patch32(kSizeWordsAt, 19); }}
), test::CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
