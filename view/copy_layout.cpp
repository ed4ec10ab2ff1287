#include "view/copy_layout.h"

namespace tessmo {

std::vector<CopyPiece> CopyPieces(QSize picture, int repeat, bool half_offset, QRect visible) {
  std::vector<CopyPiece> pieces;
  if (picture.isEmpty() || repeat < 1) return pieces;
  const int w = picture.width();
  const int h = picture.height();
  const QRect content(0, 0, repeat * w, repeat * h);
  const QRect shown = visible.intersected(content);
  if (shown.isEmpty()) return pieces;
  // A rolled view shows a copy shifted back by the roll, so one more copy on
  // each axis reaches the far edge.
  const QPoint shift = half_offset ? -HalfRoll(picture) : QPoint(0, 0);
  const int copies = half_offset ? repeat + 1 : repeat;
  for (int j = 0; j < copies; ++j) {
    for (int i = 0; i < copies; ++i) {
      const QRect copy(QPoint(i * w, j * h) + shift, picture);
      const QRect target = copy.intersected(shown);
      if (target.isEmpty()) continue;
      pieces.push_back({target.translated(-copy.topLeft()), target});
    }
  }
  return pieces;
}

}  // namespace tessmo
