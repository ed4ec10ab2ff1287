#include "picture/copy_rect.h"

#include <algorithm>

namespace tessmo {
namespace {

// Every copy the window makes has equal sizes (the preview cells, the
// clipboard): whole rows at once instead of a division per pixel.
void CopyUnscaled(QImage& dest, const PixelRect& destRect, const QImage& source, const PixelRect& srcRect,
                  const PixelRect& clip) {
  const int dx = srcRect.left - destRect.left;
  const int dy = srcRect.top - destRect.top;
  const int xFrom = std::max(clip.left, -dx);
  const int xTo = std::min(clip.right, source.width() - dx);
  const int yFrom = std::max(clip.top, -dy);
  const int yTo = std::min(clip.bottom, source.height() - dy);
  if (xFrom >= xTo) return;
  const auto count = static_cast<std::size_t>(xTo - xFrom);
  for (int y = yFrom; y < yTo; ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y + dy)) + (xFrom + dx);
    auto* to = reinterpret_cast<QRgb*>(dest.scanLine(y)) + xFrom;
    std::copy_n(from, count, to);
  }
}

}  // namespace

void CopyRect(QImage& dest, const PixelRect& destRect, const QImage& source, const PixelRect& srcRect) {
  const int destW = destRect.right - destRect.left;
  const int destH = destRect.bottom - destRect.top;
  const int srcW = srcRect.right - srcRect.left;
  const int srcH = srcRect.bottom - srcRect.top;
  if (destW <= 0 || destH <= 0 || srcW <= 0 || srcH <= 0) return;
  const int yFrom = std::max(destRect.top, 0);
  const int yTo = std::min(destRect.bottom, dest.height());
  const int xFrom = std::max(destRect.left, 0);
  const int xTo = std::min(destRect.right, dest.width());
  if (srcW == destW && srcH == destH) {
    CopyUnscaled(dest, destRect, source, srcRect, {xFrom, yFrom, xTo, yTo});
    return;
  }
  for (int y = yFrom; y < yTo; ++y) {
    // 64-bit products: a stretch of 32767 by 32767 overflows int.
    const int sy = srcRect.top + static_cast<int>(static_cast<long long>(y - destRect.top) * srcH / destH);
    if (sy < 0 || sy >= source.height()) continue;
    const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
    auto* to = reinterpret_cast<QRgb*>(dest.scanLine(y));
    for (int x = xFrom; x < xTo; ++x) {
      const int sx = srcRect.left + static_cast<int>(static_cast<long long>(x - destRect.left) * srcW / destW);
      if (sx >= 0 && sx < source.width()) to[x] = from[sx];
    }
  }
}

}  // namespace tessmo
