#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tile/bgr_bytes.h"
#include "tile/pixel_memory.h"
#include "tile/pixel_surface.h"

namespace tessmo {

struct PackedRunCode;

// A picture kept as three bytes a pixel, blue, green, red, as a 24-bit BMP
// file holds them: a quarter smaller than 32-bit pixels. The pixels lie in
// vertical strips of 64 columns, each strip row after row, so that a strip's
// row is three whole cache lines: the sweep reads and writes down columns,
// which then step through memory line by line for the prefetcher, and the
// file's rows are copied in and out a strip's row at a time.
//
// The surface holds colours only: bits 24-31 of a colour written are dropped,
// and a read gives them as 0.
class PackedSurface final : public PixelSurface {
 public:
  PackedSurface(std::int16_t width, std::int16_t height, TColor fill = 0);
  // A copy of `picture`, read row by row.
  explicit PackedSurface(const PixelSurface& picture) : PackedSurface(picture.Width(), picture.Height(), UnsetTag{}) {
    CopyRows(picture, *this);
  }
  // Pixels left unset, for a picture that is written whole before it is read.
  static PackedSurface Unset(std::int16_t width, std::int16_t height) {
    return PackedSurface(width, height, UnsetTag{});
  }

  std::int16_t Width() const override { return width_; }
  std::int16_t Height() const override { return height_; }
  TColor Pixel(int x, int y) const override { return Contains(x, y) ? Unpack(At(x, y)) : kOutsideColor; }
  void SetPixel(int x, int y, TColor color) override {
    if (Contains(x, y)) PackBgr(At(x, y), color);
  }
  void ReadRow(int x0, int y, int count, TColor* out) const override;
  void PrefetchRow(int x0, int y, int count) const override;
  void WriteColumn(int x, int y0, int count, const TColor* colors) override;
  bool AcceptsUnorderedColumnWrites() const override { return true; }
  void WriteRow(int x0, int y, int count, const TColor* colors) override;

  // The bytes of one whole row: Width() pixels of blue, green and red.
  std::size_t RowBytes() const { return static_cast<std::size_t>(width_) * kBytesPerPixel; }
  // Rows first_y .. first_y + count - 1 (inside the picture) from, or into,
  // RowBytes() bytes each at bytes + i * step. Several threads may put rows
  // at once, each its own.
  void PutRows(int first_y, int count, const std::uint8_t* bytes, std::ptrdiff_t step);
  void GetRows(int first_y, int count, std::uint8_t* bytes, std::ptrdiff_t step) const;

 private:
  struct UnsetTag {};
  PackedSurface(std::int16_t width, std::int16_t height, UnsetTag);

  static constexpr int kStripColumns = 64;
  static constexpr std::size_t kStripRowBytes = kStripColumns * kBytesPerPixel;  // three cache lines

  std::size_t Offset(int x, int y) const {
    return static_cast<std::size_t>(x / kStripColumns) * strip_bytes_ + static_cast<std::size_t>(y) * kStripRowBytes +
           static_cast<std::size_t>(x % kStripColumns) * kBytesPerPixel;
  }
  const std::uint8_t* At(int x, int y) const { return bytes_.get() + Offset(x, y); }
  std::uint8_t* At(int x, int y) { return bytes_.get() + Offset(x, y); }
  // The bytes of each row of a strip that hold pixels: fewer in a last,
  // partial strip.
  std::size_t StripSpan(int strip) const;

  // Reads four bytes, the fourth beyond the pixel: every strip ends with a
  // spare line.
  static TColor Unpack(const std::uint8_t* at) {
    if constexpr (std::endian::native == std::endian::little) {
      std::uint32_t bytes;
      std::memcpy(&bytes, at, sizeof bytes);
      return __builtin_bswap32(bytes) >> 8;  // blue, green, red, next -> 0x00BBGGRR
    } else {
      return UnpackBgr(at);
    }
  }

  std::int16_t width_;
  std::int16_t height_;
  std::size_t strip_bytes_;  // from one strip to the next
  const PackedRunCode* code_;
  ByteMemory bytes_;
};

}  // namespace tessmo
