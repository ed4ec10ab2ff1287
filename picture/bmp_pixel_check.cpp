#include "picture/bmp_pixel_check.h"

#include <cstdint>

#include "picture/graphic_error.h"
#include "picture/little_endian.h"

namespace tessmo {

namespace {

void Require(bool condition) {
  if (!condition) RaiseInvalidBitmap();
}

// Index of the pixel `i` of a row packed at `bitCount` bits, most significant first.
unsigned PackedIndex(const QByteArray& file, std::uint64_t rowAt, int bitCount, int i) {
  const std::uint64_t bit = static_cast<std::uint64_t>(i) * bitCount;
  const std::uint8_t byte = ByteAt(file, rowAt + bit / 8);
  const int shift = 8 - bitCount - static_cast<int>(bit % 8);
  return (byte >> shift) & ((1u << bitCount) - 1);
}

void CheckPackedRows(const BmpHeader& header, const QByteArray& file) {
  // Every index fits a palette of full length: nothing to look at.
  if (header.paletteEntries >= (std::uint64_t{1} << header.bitCount)) return;
  for (int y = 0; y < header.height; ++y) {
    const std::uint64_t rowAt = header.pixelOffset + header.rowBytes * static_cast<std::uint64_t>(y);
    for (int x = 0; x < header.width; ++x) Require(PackedIndex(file, rowAt, header.bitCount, x) < header.paletteEntries);
  }
}

}  // namespace

void CheckBmpPixels(const BmpHeader& header, const QByteArray& file) {
  if (header.Paletted() && !header.Rle()) CheckPackedRows(header, file);
}

}  // namespace tessmo
