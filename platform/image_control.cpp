#include "platform/image_control.h"

#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include "picture/out_of_memory.h"
#include "picture/picture_loader.h"
#include "platform/detail/bitmap_memory.h"
#include "platform/detail/late_repaint_watch.h"

namespace tessmo {

namespace {

constexpr const char* kWindowedProperty = "tessmoWindowed";

}  // namespace

ImageControl::ImageControl(QObject* owner) : QWidget(nullptr), canvas_(*this) {
  resize(kDefaultSize, kDefaultSize);
  if (owner) connect(owner, &QObject::destroyed, this, [this] { delete this; });
}

void ImageControl::SetParent(QWidget* parent) {
  setParent(parent);
  raise();
  if (!parent) return;
  for (QObject* sibling : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(sibling);
    if (widget && widget->property(kWindowedProperty).toBool()) widget->raise();
  }
}

void ImageControl::SetAutoSize(bool auto_size) { auto_size_ = auto_size; }

void ImageControl::SetCenter(bool center) {
  center_ = center;
  FitOpaque();
  update();
}

void ImageControl::SetRepeat(int columns, int rows) {
  repeat_columns_ = columns;
  repeat_rows_ = rows;
  canvas_.Forget();
  FitOpaque();
  update();
}

void ImageControl::SetPicture(Picture picture) {
  picture_ = std::move(picture);
  canvas_.Forget();
  if (auto_size_ && picture_.Width() > 0 && picture_.Height() > 0) resize(picture_.Width(), picture_.Height());
  FitOpaque();
  update();
}

void ImageControl::AdoptBitmap(QImage bitmap) {
  picture_ = Picture::FromBitmap(std::move(bitmap));
  canvas_.Forget();
  FitOpaque();
}

void ImageControl::DropPicture() {
  picture_ = Picture();
  canvas_.Forget();
  FitOpaque();
}

void ImageControl::LoadFromFile(const std::string& file_name) { SetPicture(LoadPicture(file_name)); }

void ImageControl::Update() {
  canvas_.HandOverChanges(Repaint::kAtOnce);
  // Showing, hiding and destroying controls leave their repaints as posted
  // events; take them in, then paint everything waiting now rather than when
  // the loop runs.
  if (LateRepaintMayWait()) QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
  QWidget* form = window();
  if (!form || !form->isVisible()) return;
  // Whatever else waits to be repainted has asked for it with a posted
  // request: deliver that one, rather than a request of our own beside it.
  QCoreApplication::sendPostedEvents(form, QEvent::UpdateRequest);
}

void ImageControl::paintEvent(QPaintEvent* event) {
  const QImage& shown = picture_.Shown();
  if (shown.isNull()) return;
  QPainter painter(this);
  const QPoint origin = PictureOrigin();
  const QSize cell = CellSize();
  // Only the pixels asked for: a column of a large tile is a sliver of it.
  for (int column = 0; column < repeat_columns_; ++column) {
    for (int row = 0; row < repeat_rows_; ++row) {
      const QRect copy(origin + QPoint(column * cell.width(), row * cell.height()), shown.size());
      for (const QRect& area : event->region()) {
        const QRect part = area & copy;
        if (!part.isEmpty()) painter.drawImage(part.topLeft(), shown, part.translated(-copy.topLeft()));
      }
    }
  }
}

void ImageControl::resizeEvent(QResizeEvent*) { FitOpaque(); }

// A control its picture covers whole paints every pixel of its area itself,
// so a repaint of a column need not paint what lies beneath it first.
void ImageControl::FitOpaque() {
  const QImage& shown = picture_.Shown();
  const QPoint origin = PictureOrigin();
  const QSize cell = CellSize();
  const bool covers = !shown.isNull() && !shown.hasAlphaChannel() && shown.width() >= cell.width() &&
                      shown.height() >= cell.height() && origin.x() <= 0 && origin.y() <= 0 &&
                      origin.x() + (repeat_columns_ - 1) * cell.width() + shown.width() >= width() &&
                      origin.y() + (repeat_rows_ - 1) * cell.height() + shown.height() >= height();
  setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

QImage& ImageControl::CellBitmap() {
  if (picture_.Kind() == PictureKind::None) {
    QImage white = NewBitmapImage(CellSize());
    if (white.isNull() && !CellSize().isEmpty()) RaiseOutOfMemory();
    white.fill(Qt::white);
    picture_ = Picture::FromBitmap(std::move(white));
    FitOpaque();
  }
  return picture_.Bitmap();
}

QSize ImageControl::CellSize() const { return QSize(width() / repeat_columns_, height() / repeat_rows_); }

PixelRect ImageControl::IntoCell(const PixelRect& target) const {
  PixelRect cell_target = target;
  const QSize cell = CellSize();
  if (repeat_columns_ > 1 && cell.width() > 0) {
    const int shift = target.left / cell.width() * cell.width();
    cell_target.left -= shift;
    cell_target.right -= shift;
  }
  if (repeat_rows_ > 1 && cell.height() > 0) {
    const int shift = target.top / cell.height() * cell.height();
    cell_target.top -= shift;
    cell_target.bottom -= shift;
  }
  return cell_target;
}

void ImageControl::RepaintCellArea(const QRect& area, Repaint when) {
  // What lies outside the window shows when it comes into view, from the bitmap.
  if (repeat_columns_ == 1 && repeat_rows_ == 1 && (area.translated(PictureOrigin()) & OnWindow()).isEmpty()) return;
  const QRegion shown = ShownArea(area) & OnWindow();
  if (shown.isEmpty()) return;
  // A repaint at once posts no request: a sweep that never reaches the event
  // loop would pile up one per column, and each search of the queue for
  // waiting repaints would take longer than the last.
  if (when == Repaint::kAtOnce) {
    repaint(shown);
  } else {
    update(shown);
  }
}

QRect ImageControl::OnWindow() const {
  QRect inside = rect();
  QPoint offset(0, 0);
  for (const QWidget* widget = this; !widget->isWindow() && widget->parentWidget(); widget = widget->parentWidget()) {
    offset += widget->pos();
    inside &= widget->parentWidget()->rect().translated(-offset);
  }
  return inside;
}

QPoint ImageControl::PictureOrigin() const {
  if (!center_) return QPoint(0, 0);
  return QPoint((width() - picture_.Width()) / 2, (height() - picture_.Height()) / 2);
}

QRegion ImageControl::ShownArea(const QRect& area) const {
  QRegion shown;
  const QSize cell = CellSize();
  for (int column = 0; column < repeat_columns_; ++column) {
    for (int row = 0; row < repeat_rows_; ++row) {
      shown += area.translated(PictureOrigin() + QPoint(column * cell.width(), row * cell.height()));
    }
  }
  return shown;
}

void MarkWindowed(QWidget* control) { control->setProperty(kWindowedProperty, true); }

}  // namespace tessmo
