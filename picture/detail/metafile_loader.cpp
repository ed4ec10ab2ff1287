/*
 * Checks a placeable metafile from the outside in and turns its bounding box into a picture size.
 * LoadMetafile first reads just the fixed 40-byte head and verifies key, checksum, box and
 * metafile header. Only then does it read as many bytes as that header states and walk the
 * records. A failed check raises through Require, so the Picture is built only after the whole
 * walk has succeeded.
 */
#include "picture/detail/metafile_loader.h"

#include <cstdint>

#include "picture/detail/little_endian.h"
#include "picture/graphic_error.h"

namespace tessmo {

namespace {

// The placeable header, 22 bytes.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint64_t kKeyAt = 0;
constexpr std::uint64_t kLeftAt = 6;
constexpr std::uint64_t kTopAt = 8;
constexpr std::uint64_t kRightAt = 10;
constexpr std::uint64_t kBottomAt = 12;
constexpr std::uint64_t kInchAt = 14;
constexpr std::uint64_t kChecksumAt = 20;
constexpr std::uint64_t kPlaceableSize = 22;

// The metafile header that follows it, 9 words; sizes count 16-bit words.
constexpr std::uint64_t kTypeAt = kPlaceableSize + 0;
constexpr std::uint64_t kHeaderWordsAt = kPlaceableSize + 2;
constexpr std::uint64_t kVersionAt = kPlaceableSize + 4;
constexpr std::uint64_t kSizeWordsAt = kPlaceableSize + 6;
constexpr std::uint16_t kHeaderWords = 9;
constexpr std::uint16_t kMemoryType = 1;
constexpr std::uint16_t kDiskType = 2;
constexpr std::uint16_t kVersion1 = 0x0100;
constexpr std::uint16_t kVersion3 = 0x0300;
constexpr std::uint64_t kWordSize = 2;

// Each record: its size in words (32 bits), its function (16 bits), parameters.
constexpr std::uint64_t kRecordFunctionAt = 4;
constexpr std::uint32_t kSmallestRecordWords = 3;
constexpr std::uint16_t kEndOfFileFunction = 0;

constexpr int kPixelsPerInch = 96;

void Require(bool condition) {
  if (!condition) RaiseInvalidMetafile();
}

// The XOR of the ten words before the checksum.
std::uint16_t Checksum(const QByteArray& file) {
  std::uint16_t sum = 0;
  for (std::uint64_t at = 0; at < kChecksumAt; at += kWordSize) sum ^= Read16(file, at);
  return sum;
}

// Logical units to pixels, rounded to nearest.
long long Pixels(int units, int units_per_inch) {
  // Adding half the divisor rounds to nearest: 1000 units at 1440 per inch give (96000 + 720) /
  // 1440 = 67, where plain division gives 66.
  return (static_cast<long long>(units) * kPixelsPerInch + units_per_inch / 2) / units_per_inch;
}

void CheckMetafileHeader(const QByteArray& file, std::uint64_t file_size) {
  const std::uint16_t type = Read16(file, kTypeAt);
  const std::uint16_t version = Read16(file, kVersionAt);
  Require((type == kMemoryType || type == kDiskType) && Read16(file, kHeaderWordsAt) == kHeaderWords &&
          (version == kVersion1 || version == kVersion3));
  // The 64-bit kWordSize widens the product, so even 0xFFFFFFFF words cannot wrap round and slip
  // under file_size.
  const std::uint64_t end = kPlaceableSize + kWordSize * Read32(file, kSizeWordsAt);
  Require(end >= kPlaceableSize + kWordSize * kHeaderWords && end <= file_size);
}

// The records must tile the stated size exactly and end with the end record.
void CheckRecords(const QByteArray& file) {
  const std::uint64_t end = kPlaceableSize + kWordSize * Read32(file, kSizeWordsAt);
  std::uint64_t at = kPlaceableSize + kWordSize * kHeaderWords;
  for (;;) {
    // The size and function fields take six bytes, the smallest record, so that much must remain
    // before they are read.
    Require(at + kWordSize * kSmallestRecordWords <= end);
    const std::uint64_t words = Read32(file, at);
    // The lower bound also keeps the walk moving: a size of 0 would leave `at` where it is.
    Require(words >= kSmallestRecordWords && at + kWordSize * words <= end);
    const std::uint16_t function = Read16(file, at + kRecordFunctionAt);
    at += kWordSize * words;
    // Stated words left over after the end record fail here, whereas bytes of the file beyond the
    // stated size are not looked at.
    if (function == kEndOfFileFunction) return Require(at == end);
  }
}

}  // namespace

Picture LoadMetafile(const PictureFile& file) {
  const std::uint64_t size = file.Size();
  Require(size >= kPlaceableSize + kWordSize * kHeaderWords);
  const QByteArray head = file.ReadPrefix(kPlaceableSize + kWordSize * kHeaderWords);
  Require(Read32(head, kKeyAt) == kPlaceableKey && Read16(head, kChecksumAt) == Checksum(head));
  const int left = ReadSigned16(head, kLeftAt);
  const int top = ReadSigned16(head, kTopAt);
  const int right = ReadSigned16(head, kRightAt);
  const int bottom = ReadSigned16(head, kBottomAt);
  const int inch = Read16(head, kInchAt);
  // Pixels divides by inch, so 0 must be refused before the size is worked out.
  Require(right > left && bottom > top && inch > 0);
  CheckMetafileHeader(head, size);
  // CheckMetafileHeader has held the stated size within the file, so this prefix has every byte
  // CheckRecords indexes.
  CheckRecords(file.ReadPrefix(kPlaceableSize + kWordSize * Read32(head, kSizeWordsAt)));
  return Picture::FromNonBitmap(PictureKind::Metafile, static_cast<int>(Pixels(right - left, inch)),
                                static_cast<int>(Pixels(bottom - top, inch)));
}

}  // namespace tessmo
