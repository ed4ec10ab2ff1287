#pragma once

#include <cstdint>

#include <QByteArray>

#include "bmpfile/bmp_layout.h"

namespace tessmo {

enum class BmpCompression { None, Rle8, Rle4, BitFields };

// File offsets and field positions of a BMP file, in file order.
namespace bmp {
inline constexpr std::uint64_t kFileHeaderSize = tessmo::kFileHeaderSize;
// The info header starts with its own size.
inline constexpr std::uint64_t kInfoSizeAt = kFileHeaderSize;
inline constexpr std::uint32_t kCoreInfoSize = kCoreInfoHeaderSize;
inline constexpr std::uint32_t kInfoSize = kInfoHeaderSize;
inline constexpr std::uint32_t kV4InfoSize = kV4InfoHeaderSize;
inline constexpr std::uint32_t kV5InfoSize = kV5InfoHeaderSize;
// Bit-field masks follow a 40-byte header and sit inside the larger ones, so
// they are at the same offset in both.
inline constexpr std::uint64_t kMasksAt = kFileHeaderSize + kInfoSize;
inline constexpr std::uint64_t kMaskCount = 3;
// Enough to hold the largest info header and the masks after a 40-byte one.
inline constexpr std::uint64_t kLongestHeader = kFileHeaderSize + kV5InfoSize;
}  // namespace bmp

struct BmpHeader {
  std::uint32_t info_size = 0;
  std::uint32_t pixel_offset = 0;
  int width = 0;
  int height = 0;  // always positive; see top_down
  bool top_down = false;
  int bit_count = 0;
  BmpCompression compression = BmpCompression::None;
  std::uint64_t palette_offset = 0;
  int palette_entry_size = 0;
  std::uint64_t palette_entries = 0;  // entries pixels may index
  std::uint32_t masks[4] = {};       // red, green, blue, alpha; bit fields only
  std::uint64_t row_bytes = 0;        // uncompressed rows, padding included

  bool Paletted() const { return bit_count <= 8; }
  bool Rle() const { return compression == BmpCompression::Rle8 || compression == BmpCompression::Rle4; }
};

// Checks the headers of a BMP file of `file_size` bytes from its first bytes
// (at least bmp::kLongestHeader of them, or the whole file when shorter) and
// returns what the pixel data check and the decoder need. Raises
// "ビットマップイメージが不正です" for anything inconsistent and EPictureTooLarge
// for sides beyond 16 bits; nothing is allocated by the sizes it reads.
BmpHeader ParseBmpHeader(const QByteArray& prefix, std::uint64_t file_size);

// How many bytes from the start of the file the decoder needs.
std::uint64_t BmpBytesNeeded(const BmpHeader& header, std::uint64_t file_size);

}  // namespace tessmo
