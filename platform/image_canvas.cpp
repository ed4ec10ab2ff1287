#include "platform/image_canvas.h"

#include <QMetaObject>

#include "platform/image_control.h"
#include "platform/shared_copy.h"

namespace tessmo {

ImageCanvas::ImageCanvas(ImageControl& control) : control_(control) {}

std::int16_t ImageCanvas::Width() const { return static_cast<std::int16_t>(control_.CellSize().width()); }

std::int16_t ImageCanvas::Height() const { return static_cast<std::int16_t>(control_.CellSize().height()); }

TColor ImageCanvas::Pixel(int x, int y) const { return Surface().Pixel(x, y); }

void ImageCanvas::SetPixel(int x, int y, TColor color) {
  Surface().SetPixel(x, y, color);
  // An outside write changes nothing, and its rectangle could overflow.
  if (x >= 0 && y >= 0 && x < Width() && y < Height()) MarkChanged(QRect(x, y, 1, 1));
}

void ImageCanvas::ReadRow(int x0, int y, int count, TColor* out) const { Surface().ReadRow(x0, y, count, out); }

// The sweep hands over a column at a time: one changed area for all of it.
void ImageCanvas::WriteColumn(int x, int y0, int count, const TColor* colors) {
  BitmapSurface& surface = Surface();
  surface.WriteColumn(x, y0, count, colors);
  const InsideSpan rows = SpanInside(y0, x, count, surface.Height(), surface.Width());
  if (rows.last > rows.first) MarkChanged(QRect(x, rows.first, 1, rows.last - rows.first));
}

void ImageCanvas::CopyRect(const PixelRect& target, ImageCanvas& from, const PixelRect& source) {
  // The target's bitmap comes first, as it would for any copy onto a canvas:
  // a copy from a picture that is not a bitmap still leaves a white target.
  Surface();
  const QImage& source_image = from.Image();
  const PixelRect cell_target = control_.IntoCell(target);
  CopyImageRect(control_.CellBitmap(), cell_target, source_image, source);
  MarkChanged(QRect(QPoint(cell_target.left, cell_target.top), QPoint(cell_target.right - 1, cell_target.bottom - 1)));
}

const QImage& ImageCanvas::Image() {
  Surface();
  return control_.CurrentPicture().Bitmap();
}

BitmapSurface& ImageCanvas::Surface() const {
  if (!surface_) surface_.emplace(control_.CellBitmap());
  return *surface_;
}

void ImageCanvas::Forget() { surface_.reset(); }

void ImageCanvas::MarkChanged(const QRect& area) {
  changed_ |= area;
  if (handover_queued_) return;
  // Pixels written without an Update still show at the next repaint.
  handover_queued_ = true;
  QMetaObject::invokeMethod(
      &control_,
      [this] {
        handover_queued_ = false;
        HandOverChanges(Repaint::kLater);
      },
      Qt::QueuedConnection);
}

void ImageCanvas::HandOverChanges(Repaint when) {
  if (changed_.isEmpty()) return;
  control_.RepaintCellArea(changed_, when);
  changed_ = QRect();
}

}  // namespace tessmo
