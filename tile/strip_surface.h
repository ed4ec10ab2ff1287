#pragma once

#include <cstddef>
#include <cstdint>

#include "tile/pixel_memory.h"
#include "tile/pixel_surface.h"

namespace tessmo {

// A picture kept as vertical strips of 16 columns, each strip row after row.
// A column then lies in consecutive cache lines, and a row in lines that do
// not share cache sets: the sweep writes columns and the BMP writer reads
// rows, and a row-major picture as wide as a power of two puts every pixel of
// a column in the same few sets.
class StripSurface final : public PixelSurface {
 public:
  StripSurface(std::int16_t width, std::int16_t height, TColor fill = 0);
  // A copy of `picture`, read row by row.
  explicit StripSurface(const PixelSurface& picture) : StripSurface(picture.Width(), picture.Height(), UnsetTag{}) {
    CopyRows(picture, *this);
  }
  // Pixels left unset, for a picture that is written whole before it is read.
  static StripSurface Unset(std::int16_t width, std::int16_t height) { return StripSurface(width, height, UnsetTag{}); }

  std::int16_t Width() const override { return width_; }
  std::int16_t Height() const override { return height_; }
  TColor Pixel(int x, int y) const override { return Contains(x, y) ? pixels_[Index(x, y)] : kOutsideColor; }
  void SetPixel(int x, int y, TColor color) override {
    if (Contains(x, y)) pixels_[Index(x, y)] = color;
  }
  void ReadRow(int x0, int y, int count, TColor* out) const override;
  void PrefetchRow(int x0, int y, int count) const override;
  void WriteColumn(int x, int y0, int count, const TColor* colors) override;
  bool AcceptsUnorderedColumnWrites() const override { return true; }
  // The mirror of ReadRow.
  void WriteRow(int x0, int y, int count, const TColor* colors) override;

 private:
  struct UnsetTag {};
  StripSurface(std::int16_t width, std::int16_t height, UnsetTag);

  static constexpr int kStripColumns = 16;  // one cache line of pixels

  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(x / kStripColumns) * strip_size_ +
           static_cast<std::size_t>(y) * kStripColumns + static_cast<std::size_t>(x % kStripColumns);
  }

  std::int16_t width_;
  std::int16_t height_;
  std::size_t strip_size_;  // pixels from one strip to the next
  PixelMemory pixels_;
};

}  // namespace tessmo
