#pragma once

#include <QImage>

#include "picture/copy_rect.h"

namespace tessmo {

class ImageCanvas;

// A bitmap that belongs to no control: white of its size until something is
// copied onto it. Its pixels are made at their first use, so a copy that
// covers it whole takes the source's pixels without a white bitmap before.
class Bitmap {
 public:
  void SetSize(int width, int height);

  // `source` of `from` into `target` of this bitmap; right and bottom exclusive.
  void CopyRect(const PixelRect& target, ImageCanvas& from, const PixelRect& source);
  const QImage& Image();

 private:
  QImage& Pixels();

  int width_ = 0;
  int height_ = 0;
  QImage image_;
};

}  // namespace tessmo
