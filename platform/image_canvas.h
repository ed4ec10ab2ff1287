#pragma once

#include <optional>

#include <QImage>
#include <QRect>

#include "picture/bitmap_surface.h"
#include "picture/copy_rect.h"
#include "tile/pixel_surface.h"

namespace tessmo {

class ImageControl;

enum class Repaint { kLater, kAtOnce };

// The pixels of an image control's picture. Each operation first makes sure
// the control has a bitmap: a control without a picture gets a white one of its
// size, a picture that is not a bitmap raises EInvalidGraphicOperation. Width
// and height are the control's; reads outside the bitmap give kOutsideColor.
// Writes are collected and shown by the control's Update, or at the next
// repaint of the window.
class ImageCanvas final : public PixelSurface {
 public:
  explicit ImageCanvas(ImageControl& control);

  std::int16_t Width() const override;
  std::int16_t Height() const override;
  TColor Pixel(int x, int y) const override;
  void SetPixel(int x, int y, TColor color) override;
  void ReadRow(int x0, int y, int count, TColor* out) const override;
  void PrefetchRow(int x0, int y, int count) const override;
  void WriteColumn(int x, int y0, int count, const TColor* colors) override;

  // `source` of `from` into `target` of this canvas; right and bottom exclusive.
  void CopyRect(const PixelRect& target, ImageCanvas& from, const PixelRect& source);
  // The bitmap itself, for copies into bitmaps that are no control's.
  const QImage& Image();

  // `area` of the bitmap was written other than through this canvas: it shows
  // at the next Update, as the canvas's own writes do.
  void MarkWritten(const QRect& area) { MarkChanged(area); }

  // For the control. Its picture changed: the next use looks at it again.
  void Forget();
  // For the control. Hands what was written since the last call to the control,
  // to be repainted when the window next repaints or at once.
  void HandOverChanges(Repaint when);

 private:
  BitmapSurface& Surface() const;
  void MarkChanged(const QRect& area);

  ImageControl& control_;
  mutable std::optional<BitmapSurface> surface_;
  QRect changed_;
  bool handover_queued_ = false;
};

}  // namespace tessmo
