#pragma once

#include <QImage>

namespace tessmo {

// Right and bottom are exclusive, unlike QRect's.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Copies `src_rect` of `source` into `dest_rect` of `dest`, stretched to the
// target by plain pixel copy (nearest source pixel). Positions outside either
// image are skipped. Both images are Format_RGB32.
void CopyRect(QImage& dest, const PixelRect& dest_rect, const QImage& source, const PixelRect& src_rect);

}  // namespace tessmo
