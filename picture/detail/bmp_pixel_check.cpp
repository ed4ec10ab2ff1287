#include "picture/detail/bmp_pixel_check.h"

#include <cstdint>

#include "picture/detail/little_endian.h"
#include "picture/graphic_error.h"

namespace tessmo {

namespace {

// Index of the pixel `i` of a row packed at `bit_count` bits, most significant first.
unsigned PackedIndex(const QByteArray& file, std::uint64_t row_at, int bit_count, int i) {
  const std::uint64_t bit = static_cast<std::uint64_t>(i) * bit_count;
  const std::uint8_t byte = ByteAt(file, row_at + bit / 8);
  const int shift = 8 - bit_count - static_cast<int>(bit % 8);
  return (byte >> shift) & ((1u << bit_count) - 1);
}

void CheckPackedRows(const ParsedBmpHeader& header, const QByteArray& file) {
  // Every index fits a palette of full length: nothing to look at.
  if (header.palette_entries >= (std::uint64_t{1} << header.bit_count)) return;
  for (int y = 0; y < header.height; ++y) {
    const std::uint64_t row_at = header.pixel_offset + header.row_bytes * static_cast<std::uint64_t>(y);
    for (int x = 0; x < header.width; ++x) {
      RequireValidBitmap(PackedIndex(file, row_at, header.bit_count, x) < header.palette_entries);
    }
  }
}

}  // namespace

void CheckBmpPixels(const ParsedBmpHeader& header, const QByteArray& file) {
  if (header.Paletted() && !header.Rle()) CheckPackedRows(header, file);
}

}  // namespace tessmo
