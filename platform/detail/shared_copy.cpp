/*
 * Chooses between sharing a whole image and copying its pixels, by comparing sizes, formats and
 * rectangles.
 */
#include "platform/detail/shared_copy.h"

namespace tessmo {

bool CoversWhole(const PixelRect& rect, QSize size) {
  return rect.left == 0 && rect.top == 0 && rect.right == size.width() && rect.bottom == size.height();
}

void CopyImageRect(QImage& target, const PixelRect& target_rect, const QImage& source, const PixelRect& source_rect) {
  // Assignment replaces the whole target, so all these tests must hold: with a smaller rectangle,
  // target pixels outside it would be lost.
  if (target.size() == source.size() && target.format() == source.format() && CoversWhole(target_rect, target.size()) &&
      CoversWhole(source_rect, source.size())) {
    target = source;
    return;
  }
  CopyRect(target, target_rect, source, source_rect);
}

}  // namespace tessmo
