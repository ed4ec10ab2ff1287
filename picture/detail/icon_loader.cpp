#include "picture/detail/icon_loader.h"

#include <algorithm>
#include <cstdint>

#include "bmpfile/bmp_layout.h"
#include "picture/detail/little_endian.h"
#include "picture/detail/qt_image_decode.h"
#include "picture/graphic_error.h"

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
// Each image is a device-independent bitmap, a BMP without its file header,
// with a 40-byte info header, or a PNG.
constexpr std::uint32_t kPngSignature = 0x474E5089;  // "\x89PNG" read little-endian
constexpr std::uint64_t kLeadSize = 4;
constexpr int kLargestPalettedBits = 8;

void Require(bool condition) {
  if (!condition) RaiseInvalidIcon();
}

int Side(std::uint8_t stored) { return stored == 0 ? kZeroSide : stored; }

// The decoder takes the picture's size from the directory and trusts the DIB
// for the rest; rows the image's bytes do not hold would come out as stray
// memory. So the DIB must describe the directory's picture and hold its
// palette, colour rows and mask rows whole.
void CheckDib(const QByteArray& bytes, std::uint64_t at, std::uint64_t image_bytes, int width, int height) {
  Require(image_bytes >= kInfoHeaderSize);
  const int bits = Read16(bytes, at + kInfoBitCountAt);
  Require(ReadSigned32(bytes, at + kInfoWidthAt) == width && ReadSigned32(bytes, at + kInfoHeightAt) == 2 * height &&
          BmpBitCountAllowed(bits) && Read32(bytes, at + kInfoCompressionAt) == kCompressionNone);
  const std::uint64_t full_palette = bits <= kLargestPalettedBits ? std::uint64_t{1} << bits : 0;
  const std::uint64_t colours_used = Read32(bytes, at + kInfoColorsUsedAt);
  Require(colours_used <= full_palette || bits > kLargestPalettedBits);
  const std::uint64_t palette = bits > kLargestPalettedBits ? 0 : colours_used != 0 ? colours_used : full_palette;
  const auto rows = static_cast<std::uint64_t>(height);
  const std::uint64_t needed = kInfoHeaderSize + kPaletteEntrySize * palette +
                               rows * BmpRowBytes(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(bits)) +
                               rows * BmpRowBytes(static_cast<std::uint64_t>(width), 1);
  Require(image_bytes >= needed);
}

}  // namespace

Picture LoadIcon(const PictureFile& file) {
  const std::uint64_t size = file.Size();
  const QByteArray head = file.ReadPrefix(kDirectorySize);
  Require(size >= kDirectorySize && Read16(head, kReservedAt) == 0 && Read16(head, kTypeAt) == kIconType);
  const std::uint16_t count = Read16(head, kCountAt);
  const std::uint64_t directory_end = kDirectorySize + kEntrySize * count;
  Require(count >= 1 && directory_end <= size);
  const QByteArray directory = file.ReadPrefix(directory_end);
  auto offset_of = [&](std::uint64_t i) -> std::uint64_t { return Read32(directory, kDirectorySize + kEntrySize * i + kEntryOffsetAt); };
  std::uint64_t end = directory_end;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t bytes = Read32(directory, kDirectorySize + kEntrySize * i + kEntryBytesAt);
    Require(bytes >= kLeadSize && offset_of(i) >= directory_end && offset_of(i) + bytes <= size);
    end = std::max(end, offset_of(i) + bytes);
  }
  const QByteArray bytes = file.ReadPrefix(end);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint32_t lead = Read32(bytes, offset_of(i));
    Require(lead == kInfoHeaderSize || lead == kPngSignature);
  }
  // Only the first image is decoded and shown.
  const int width = Side(ByteAt(directory, kDirectorySize + kEntryWidthAt));
  const int height = Side(ByteAt(directory, kDirectorySize + kEntryHeightAt));
  if (Read32(bytes, offset_of(0)) == kInfoHeaderSize) {
    CheckDib(bytes, offset_of(0), Read32(directory, kDirectorySize + kEntryBytesAt), width, height);
  }
  const QImage first = DecodeWithQt(bytes, "ico");
  Require(!first.isNull() && first.width() == width && first.height() == height);
  return Picture::FromNonBitmap(PictureKind::Icon, first.width(), first.height(), first);
}

}  // namespace tessmo
