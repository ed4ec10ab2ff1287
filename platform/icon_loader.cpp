/*
 * Checks an icon file's directory and the start of each image before Qt decodes it, then wraps the
 * decoded image as a picture. The file is read in growing prefixes: the header gives the
 * directory's length, and the directory gives the end of the furthest image. A check that fails
 * goes to RaiseInvalidIcon through Require.
 */
#include "platform/icon_loader.h"

#include <algorithm>
#include <cstdint>

#include "platform/graphic_error.h"
#include "platform/little_endian.h"
#include "platform/qt_image_decode.h"

namespace tessmo {

namespace {

// The icon directory, then one 16-byte entry per image.
constexpr std::uint64_t kDirectorySize = 6;
constexpr std::uint64_t kReservedAt = 0;
constexpr std::uint64_t kTypeAt = 2;
constexpr std::uint64_t kCountAt = 4;
constexpr std::uint16_t kIconType = 1;
constexpr std::uint64_t kEntrySize = 16;
constexpr std::uint64_t kEntryWidthAt = 0;
constexpr std::uint64_t kEntryHeightAt = 1;
constexpr std::uint64_t kEntryBytesAt = 8;
constexpr std::uint64_t kEntryOffsetAt = 12;
// A side stored as 0 means 256.
constexpr int kZeroSide = 256;
// Each image is a device-independent bitmap with a 40-byte header, or a PNG.
constexpr std::uint32_t kDibHeaderSize = 40;
constexpr std::uint32_t kPngSignature = 0x474E5089;  // "\x89PNG" read little-endian
constexpr std::uint64_t kLeadSize = 4;

void Require(bool condition) {
  if (!condition) RaiseInvalidIcon();
}

int Side(std::uint8_t stored) { return stored == 0 ? kZeroSide : stored; }

}  // namespace

Picture LoadIcon(const PictureFile& file) {
  const std::uint64_t size = file.Size();
  const QByteArray head = file.ReadPrefix(kDirectorySize);
  // The size test comes first, so the fields are read only when the file is long enough to hold
  // them.
  Require(size >= kDirectorySize && Read16(head, kReservedAt) == 0 && Read16(head, kTypeAt) == kIconType);
  const std::uint16_t count = Read16(head, kCountAt);
  // Two images give 6 + 16 * 2 = 38 bytes; image data may not begin before that.
  const std::uint64_t directoryEnd = kDirectorySize + kEntrySize * count;
  Require(count >= 1 && directoryEnd <= size);
  const QByteArray directory = file.ReadPrefix(directoryEnd);
  auto offsetOf = [&](std::uint64_t i) -> std::uint64_t { return Read32(directory, kDirectorySize + kEntrySize * i + kEntryOffsetAt); };
  std::uint64_t end = directoryEnd;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t bytes = Read32(directory, kDirectorySize + kEntrySize * i + kEntryBytesAt);
    // The sum is made in 64 bits, so a large offset plus a large length cannot wrap round to a
    // small number and pass. The minimum of 4 bytes lets the lead be read below.
    Require(bytes >= kLeadSize && offsetOf(i) >= directoryEnd && offsetOf(i) + bytes <= size);
    end = std::max(end, offsetOf(i) + bytes);
  }
  const QByteArray bytes = file.ReadPrefix(end);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint32_t lead = Read32(bytes, offsetOf(i));
    Require(lead == kDibHeaderSize || lead == kPngSignature);
  }
  const QImage first = DecodeWithQt(bytes, "ico");
  // Only the first entry's sides are compared with the decoded image; a stored 0 matches a side of
  // 256.
  Require(!first.isNull() && first.width() == Side(ByteAt(directory, kDirectorySize + kEntryWidthAt)) &&
          first.height() == Side(ByteAt(directory, kDirectorySize + kEntryHeightAt)));
  return Picture::FromNonBitmap(PictureKind::Icon, first.width(), first.height(), first);
}

}  // namespace tessmo
