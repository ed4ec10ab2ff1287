/*
 * Keeps a picture as one vector of colours, row after row, where single reads outside give
 * kOutsideColor and single writes outside are dropped.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "tile/pixel_surface.h"

namespace tessmo {

// A plain in-memory picture, for tests and benchmarks.
class MemorySurface final : public PixelSurface {
 public:
  MemorySurface(std::int16_t width, std::int16_t height, TColor fill = 0);

  std::int16_t Width() const override { return width_; }
  std::int16_t Height() const override { return height_; }
  TColor Pixel(int x, int y) const override {
    return Contains(x, y) ? pixels_[Index(x, y)] : kOutsideColor;
  }
  void SetPixel(int x, int y, TColor color) override {
    if (Contains(x, y)) pixels_[Index(x, y)] = color;
  }
  void ReadRow(int x0, int y, int count, TColor* out) const override;
  void WriteColumn(int x, int y0, int count, const TColor* colors) override;
  void WriteRow(int x0, int y, int count, const TColor* colors) override;
  // Each pixel has its own vector element, so columns may arrive in any order; MirrorSweepFits
  // turns down a surface that answers false.
  bool AcceptsUnorderedColumnWrites() const override { return true; }

  const std::vector<TColor>& Pixels() const { return pixels_; }

 private:
  // Unchecked, so callers test or clip first. At width 10, (3, 2) gives 2 * 10 + 3 = 23.
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }

  std::int16_t width_;
  std::int16_t height_;
  // Must stay declared after width_ and height_, whose clamped values size it in the constructor.
  std::vector<TColor> pixels_;
};

}  // namespace tessmo
