#include "platform/image_control.h"

#include <new>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include "picture/out_of_memory.h"
#include "picture/picture_loader.h"
#include "tile/pixel_memory.h"

namespace tessmo {

namespace {

constexpr const char* kWindowedProperty = "tessmoWindowed";
constexpr qsizetype kCacheLine = 64;

// The sweep writes the result column by column. Lines a power of two apart
// land in a few cache sets and push each other out between two columns; an
// odd number of cache lines per line spreads a column over every set.
QImage ColumnFriendlyImage(QSize size) {
  if (size.isEmpty()) return QImage(size, QImage::Format_RGB32);
  const qsizetype line = ((static_cast<qsizetype>(size.width()) * 4 + kCacheLine - 1) / kCacheLine | 1) * kCacheLine;
  // Huge pages for a large picture: the column writes step a whole line per
  // pixel, one small page each, and would miss the address cache every time.
  PixelMemory memory;
  try {
    memory = AllocatePixels(static_cast<std::size_t>(line / 4) * static_cast<std::size_t>(size.height()));
  } catch (const std::bad_alloc&) {
    return {};
  }
  auto* bits = reinterpret_cast<uchar*>(memory.release());
  return QImage(bits, size.width(), size.height(), line, QImage::Format_RGB32, [](void* data) { PixelMemoryRelease()(static_cast<TColor*>(data)); }, bits);
}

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
  update();
}

void ImageControl::SetRepeat(int columns, int rows) {
  repeat_columns_ = columns;
  repeat_rows_ = rows;
  canvas_.Forget();
  update();
}

void ImageControl::SetPicture(Picture picture) {
  picture_ = std::move(picture);
  canvas_.Forget();
  if (auto_size_ && picture_.Width() > 0 && picture_.Height() > 0) resize(picture_.Width(), picture_.Height());
  update();
}

void ImageControl::LoadFromFile(const std::string& file_name) { SetPicture(LoadPicture(file_name)); }

void ImageControl::Update() {
  canvas_.HandOverChanges();
  // Showing, hiding and destroying controls leave their repaints as posted
  // events; take them in, then paint everything waiting now rather than when
  // the loop runs.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
  QWidget* form = window();
  if (!form || !form->isVisible()) return;
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(form, &request);
}

void ImageControl::paintEvent(QPaintEvent* event) {
  const QImage& shown = picture_.Shown();
  if (shown.isNull()) return;
  QPainter painter(this);
  painter.setClipRegion(event->region());
  const QPoint origin = PictureOrigin();
  const QSize cell = CellSize();
  for (int column = 0; column < repeat_columns_; ++column) {
    for (int row = 0; row < repeat_rows_; ++row) {
      const QPoint at = origin + QPoint(column * cell.width(), row * cell.height());
      if (event->region().intersects(QRect(at, shown.size()))) painter.drawImage(at, shown);
    }
  }
}

QImage& ImageControl::CellBitmap() {
  if (picture_.Kind() == PictureKind::None) {
    QImage white = ColumnFriendlyImage(CellSize());
    if (white.isNull() && !CellSize().isEmpty()) RaiseOutOfMemory();
    white.fill(Qt::white);
    picture_ = Picture::FromBitmap(std::move(white));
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

void ImageControl::RepaintCellArea(const QRect& area) { update(ShownArea(area)); }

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
