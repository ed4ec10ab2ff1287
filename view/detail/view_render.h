#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>

namespace tessmo {

class ReducedLevels;

// The pixels a view rolled by half a picture shows at 0 are those of the
// picture at half its size (truncated), so its wrap edges meet in the middle.
inline QPoint HalfRoll(QSize picture) { return {picture.width() / 2, picture.height() / 2}; }

// Where the pixels of a target lie on a picture repeated copies x copies:
// target pixel (i, j) covers the content from origin + (i, j) / zoom to
// origin + (i + 1, j + 1) / zoom, and content point (0, 0) shows picture
// pixel `roll` (the half offset).
struct ViewMapping {
  QPointF origin;
  double zoom = 1.0;
  int copies = 1;
  QPoint roll;
};

// Reduced views read at most this many picture pixels from the picture
// itself, exactly; beyond that they read the reduced levels.
inline constexpr double kDirectPixelReads = 1 << 23;

// Paints `target` (Format_RGB32) with `picture` as `mapping` lays it out:
// a pixel whose centre lies on the copies shows them, every other pixel
// `background`. The copies are one periodic picture, so no pixel between
// two of them shows anything but the picture. Magnified, a pixel shows the
// picture pixel under its centre; reduced, the area average of the picture
// under it, its wrap included: exactly where that reads no more than
// `direct_reads` picture pixels (and always at 1/4 and above), else from
// the level of `levels` on which a view pixel covers two level pixels or
// more; without levels yet, the picture pixel under its centre. A picture
// with alpha is shown over the background.
void RenderView(const QImage& picture, const ReducedLevels* levels, const ViewMapping& mapping, QImage& target,
                QRgb background, double direct_reads = kDirectPixelReads);

}  // namespace tessmo
