/*
 * Clips the target rectangle to the destination image, then takes one of two paths. Equal sizes go
 * to a row copy that clips against the source up front; other sizes map each target pixel back to
 * a source pixel and test it on the way. Both paths treat scan lines as QRgb arrays, so they rely
 * on four-byte pixels.
 */
#include "picture/copy_rect.h"

#include <algorithm>

namespace tessmo {
namespace {

// Every copy the window makes has equal sizes (the preview cells, the
// clipboard): whole rows at once instead of a division per pixel.
void CopyUnscaled(QImage& dest, const PixelRect& dest_rect, const QImage& source, const PixelRect& src_rect,
                  const PixelRect& clip) {
  const int dx = src_rect.left - dest_rect.left;
  const int dy = src_rect.top - dest_rect.top;
  // Source x is target x + dx, so -dx is the first target column with a source pixel: with dx =
  // -10 and a source 5 wide, columns 10 to 14 are copied.
  const int x_from = std::max(clip.left, -dx);
  const int x_to = std::min(clip.right, source.width() - dx);
  const int y_from = std::max(clip.top, -dy);
  const int y_to = std::min(clip.bottom, source.height() - dy);
  // A negative width would wrap to a huge count below; an empty y range just skips the loop.
  if (x_from >= x_to) return;
  const auto count = static_cast<std::size_t>(x_to - x_from);
  for (int y = y_from; y < y_to; ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y + dy)) + (x_from + dx);
    auto* to = reinterpret_cast<QRgb*>(dest.scanLine(y)) + x_from;
    std::copy_n(from, count, to);
  }
}

}  // namespace

void CopyRect(QImage& dest, const PixelRect& dest_rect, const QImage& source, const PixelRect& src_rect) {
  const int dest_w = dest_rect.right - dest_rect.left;
  const int dest_h = dest_rect.bottom - dest_rect.top;
  const int src_w = src_rect.right - src_rect.left;
  const int src_h = src_rect.bottom - src_rect.top;
  // Also keeps the divisions below from dividing by zero.
  if (dest_w <= 0 || dest_h <= 0 || src_w <= 0 || src_h <= 0) return;
  const int y_from = std::max(dest_rect.top, 0);
  const int y_to = std::min(dest_rect.bottom, dest.height());
  const int x_from = std::max(dest_rect.left, 0);
  const int x_to = std::min(dest_rect.right, dest.width());
  if (src_w == dest_w && src_h == dest_h) {
    CopyUnscaled(dest, dest_rect, source, src_rect, {x_from, y_from, x_to, y_to});
    return;
  }
  for (int y = y_from; y < y_to; ++y) {
    // 64-bit products: a stretch of 32767 by 32767 overflows int.
    const int sy = src_rect.top + static_cast<int>(static_cast<long long>(y - dest_rect.top) * src_h / dest_h);
    if (sy < 0 || sy >= source.height()) continue;
    const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
    auto* to = reinterpret_cast<QRgb*>(dest.scanLine(y));
    for (int x = x_from; x < x_to; ++x) {
      // Measured from the unclipped left edge, so clipping does not shift the picture. Stretching
      // 2 columns to 5 takes source columns 0, 0, 0, 1, 1.
      const int sx = src_rect.left + static_cast<int>(static_cast<long long>(x - dest_rect.left) * src_w / dest_w);
      if (sx >= 0 && sx < source.width()) to[x] = from[sx];
    }
  }
}

}  // namespace tessmo
