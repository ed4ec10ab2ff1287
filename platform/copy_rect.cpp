/*
 * Copies one rectangle of 32-bit pixels onto another, repeating or skipping source pixels where
 * the sizes differ, without blending.
 */
#include "platform/copy_rect.h"

#include <algorithm>

namespace tessmo {

void CopyRect(QImage& dest, const PixelRect& destRect, const QImage& source, const PixelRect& srcRect) {
  const int destW = destRect.right - destRect.left;
  const int destH = destRect.bottom - destRect.top;
  const int srcW = srcRect.right - srcRect.left;
  const int srcH = srcRect.bottom - srcRect.top;
  // Empty or reversed rectangles copy nothing, which also keeps the divisions below from dividing
  // by zero.
  if (destW <= 0 || destH <= 0 || srcW <= 0 || srcH <= 0) return;
  // Clipping limits only which pixels are visited; the scale still counts from the unclipped edge,
  // so a cut-off target does not shift the picture.
  const int yFrom = std::max(destRect.top, 0);
  const int yTo = std::min(destRect.bottom, dest.height());
  const int xFrom = std::max(destRect.left, 0);
  const int xTo = std::min(destRect.right, dest.width());
  for (int y = yFrom; y < yTo; ++y) {
    // 64-bit products: a stretch of 32767 by 32767 overflows int.
    const int sy = srcRect.top + static_cast<int>(static_cast<long long>(y - destRect.top) * srcH / destH);
    if (sy < 0 || sy >= source.height()) continue;
    const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
    auto* to = reinterpret_cast<QRgb*>(dest.scanLine(y));
    for (int x = xFrom; x < xTo; ++x) {
      // The division rounds down: 2 source columns over 5 target ones give 0, 0, 0, 1, 1. A column
      // outside the source leaves the target pixel as it was.
      const int sx = srcRect.left + static_cast<int>(static_cast<long long>(x - destRect.left) * srcW / destW);
      if (sx >= 0 && sx < source.width()) to[x] = from[sx];
    }
  }
}

}  // namespace tessmo
