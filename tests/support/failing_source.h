#pragma once

#include <atomic>
#include <string>
#include <utility>

#include "tile/exception.h"
#include "tile/memory_surface.h"

namespace tessmo::test {

// A picture whose reads fail at one pixel, or never; its row reads are the
// default ones, one Pixel() per pixel, from several threads at once.
class FailingSource final : public PixelSurface {
 public:
  FailingSource(MemorySurface pixels, int bad_x, int bad_y) : pixels_(std::move(pixels)), bad_x_(bad_x), bad_y_(bad_y) {}

  std::int16_t Width() const override { return pixels_.Width(); }
  std::int16_t Height() const override { return pixels_.Height(); }
  TColor Pixel(int x, int y) const override {
    reads_.fetch_add(1, std::memory_order_relaxed);
    if (x == bad_x_ && y == bad_y_) throw Exception("cannot read (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    return pixels_.Pixel(x, y);
  }
  void SetPixel(int, int, TColor) override {}

  long Reads() const { return reads_.load(); }

 private:
  MemorySurface pixels_;
  int bad_x_;
  int bad_y_;
  mutable std::atomic<long> reads_{0};
};

}  // namespace tessmo::test
