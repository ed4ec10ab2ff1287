#pragma once

#include <atomic>

#include "tile/pixel_surface.h"

namespace tessmo {

// A picture read through another surface that raises EAbort at the next
// read once `stop` is set, so that a routine that only reads it, such as
// MeasureSeams, stops with the job that runs it. It is never written.
class StoppableReads final : public PixelSurface {
 public:
  StoppableReads(const PixelSurface& picture, const std::atomic<bool>& stop) : picture_(picture), stop_(stop) {}

  std::int16_t Width() const override { return picture_.Width(); }
  std::int16_t Height() const override { return picture_.Height(); }
  TColor Pixel(int x, int y) const override;
  void SetPixel(int x, int y, TColor color) override;
  void ReadRow(int x0, int y, int count, TColor* out) const override;

 private:
  void CheckStop() const;

  const PixelSurface& picture_;
  const std::atomic<bool>& stop_;
};

}  // namespace tessmo
