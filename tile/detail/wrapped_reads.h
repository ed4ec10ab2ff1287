#pragma once

#include <algorithm>
#include <cstdint>

#include "tile/blend_variant.h"
#include "tile/pixel_surface.h"

namespace tessmo {

// What blend-wrap sweeps from: the picture, with a read one side past its
// right edge or its bottom (x >= width, y >= height) taken from the opposite
// side (x - width, y - height). The sweep reads outside there only: the
// centre column's partner at column width and the centre row's at row height,
// on an even side. Every other read outside is the picture's own.
class WrappedReads final : public PixelSurface {
 public:
  explicit WrappedReads(const PixelSurface& picture)
      : picture_(picture), width_(picture.Width()), height_(picture.Height()) {}

  std::int16_t Width() const override { return width_; }
  std::int16_t Height() const override { return height_; }
  TColor Pixel(int x, int y) const override { return picture_.Pixel(Wrapped(x, width_), Wrapped(y, height_)); }
  // A sweep reads its source only.
  void SetPixel(int, int, TColor) override {}

  void ReadRow(int x0, int y, int count, TColor* out) const override {
    const int row = Wrapped(y, height_);
    const int before_edge = std::clamp(width_ - x0, 0, count);
    if (before_edge > 0) picture_.ReadRow(x0, row, before_edge, out);
    if (before_edge < count) picture_.ReadRow(x0 + before_edge - width_, row, count - before_edge, out + before_edge);
  }
  void PrefetchRow(int x0, int y, int count) const override { picture_.PrefetchRow(x0, Wrapped(y, height_), count); }

 private:
  static int Wrapped(int coord, int size) { return coord >= size ? coord - size : coord; }

  const PixelSurface& picture_;
  std::int16_t width_;
  std::int16_t height_;
};

// `sweep` called with the surface a sweep of `variant` reads `source` through.
template <typename Sweep>
void WithReadsOf(const PixelSurface& source, const BlendVariant& variant, const Sweep& sweep) {
  if (variant.wrap) {
    const WrappedReads wrapped(source);
    sweep(static_cast<const PixelSurface&>(wrapped));
    return;
  }
  sweep(source);
}

}  // namespace tessmo
